// The exports: the object list as a CSV table and the log as plain text.

#include <QDateTime>

#include "BACnetCore/BACnetNames.hpp"
#include "BACnetCore/CSVTable.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/PropertyID.hpp"
#include "BACnetCore/ValueFormatter.hpp"
#include "Korvane/Model/AtomicFile.hpp"
#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {}  // namespace

std::vector<std::vector<std::string>> SimulatorModel::objectRows(l10n::Language language) const {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(objects().size() + 1);
  rows.push_back({l10n::Table::type(language), l10n::Table::number(language), l10n::Table::name(language),
                  l10n::Table::value(language), l10n::Table::unit(language),
                  l10n::Table::description(language)});
  for (const auto& object : objects()) {
    const auto type = simulator::objectType(object.kind);
    const std::string value = bacnet::ValueFormatter::describe(
        object.bacnetValue(displayValue(object)), bacnet::PropertyID::presentValue.rawValue, type.rawValue);
    const std::string unit =
        simulator::isAnalog(object.kind) ? bacnet::BACnetNames::unitSymbol(object.units) : "";
    rows.push_back({bacnet::BACnetNames::objectTypeName(type.rawValue), bacnet::decimal(object.instance),
                    object.name, value, unit, object.description});
  }
  return rows;
}

QString SimulatorModel::proposedCSVName(const std::string& deviceDisplayName) {
  QString name = QString::fromStdString(deviceDisplayName);
  name.replace(QLatin1Char('/'), QLatin1Char('-'));
  name.replace(QLatin1Char(':'), QLatin1Char('-'));
  name.replace(QLatin1Char('\\'), QLatin1Char('-'));
  return name + QStringLiteral("-objects.csv");
}

QString SimulatorModel::proposedLogName(Date now) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds);
  QString stamp = local.toString(QStringLiteral("yyyy-MM-dd'T'HHmmss"));
  stamp.remove(QLatin1Char(':'));
  return QStringLiteral("korvane-log-") + stamp + QStringLiteral(".txt");
}

void SimulatorModel::exportObjectsCSV() {
  requireMainThread();
  if (window_ == nullptr) return;
  const auto path =
      window_->chooseFileToSave(WindowServices::FileKind::csv, proposedCSVName(deviceDisplayName()));
  if (!path) return;
  const std::string text = bacnet::CSVTable::csvText(objectRows(), bacnet::CSVTable::usesSemicolon());
  QString error;
  if (!writeFileAtomically(*path, QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error)) {
    setErrorMessage(l10n::Errors::saveFailed(error.toStdString()));
  }
}

void SimulatorModel::saveLog() {
  requireMainThread();
  if (window_ == nullptr) return;
  const auto path = window_->chooseFileToSave(WindowServices::FileKind::plainText,
                                              proposedLogName(std::chrono::system_clock::now()));
  if (!path) return;
  QString error;
  if (!writeFileAtomically(*path, output_->plainText().toUtf8(), &error)) {
    setErrorMessage(l10n::Errors::saveFailed(error.toStdString()));
  }
}

}  // namespace korvane
