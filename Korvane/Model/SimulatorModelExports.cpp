// The exports through the window's save panel: the object list as a CSV table and the log as text.

#include "Korvane/Model/AtomicFile.hpp"
#include "Korvane/Model/Exports.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using simulator::SimulatedObject;

void SimulatorModel::exportObjectsCSV() {
  requireMainThread();
  // Without window services there is no save panel, so nothing happens.
  if (window_ == nullptr) return;
  const auto path =
      window_->chooseFileToSave(WindowServices::FileKind::csv, Exports::proposedCSVName(deviceDisplayName()));
  // A cancelled panel gives none and nothing is written.
  if (!path) return;
  const std::string text = Exports::objectsCSVText(
      objects(), [this](const SimulatedObject& object) { return displayValue(object); });
  QString error;
  // The file is replaced atomically. On failure the reason reaches the user through the error
  // message, and nothing is thrown.
  if (!writeFileAtomically(*path, QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error)) {
    setErrorMessage(l10n::Errors::saveFailed(error.toStdString()));
  }
}

void SimulatorModel::saveLog() {
  requireMainThread();
  if (window_ == nullptr) return;
  const auto path = window_->chooseFileToSave(WindowServices::FileKind::plainText,
                                              Exports::proposedLogName(std::chrono::system_clock::now()));
  if (!path) return;
  if (auto error = log_->saveTo(*path)) setErrorMessage(l10n::Errors::saveFailed(error->toStdString()));
}

}  // namespace korvane
