/*
 * Carries out the window's project and export commands. Each command asks the window for a file or
 * an answer, reads or writes the bytes, and hands the result to the document, which loads the
 * project or shows the failure as its error message. Commands that replace the project first go
 * through confirmDiscardChanges. Its save answer reuses saveProjectAs, so a cancelled or failed
 * save also cancels the replacement. Exports share exportTo, which turns a writer's reason into
 * the document's save-failed message.
 */
#include "Korvane/Model/ProjectCommands.hpp"

#include <QFileInfo>
#include <chrono>

#include "Korvane/Model/AtomicFile.hpp"
#include "Korvane/Model/ProjectDocument.hpp"
#include "Korvane/Model/ProjectFile.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

// Copies the string's bytes unchanged and writes them atomically. Gives no value on success and
// the writer's reason on failure.
std::optional<QString> writeText(const QString& path, const std::string& text) {
  QString error;
  if (writeFileAtomically(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error))
    return std::nullopt;
  return error;
}

}  // namespace

bool ProjectCommands::confirmDiscardChanges() {
  // An empty list or the untouched example has nothing to lose, so nothing is asked. Otherwise,
  // with no window to ask, the replacement is refused.
  if (document_.objects().empty() || document_.isUnchangedExample()) return true;
  if (window_ == nullptr) return false;
  switch (window_->askToSaveBeforeReplacing()) {
    case WindowServices::ReplaceAnswer::save:
      // The replacement goes ahead only when the project was actually written; a cancelled chooser
      // or a failed write keeps the current project.
      return saveProjectAs();
    case WindowServices::ReplaceAnswer::dontSave:
      return true;
    case WindowServices::ReplaceAnswer::cancel:
      return false;
  }
  return false;
}

void ProjectCommands::openProject() {
  if (!confirmDiscardChanges() || window_ == nullptr) return;
  const auto path = window_->chooseFileToOpen(WindowServices::FileKind::project);
  if (!path) return;
  const ProjectBytes file = ProjectBytes::read(*path);
  std::optional<SimulatorProject> project;
  // A missing, unreadable or unparsable file all end in the same message, which names only the
  // file's base name; parse exceptions are swallowed for that reason.
  if (file.status == ProjectBytes::Status::read) {
    try {
      project = SimulatorProject::fromJSONText(
          std::string_view(file.bytes.constData(), static_cast<std::size_t>(file.bytes.size())));
    } catch (const std::exception&) {
    }
  }
  if (!project) {
    document_.setErrorMessage(l10n::Project::notAProject(QFileInfo(*path).fileName().toStdString()));
    return;
  }
  document_.load(*project);
}

bool ProjectCommands::saveProjectAs() {
  if (window_ == nullptr) return false;
  const auto path =
      window_->chooseFileToSave(WindowServices::FileKind::project, QStringLiteral("korvane.json"));
  if (!path) return false;
  if (const auto error = writeText(*path, document_.currentProject().jsonText())) {
    document_.setErrorMessage(l10n::Errors::saveFailed(error->toStdString()));
    return false;
  }
  return true;
}

void ProjectCommands::newProject() {
  if (!confirmDiscardChanges()) return;
  const SimulatorProject current = document_.currentProject();
  // The new project keeps the current listen address and port. They are copied out before load
  // replaces the document's state.
  document_.load(SimulatorProject::empty(current.listenAddress, current.port));
}

void ProjectCommands::loadExampleProject() {
  if (!confirmDiscardChanges()) return;
  const SimulatorProject current = document_.currentProject();
  SimulatorProject example = SimulatorProject::example();
  example.listenAddress = current.listenAddress;
  example.port = current.port;
  document_.load(example);
}

// The exports.

void ProjectCommands::exportObjectsCSV(const Exports::ShownValue& shownValue) {
  exportTo(WindowServices::FileKind::csv, Exports::proposedCSVName(document_.deviceDisplayName()),
           [&](const QString& path) {
             // Capturing by reference is sound because exportTo calls the writer before it
             // returns.
             return writeText(path, Exports::objectsCSVText(document_.objects(), shownValue));
           });
}

void ProjectCommands::saveLog(const WriteExport& write) {
  exportTo(WindowServices::FileKind::plainText, Exports::proposedLogName(std::chrono::system_clock::now()),
           write);
}

void ProjectCommands::exportTo(WindowServices::FileKind kind, const QString& proposedName,
                               const WriteExport& write) {
  if (window_ == nullptr) return;
  const auto path = window_->chooseFileToSave(kind, proposedName);
  if (!path) return;
  // A cancelled chooser returns above without any message; only a failed write sets one.
  if (auto error = write(*path)) document_.setErrorMessage(l10n::Errors::saveFailed(error->toStdString()));
}

}  // namespace korvane
