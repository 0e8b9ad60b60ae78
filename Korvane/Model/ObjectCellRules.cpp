/*
 * The widget-free rules behind the object table's cells: a number parser that ignores the process
 * locale, labels built from the protocol names, the states text split into names, and the range
 * and period defaults that come with a new simulation kind. Every function is static and keeps no
 * state of its own.
 */
#include "Korvane/Model/ObjectCellRules.hpp"

#include <locale.h>

#include <QStringList>
#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "BACnetCore/BACnetNames.hpp"
#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/ValueFormatter.hpp"

namespace korvane {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using Kind = simulator::Simulation::Kind;

namespace {

// The first offer is "no units".
// clang-format off
constexpr std::array<std::uint32_t, 23> offeredUnits{SimulatedObject::noUnits,
    62, 64, 63, 98, 29, 53, 54, 55, 5, 124, 3,
    2, 47, 48, 19, 27, 96, 37, 87, 135, 74, 104};
// clang-format on
constexpr std::size_t maxStates = 64;

// Each listed character is a single UTF-16 unit, so comparing a QChar's unicode() against it is
// enough.
bool isTrimmedSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u00A0' || (c >= U'\u2000' && c <= U'\u200A') || c == U'\u202F' ||
         c == U'\u205F' || c == U'\u3000' || c == U'\u1680';
}

locale_t cLocale() {
  // Made once on first use and kept, so each parse reads "." as the decimal point whatever
  // setlocale does elsewhere.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

bool isStateSpace(QChar c) {
  return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedLine(QString line) {
  while (!line.isEmpty() && isStateSpace(line.front())) line.remove(0, 1);
  while (!line.isEmpty() && isStateSpace(line.back())) line.chop(1);
  return line;
}

// Maps the kind to the localization's kind of the same name; a value outside the enumerators falls
// back to none.
l10n::Simulation::Kind textKind(Kind kind) {
  switch (kind) {
    case Kind::none:
      return l10n::Simulation::Kind::none;
    case Kind::counter:
      return l10n::Simulation::Kind::counter;
    case Kind::ramp:
      return l10n::Simulation::Kind::ramp;
    case Kind::sine:
      return l10n::Simulation::Kind::sine;
    case Kind::random:
      return l10n::Simulation::Kind::random;
    case Kind::toggle:
      return l10n::Simulation::Kind::toggle;
  }
  return l10n::Simulation::Kind::none;
}

}  // namespace

ValueLock ObjectCellRules::lockOf(const SimulatedObject& object, const CellContext& context) {
  // A simulation locks the value only while running and when its kind is not none; a command locks
  // it whenever a live priority is present.
  return {.simulated = object.simulation.kind != Kind::none && context.running,
          .commanded = context.livePriority.has_value()};
}

std::string ObjectCellRules::typeLabel(ObjectKind kind) {
  const auto type = simulator::objectType(kind).rawValue;
  return bacnet::BACnetNames::objectTypeShortName(type) + " · " + bacnet::BACnetNames::objectTypeName(type);
}

std::optional<double> ObjectCellRules::parseNumber(std::string_view text) {
  QString trimmed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  while (!trimmed.isEmpty() && isTrimmedSpace(trimmed.front().unicode())) trimmed.remove(0, 1);
  while (!trimmed.isEmpty() && isTrimmedSpace(trimmed.back().unicode())) trimmed.chop(1);
  // After trimming, " 3,5 " becomes "3.5" and gives 3.5, but "1,000.5" becomes "1.000.5", where
  // strtod stops at the second point.
  trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::string bytes = trimmed.toStdString();
  if (bytes.empty()) return std::nullopt;
  char* end = nullptr;
  const double number = strtod_l(bytes.c_str(), &end, cLocale());
  // Requiring every byte to be consumed refuses trailing text such as "12 kg"; "inf" and "nan"
  // parse but are refused as not finite.
  if (end != bytes.c_str() + bytes.size() || !std::isfinite(number)) return std::nullopt;
  return number;
}

std::string ObjectCellRules::valueText(double value) {
  return bacnet::ValueFormatter::describe(bacnet::BACnetValue::makeReal(static_cast<float>(value)));
}

std::string ObjectCellRules::stateChoiceLabel(int number, const std::string& name) {
  return std::to_string(number) + " · " + name;
}

std::optional<int> ObjectCellRules::selectedState(const SimulatedObject& object, double value) {
  const int count = static_cast<int>(object.effectiveStateTexts().size());
  // With three states, 2.7 selects state 2 and 3.9 selects state 3, while 4, 0.5 and NaN select
  // none.
  if (!std::isfinite(value) || value < 1 || value >= count + 1) return std::nullopt;
  return static_cast<int>(std::trunc(value));
}

std::uint32_t ObjectCellRules::clampInstance(std::int64_t typed) {
  // Negative numbers become 0 and numbers above maxInstance become maxInstance, so the cast never
  // wraps.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(typed, 0, bacnet::ObjectID::maxInstance));
}

std::vector<std::uint32_t> ObjectCellRules::unitChoices(std::uint32_t current) {
  std::vector<std::uint32_t> choices(offeredUnits.begin(), offeredUnits.end());
  // A current unit that is already offered is not added twice; any other unit is appended as the
  // 24th entry.
  if (std::find(choices.begin(), choices.end(), current) == choices.end()) choices.push_back(current);
  return choices;
}

std::string ObjectCellRules::unitChoiceLabel(std::uint32_t units) {
  const std::string name = bacnet::BACnetNames::unitName(units);
  const std::string symbol = bacnet::BACnetNames::unitSymbol(units);
  if (symbol.empty() || symbol == name) return name;
  return symbol + " · " + name;
}

std::string ObjectCellRules::statesButtonTitle(std::size_t stateCount) {
  return l10n::Table::states(static_cast<std::int64_t>(stateCount));
}

std::vector<std::string> ObjectCellRules::parseStateLines(const QString& text) {
  std::vector<std::string> names;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString name = trimmedLine(line);
    if (!name.isEmpty()) names.push_back(name.toStdString());
  }
  // "Heat\n Cool \n" gives Heat and Cool, while "Heat\n\n  " gives none, because blank lines never
  // count toward the two.
  if (names.size() < 2) return {};
  if (names.size() > maxStates) names.resize(maxStates);
  return names;
}

QString ObjectCellRules::loadStateText(const std::vector<std::string>& texts,
                                       const std::vector<std::string>& fallback) {
  // Fewer than two stored names use the fallback, since parseStateLines never yields a single
  // name.
  const auto& names = texts.size() < 2 ? fallback : texts;
  QStringList lines;
  for (const auto& name : names) lines << QString::fromStdString(name);
  return lines.join(QLatin1Char('\n'));
}

std::vector<Kind> ObjectCellRules::simulationKindChoices(ObjectKind kind) {
  if (simulator::isBinary(kind)) return {Kind::none, Kind::toggle, Kind::random};
  if (simulator::isMultiState(kind)) return {Kind::none, Kind::counter, Kind::random, Kind::toggle};
  return {simulator::Simulation::allKinds.begin(), simulator::Simulation::allKinds.end()};
}

std::string ObjectCellRules::simulationName(Kind kind) {
  return l10n::Simulation::kindName(textKind(kind));
}

std::string ObjectCellRules::simulationHelp(Kind kind) {
  return l10n::Simulation::kindHelp(textKind(kind));
}

std::string ObjectCellRules::simulationSymbol(Kind kind) {
  switch (kind) {
    case Kind::none:
      return "minus";
    case Kind::counter:
      return "number";
    case Kind::ramp:
      return "chart.line.uptrend.xyaxis";
    case Kind::sine:
      return "waveform.path";
    case Kind::random:
      return "dice";
    case Kind::toggle:
      return "switch.2";
  }
  return {};
}

simulator::Simulation ObjectCellRules::simulationWithKind(const SimulatedObject& object, Kind kind) {
  simulator::Simulation simulation = object.simulation;
  // Choosing the kind the simulation already has returns it unchanged, so a range the user set is
  // kept.
  if (kind == simulation.kind) return simulation;
  simulation.kind = kind;
  // Binary objects get 0 to 1 even when the kind becomes none; analog objects keep their own
  // minimum and maximum.
  if (simulator::isBinary(object.kind)) {
    simulation.minimum = 0;
    simulation.maximum = 1;
  } else if (simulator::isMultiState(object.kind) && kind != Kind::none) {
    simulation.minimum = 1;
    // A multi-state object with four states that switches to counter runs from 1 to 4.
    simulation.maximum = static_cast<double>(object.effectiveStateTexts().size());
  }
  // A period under 0.1, such as 0, becomes 1 only when a simulation is chosen; choosing none
  // leaves the period as it was.
  if (kind != Kind::none && simulation.period < 0.1) simulation.period = 1;
  return simulation;
}

}  // namespace korvane
