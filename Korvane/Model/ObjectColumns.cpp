/*
 * Describes the object table column by column. Each column is a struct of static functions: what a
 * cell shows, which choices its menu holds, the value an editor opens with, and what the user's
 * input turns into. row<> takes their addresses into an ObjectColumnLayout together with the title
 * and widths. The layouts array is indexed by ObjectColumn and is published through objectColumns.
 * Writes never touch the object; they return a CellWrite that describes the change, usually a
 * closure holding a copy of the typed value.
 */
#include "Korvane/Model/ObjectColumns.hpp"

#include <algorithm>
#include <array>

#include "Korvane/Model/ObjectCellRules.hpp"
#include "Korvane/Model/QtText.hpp"

namespace korvane {

using simulator::SimulatedObject;
using Kind = simulator::Simulation::Kind;

namespace {

// The write that changes nothing, returned when a column cannot take the value or the value is
// locked.
CellWrite refused() {
  return {CellWrite::Refused{}};
}

QVariant number(std::int64_t value) {
  // Menu values and whole numbers travel as qint64, so toLongLong reads them back without loss.
  return QVariant::fromValue<qint64>(value);
}

// What most columns lack: a menu, and a kind to choose for what the cell holds.
struct PlainColumn {
  static std::vector<CellChoice> choices(const SimulatedObject&) { return {}; }
  // Null marks a column with no kind to choose. row copies Rules::writeKind, so a column gets this
  // null unless it declares its own, as SimulationColumn does.
  static constexpr CellWrite (*writeKind)(const SimulatedObject&, const QVariant&) = nullptr;
};

struct TypeColumn : PlainColumn {
  static ObjectCell read(const SimulatedObject& object, const CellContext&) {
    return {.text = ObjectCellRules::typeLabel(object.kind),
            .look = CellLook::picker,
            .action = CellAction::menu};
  }
  static std::vector<CellChoice> choices(const SimulatedObject&) {
    std::vector<CellChoice> result;
    for (const auto kind : simulator::allObjectKinds)
      result.push_back({ObjectCellRules::typeLabel(kind), static_cast<std::int64_t>(kind)});
    return result;
  }
  static QVariant editValue(const SimulatedObject& object, const CellContext&) {
    return number(static_cast<std::int64_t>(object.kind));
  }
  static CellWrite write(const SimulatedObject&, const QVariant& value, const CellContext&) {
    return {CellWrite::ChangeKind{static_cast<simulator::ObjectKind>(value.toLongLong())}};
  }
};

struct NumberColumn : PlainColumn {
  static ObjectCell read(const SimulatedObject& object, const CellContext& context) {
    ObjectCell cell{.text = std::to_string(object.instance),
                    .look = CellLook::markedText,
                    .action = CellAction::edit,
                    .monospaced = true,
                    .centred = true};
    // conflicting is set only for an object with an earlier twin, so the first of two duplicates
    // stays unmarked.
    if (context.conflicting) {
      cell.tooltip = l10n::Table::duplicateObjectsHelp();
      cell.symbol = "exclamationmark.triangle.fill";
      cell.symbolTone = CellTone::warning;
    }
    return cell;
  }
  static QVariant editValue(const SimulatedObject& object, const CellContext&) {
    return number(object.instance);
  }
  static CellWrite write(const SimulatedObject&, const QVariant& value, const CellContext&) {
    // Clamping happens at write time: typing -3 stores 0, and a number past the 22-bit range
    // stores the largest instance.
    const std::uint32_t instance = ObjectCellRules::clampInstance(value.toLongLong());
    // The closure keeps its own copy of the clamped number, so it can be applied after this call
    // returns.
    return {CellWrite::Change{[instance](SimulatedObject& o) { o.instance = instance; }}};
  }
};

struct NameColumn : PlainColumn {
  static ObjectCell read(const SimulatedObject& object, const CellContext&) {
    // An empty name shows the localized column title in the placeholder colour.
    return {.text = object.name, .action = CellAction::edit, .placeholder = l10n::Table::name()};
  }
  static QVariant editValue(const SimulatedObject& object, const CellContext&) {
    return toQString(object.name);
  }
  static CellWrite write(const SimulatedObject&, const QVariant& value, const CellContext&) {
    return {
        CellWrite::Change{[typed = value.toString().toStdString()](SimulatedObject& o) { o.name = typed; }}};
  }
};

struct ValueColumn : PlainColumn {
  static ObjectCell read(const SimulatedObject& object, const CellContext& context) {
    const ValueLock lock = ObjectCellRules::lockOf(object, context);
    ObjectCell cell{.locked = lock.locked(), .monospaced = true};
    // The simulation help set here stays only while simulated; an unsimulated analog value gets
    // the editing help below, and an unsimulated binary one gets no tooltip.
    if (lock.simulated) cell.tooltip = l10n::Table::simulatedValueHelp();
    const double value = context.displayValue;
    if (simulator::isAnalog(object.kind)) {
      cell.text = ObjectCellRules::valueText(value);
      cell.action = CellAction::edit;
      if (!lock.simulated) cell.tooltip = l10n::Table::valueHelp();
    } else if (simulator::isBinary(object.kind)) {
      cell.on = ObjectCellRules::isActive(value);
      cell.text = ObjectCellRules::binaryLabel(cell.on);
      cell.look = CellLook::toggle;
      cell.action = CellAction::toggle;
    } else {
      // States are numbered from 1, hence the index *state - 1; a value outside the states leaves
      // the text empty.
      if (const auto state = ObjectCellRules::selectedState(object, value)) {
        cell.text = ObjectCellRules::stateChoiceLabel(
            *state, object.effectiveStateTexts()[static_cast<std::size_t>(*state - 1)]);
      }
      cell.look = CellLook::picker;
      cell.action = CellAction::menu;
      // Returning here skips the accent tone given to locked values below.
      return cell;  // the menu button keeps its own colour
    }
    // Locked analog and binary values are drawn in the accent tone, to show that a simulation or a
    // command holds them.
    if (lock.locked()) cell.tone = CellTone::accent;
    return cell;
  }
  // A multi-state object's states.
  static std::vector<CellChoice> choices(const SimulatedObject& object) {
    std::vector<CellChoice> result;
    // Only multi-state objects have value choices, numbered from 1 in the order of
    // effectiveStateTexts.
    if (!simulator::isMultiState(object.kind)) return result;
    const auto names = object.effectiveStateTexts();
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      result.push_back({ObjectCellRules::stateChoiceLabel(number, names[i]), number});
    }
    return result;
  }
  // A number (analog), a bool (binary) or the state number (multi-state; none outside the states).
  static QVariant editValue(const SimulatedObject& object, const CellContext& context) {
    const double value = context.displayValue;
    if (simulator::isAnalog(object.kind)) return value;
    if (simulator::isBinary(object.kind)) return ObjectCellRules::isActive(value);
    const auto state = ObjectCellRules::selectedState(object, value);
    return state ? number(*state) : QVariant();
  }
  static CellWrite write(const SimulatedObject& object, const QVariant& value, const CellContext& context) {
    // The lock is checked again with the context at write time, so an edit begun before a
    // simulation or command took over is refused.
    if (ObjectCellRules::lockOf(object, context).locked()) return refused();
    // A true value stores 1.0 and a false one 0.0; analog and multi-state values are stored as the
    // double given.
    if (simulator::isBinary(object.kind)) return {CellWrite::SetValue{value.toBool() ? 1.0 : 0.0}};
    return {CellWrite::SetValue{value.toDouble()}};
  }
};

struct UnitColumn : PlainColumn {
  static ObjectCell read(const SimulatedObject& object, const CellContext&) {
    if (simulator::isAnalog(object.kind)) {
      return {.text = ObjectCellRules::unitChoiceLabel(object.units),
              .look = CellLook::picker,
              .action = CellAction::menu};
    }
    // Binary objects have no units: a dash in the faintest tone, with no action.
    if (simulator::isBinary(object.kind)) return {.text = ObjectCellRules::dash, .tone = CellTone::tertiary};
    // The button counts the effective states, while editValue hands the editor the stored names;
    // loadStateText fills in when fewer than two are stored.
    return {.text = ObjectCellRules::statesButtonTitle(object.effectiveStateTexts().size()),
            .tooltip = l10n::Table::stateNames(),
            .tone = CellTone::accent,
            .action = CellAction::statesEditor};
  }
  // The units an analog object offers.
  static std::vector<CellChoice> choices(const SimulatedObject& object) {
    std::vector<CellChoice> result;
    if (!simulator::isAnalog(object.kind)) return result;
    for (const auto units : ObjectCellRules::unitChoices(object.units))
      result.push_back({ObjectCellRules::unitChoiceLabel(units), units});
    return result;
  }
  // The units number (analog) or the stored state names (multi-state, a QStringList).
  static QVariant editValue(const SimulatedObject& object, const CellContext&) {
    if (simulator::isAnalog(object.kind)) return number(object.units);
    if (simulator::isMultiState(object.kind)) return toQStringList(object.stateTexts);
    return {};
  }
  static CellWrite write(const SimulatedObject& object, const QVariant& value, const CellContext&) {
    if (simulator::isAnalog(object.kind)) {
      const auto units = static_cast<std::uint32_t>(value.toLongLong());
      return {CellWrite::Change{[units](SimulatedObject& o) { o.units = units; }}};
    }
    if (simulator::isMultiState(object.kind)) {
      std::vector<std::string> names;
      for (const QString& name : value.toStringList()) names.push_back(name.toStdString());
      // The names are moved into the closure, so the list is built once here.
      return {CellWrite::Change{[names = std::move(names)](SimulatedObject& o) { o.stateTexts = names; }}};
    }
    // Any kind that is neither analog nor multi-state refuses a units write.
    return refused();
  }
};

struct SimulationColumn : PlainColumn {
  static ObjectCell read(const SimulatedObject& object, const CellContext&) {
    const Kind kind = object.simulation.kind;
    // A kind of none reads in the secondary tone and any other kind in accent, for the text and
    // the symbol alike.
    const CellTone tone = kind == Kind::none ? CellTone::secondary : CellTone::accent;
    return {.text = ObjectCellRules::simulationName(kind),
            .tooltip = l10n::Simulation::help(),
            .tone = tone,
            .symbol = ObjectCellRules::simulationSymbol(kind),
            .symbolTone = tone,
            .action = CellAction::simulationEditor};
  }
  static QVariant editValue(const SimulatedObject& object, const CellContext&) {
    return QVariant::fromValue(object.simulation);
  }
  static CellWrite write(const SimulatedObject&, const QVariant& value, const CellContext&) {
    // A value that does not convert to a Simulation is refused; a kind alone goes through
    // writeKind instead.
    if (!value.canConvert<simulator::Simulation>()) return refused();
    return {CellWrite::Change{[simulation = value.value<simulator::Simulation>()](SimulatedObject& o) {
      o.simulation = simulation;
    }}};
  }
  // The kind (an int), applied to the simulation as the model holds it.
  static CellWrite writeKind(const SimulatedObject&, const QVariant& value) {
    const auto kind = static_cast<Kind>(value.toInt());
    return {CellWrite::Change{
        [kind](SimulatedObject& o) { o.simulation = ObjectCellRules::simulationWithKind(o, kind); }}};
  }
};

struct PriorityColumn : PlainColumn {
  static ObjectCell read(const SimulatedObject&, const CellContext& context) {
    // With no live priority the cell is a dash with no action.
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
  static QVariant editValue(const SimulatedObject&, const CellContext& context) {
    return context.livePriority ? number(*context.livePriority) : QVariant();
  }
  // Only null is written: it releases.
  static CellWrite write(const SimulatedObject&, const QVariant& value, const CellContext&) {
    // Any non-null value, such as a priority number, is refused; only a null QVariant releases.
    if (!value.isNull()) return refused();
    return {CellWrite::ReleasePriorities{}};
  }
};

struct OutOfServiceColumn : PlainColumn {
  static ObjectCell read(const SimulatedObject& object, const CellContext&) {
    return {.tooltip = l10n::Table::outOfServiceHelp(),
            .look = CellLook::toggle,
            .action = CellAction::toggle,
            .on = object.outOfService};
  }
  static QVariant editValue(const SimulatedObject& object, const CellContext&) { return object.outOfService; }
  static CellWrite write(const SimulatedObject&, const QVariant& value, const CellContext&) {
    return {CellWrite::Change{[on = value.toBool()](SimulatedObject& o) { o.outOfService = on; }}};
  }
};

struct DescriptionColumn : PlainColumn {
  static ObjectCell read(const SimulatedObject& object, const CellContext&) {
    return {.text = object.description, .action = CellAction::edit};
  }
  static QVariant editValue(const SimulatedObject& object, const CellContext&) {
    return toQString(object.description);
  }
  static CellWrite write(const SimulatedObject&, const QVariant& value, const CellContext&) {
    return {CellWrite::Change{
        [typed = value.toString().toStdString()](SimulatedObject& o) { o.description = typed; }}};
  }
};

template <typename Rules>
constexpr ObjectColumnLayout row(ObjectColumn column, std::string (*title)(l10n::Language), int minimum,
                                 int ideal, int maximum, ColumnFollows follows) {
  // The names are looked up in Rules, so a column that declares no choices gets PlainColumn's
  // empty list through inheritance.
  return {column,       title,           minimum,           ideal,         maximum,         follows,
          &Rules::read, &Rules::choices, &Rules::editValue, &Rules::write, Rules::writeKind};
}

// The widths are pixels at the body text's usual size; the table scales them with its font.
using enum ColumnFollows;
// The order must follow ObjectColumn; the static_assert below enforces it.
constexpr auto layouts = std::to_array<ObjectColumnLayout>({
    row<TypeColumn>(ObjectColumn::type, &l10n::Table::type, 90, 170, 220, object),
    row<NumberColumn>(ObjectColumn::number, &l10n::Table::number, 44, 64, 110, duplicates),
    row<NameColumn>(ObjectColumn::name, &l10n::Table::name, 90, 200, 0, object),
    row<ValueColumn>(ObjectColumn::value, &l10n::Table::value, 70, 120, 220, liveValues),
    row<UnitColumn>(ObjectColumn::unit, &l10n::Table::unit, 60, 100, 160, object),
    row<SimulationColumn>(ObjectColumn::simulation, &l10n::Table::simulation, 60, 110, 160, object),
    row<PriorityColumn>(ObjectColumn::priority, &l10n::Table::priority, 50, 70, 110, liveValues),
    row<OutOfServiceColumn>(ObjectColumn::outOfService, &l10n::Table::outOfService, 60, 90, 130, object),
    row<DescriptionColumn>(ObjectColumn::description, &l10n::Table::description, 60, 200, 0, object),
});

// The layouts are indexed by the column: each one sits at its column's place.
constexpr bool layoutsFollowTheColumns() {
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    // With this check, objectColumns[static_cast<std::size_t>(column)] finds that column's own
    // layout.
    if (static_cast<std::size_t>(layouts[i].column) != i) return false;
  }
  return true;
}
static_assert(layoutsFollowTheColumns());

constexpr bool someColumnFollows(ColumnFollows change) {
  return std::any_of(layouts.begin(), layouts.end(),
                     [change](const ObjectColumnLayout& layout) { return layout.follows == change; });
}
// columnsToRepaint dereferences its find_if results, which needs a column that follows the change;
// this proves one exists for duplicates and liveValues.
static_assert(someColumnFollows(duplicates) && someColumnFollows(liveValues));

}  // namespace

// A view over the static array, valid for the whole run.
const std::span<const ObjectColumnLayout> objectColumns{layouts};
const int objectColumnCount = static_cast<int>(layouts.size());

ColumnSpan columnsToRepaint(ColumnFollows change) {
  // A change to the object repaints every column, from type to description.
  if (change == ColumnFollows::object) return {layouts.front().column, layouts.back().column};
  const auto follows = [change](const ObjectColumnLayout& layout) { return layout.follows == change; };
  const auto first = std::find_if(layouts.begin(), layouts.end(), follows);
  const auto last = std::find_if(layouts.rbegin(), layouts.rend(), follows);
  // The span covers every column between the first and last match: liveValues gives value through
  // priority, taking unit and simulation along, and duplicates gives number alone.
  return {first->column, last->column};
}

}  // namespace korvane
