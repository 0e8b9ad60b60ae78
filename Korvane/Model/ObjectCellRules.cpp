#include "Korvane/Model/ObjectCellRules.hpp"

#include <locale.h>

#include <QStringList>
#include <algorithm>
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

// The layouts are indexed by the column: each one sits at its column's place.
constexpr bool layoutsFollowTheColumns() {
  for (std::size_t i = 0; i < objectColumns.size(); ++i) {
    if (static_cast<std::size_t>(objectColumns[i].column) != i) return false;
  }
  return true;
}
static_assert(layoutsFollowTheColumns());

namespace {

// The first offer is "no units".
// clang-format off
constexpr std::array<std::uint32_t, 23> offeredUnits{SimulatedObject::noUnits,
    62, 64, 63, 98, 29, 53, 54, 55, 5, 124, 3,
    2, 47, 48, 19, 27, 96, 37, 87, 135, 74, 104};
// clang-format on
constexpr std::size_t maxStates = 64;

bool isTrimmedSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u00A0' || (c >= U'\u2000' && c <= U'\u200A') || c == U'\u202F' ||
         c == U'\u205F' || c == U'\u3000' || c == U'\u1680';
}

locale_t cLocale() {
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

ObjectCell valueCell(const SimulatedObject& object, const CellContext& context) {
  const ValueLock lock = ObjectCellRules::lockOf(object, context);
  ObjectCell cell{.locked = lock.locked(), .monospaced = true};
  if (lock.simulated) cell.tooltip = l10n::Table::simulatedValueHelp();
  const double value = context.displayValue;
  if (simulator::isAnalog(object.kind)) {
    cell.text = ObjectCellRules::valueText(value);
    cell.action = CellAction::edit;
    if (!lock.simulated) cell.tooltip = l10n::Table::valueHelp();
  } else if (simulator::isBinary(object.kind)) {
    cell.on = ObjectCellRules::isActive(value);
    cell.text = cell.on ? "active" : "inactive";
    cell.look = CellLook::toggle;
    cell.action = CellAction::toggle;
  } else {
    if (const auto state = ObjectCellRules::selectedState(object, value)) {
      cell.text = ObjectCellRules::stateChoiceLabel(
          *state, object.effectiveStateTexts()[static_cast<std::size_t>(*state - 1)]);
    }
    cell.look = CellLook::picker;
    cell.action = CellAction::menu;
    return cell;  // the menu button keeps its own colour
  }
  if (lock.locked()) cell.tone = CellTone::accent;
  return cell;
}

ObjectCell unitCell(const SimulatedObject& object) {
  if (simulator::isAnalog(object.kind)) {
    return {.text = ObjectCellRules::unitChoiceLabel(object.units),
            .look = CellLook::picker,
            .action = CellAction::menu};
  }
  if (simulator::isBinary(object.kind)) return {.text = ObjectCellRules::dash, .tone = CellTone::tertiary};
  return {.text = ObjectCellRules::statesButtonTitle(object.effectiveStateTexts().size()),
          .tooltip = l10n::Table::stateNames(),
          .tone = CellTone::accent,
          .action = CellAction::statesEditor};
}

ObjectCell priorityCell(const CellContext& context) {
  if (!context.livePriority) {
    return {.text = ObjectCellRules::dash,
            .tone = CellTone::tertiary,
            .look = CellLook::markedText,
            .monospaced = true};
  }
  return {.text = std::to_string(*context.livePriority),
          .tooltip = l10n::Table::priorityHelp(*context.livePriority),
          .tone = CellTone::accent,
          .symbol = "xmark.circle.fill",
          .symbolTone = CellTone::accent,
          .look = CellLook::markedText,
          .action = CellAction::release,
          .monospaced = true};
}

}  // namespace

