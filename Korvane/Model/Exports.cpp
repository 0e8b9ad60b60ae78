/*
 * Builds the object list's export as localized rows and CSV text, and proposes file names for the
 * CSV and log exports.
 */
#include "Korvane/Model/Exports.hpp"

#include <QDateTime>

#include "BACnetCore/BACnetNames.hpp"
#include "BACnetCore/CSVTable.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/PropertyID.hpp"
#include "BACnetCore/ValueFormatter.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

std::vector<std::vector<std::string>> Exports::objectRows(
    const std::vector<simulator::SimulatedObject>& objects, const ShownValue& shownValue,
    l10n::Language language) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(objects.size() + 1);
  rows.push_back({l10n::Table::type(language), l10n::Table::number(language), l10n::Table::name(language),
                  l10n::Table::value(language), l10n::Table::unit(language),
                  l10n::Table::description(language)});
  for (const auto& object : objects) {
    const auto type = simulator::objectType(object.kind);
    // The caller's shownValue supplies the number, which is turned into the object's BACnet value
    // and formatted as its present value.
    const std::string value = bacnet::ValueFormatter::describe(
        object.bacnetValue(shownValue(object)), bacnet::PropertyID::presentValue.rawValue, type.rawValue);
    // Only analog kinds get a unit symbol; for the others the column stays empty.
    const std::string unit =
        simulator::isAnalog(object.kind) ? bacnet::BACnetNames::unitSymbol(object.units) : "";
    rows.push_back({bacnet::BACnetNames::objectTypeName(type.rawValue), bacnet::decimal(object.instance),
                    object.name, value, unit, object.description});
  }
  return rows;
}

std::string Exports::objectsCSVText(const std::vector<simulator::SimulatedObject>& objects,
                                    const ShownValue& shownValue) {
  return bacnet::CSVTable::csvText(objectRows(objects, shownValue), bacnet::CSVTable::usesSemicolon());
}

QString Exports::proposedCSVName(const std::string& deviceDisplayName) {
  QString name = QString::fromStdString(deviceDisplayName);
  // Slashes, colons and backslashes become dashes, so "Hall 2/East" proposes "Hall
  // 2-East-objects.csv".
  name.replace(QLatin1Char('/'), QLatin1Char('-'));
  name.replace(QLatin1Char(':'), QLatin1Char('-'));
  name.replace(QLatin1Char('\\'), QLatin1Char('-'));
  return name + QStringLiteral("-objects.csv");
}

QString Exports::proposedLogName(Date now) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Read in local time; the pattern gives year-month-day, a 'T', then hours, minutes and seconds
  // with no separator between them.
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds);
  QString stamp = local.toString(QStringLiteral("yyyy-MM-dd'T'HHmmss"));
  stamp.remove(QLatin1Char(':'));
  return QStringLiteral("korvane-log-") + stamp + QStringLiteral(".txt");
}

}  // namespace korvane