ObjectCell ObjectCellRules::cell(ObjectColumn column, const SimulatedObject& object,
                                 const CellContext& context) {
  switch (column) {
    case ObjectColumn::type:
      return {.text = typeLabel(object.kind), .look = CellLook::picker, .action = CellAction::menu};
    case ObjectColumn::number: {
      ObjectCell cell{.text = std::to_string(object.instance),
                      .look = CellLook::markedText,
                      .action = CellAction::edit,
                      .monospaced = true,
                      .centred = true};
      if (context.conflicting) {
        cell.tooltip = l10n::Table::duplicateObjectsHelp();
        cell.symbol = "exclamationmark.triangle.fill";
        cell.symbolTone = CellTone::warning;
      }
      return cell;
    }
    case ObjectColumn::name:
      return {.text = object.name, .action = CellAction::edit, .placeholder = l10n::Table::name()};
    case ObjectColumn::value:
      return valueCell(object, context);
    case ObjectColumn::unit:
      return unitCell(object);
    case ObjectColumn::simulation: {
      const Kind kind = object.simulation.kind;
      const CellTone tone = kind == Kind::none ? CellTone::secondary : CellTone::accent;
      return {.text = simulationName(kind),
              .tooltip = l10n::Simulation::help(),
              .tone = tone,
              .symbol = simulationSymbol(kind),
              .symbolTone = tone,
              .action = CellAction::simulationEditor};
    }
    case ObjectColumn::priority:
      return priorityCell(context);
    case ObjectColumn::outOfService:
      return {.tooltip = l10n::Table::outOfServiceHelp(),
              .look = CellLook::toggle,
              .action = CellAction::toggle,
              .on = object.outOfService};
    case ObjectColumn::description:
      return {.text = object.description, .action = CellAction::edit};
  }
  return {};
}

std::vector<CellChoice> ObjectCellRules::choices(ObjectColumn column, const SimulatedObject& object) {
  std::vector<CellChoice> result;
  if (column == ObjectColumn::type) {
    for (const auto kind : simulator::allObjectKinds)
      result.push_back({typeLabel(kind), static_cast<std::int64_t>(kind)});
  } else if (column == ObjectColumn::unit && simulator::isAnalog(object.kind)) {
    for (const auto units : unitChoices(object.units)) result.push_back({unitChoiceLabel(units), units});
  } else if (column == ObjectColumn::value && simulator::isMultiState(object.kind)) {
    const auto names = object.effectiveStateTexts();
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      result.push_back({stateChoiceLabel(number, names[i]), number});
    }
  }
  return result;
}

ValueLock ObjectCellRules::lockOf(const SimulatedObject& object, const CellContext& context) {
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
  trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::string bytes = trimmed.toStdString();
  if (bytes.empty()) return std::nullopt;
  char* end = nullptr;
  const double number = strtod_l(bytes.c_str(), &end, cLocale());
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
  if (!std::isfinite(value) || value < 1 || value >= count + 1) return std::nullopt;
  return static_cast<int>(std::trunc(value));
}

std::uint32_t ObjectCellRules::clampInstance(std::int64_t typed) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(typed, 0, bacnet::ObjectID::maxInstance));
}

std::vector<std::uint32_t> ObjectCellRules::unitChoices(std::uint32_t current) {
  std::vector<std::uint32_t> choices(offeredUnits.begin(), offeredUnits.end());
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
  if (names.size() < 2) return {};
  if (names.size() > maxStates) names.resize(maxStates);
  return names;
}

QString ObjectCellRules::loadStateText(const std::vector<std::string>& texts,
                                       const std::vector<std::string>& fallback) {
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
  if (kind == simulation.kind) return simulation;
  simulation.kind = kind;
  if (simulator::isBinary(object.kind)) {
    simulation.minimum = 0;
    simulation.maximum = 1;
  } else if (simulator::isMultiState(object.kind) && kind != Kind::none) {
    simulation.minimum = 1;
    simulation.maximum = static_cast<double>(object.effectiveStateTexts().size());
  }
  if (kind != Kind::none && simulation.period < 0.1) simulation.period = 1;
  return simulation;
}

}  // namespace korvane
