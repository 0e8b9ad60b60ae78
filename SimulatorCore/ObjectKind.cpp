/*
 * Maps each ObjectKind to its JSON name, its BACnet object type, what its present value holds and
 * whether it is an input, all through one constant table with a row per kind. Each query looks up
 * the row at the kind's number, and a compile-time check proves every row sits at that number, so
 * reordering the table or the enum without the other fails the build.
 */
#include "SimulatorCore/ObjectKind.hpp"

#include <ostream>

namespace simulator {

namespace {

// What a kind's present value holds.
enum class ValueClass { analog, binary, multiState };
// Inputs report what they measure; outputs and values take commands.
enum class Direction { input, output, value };

struct KindInfo {
  ObjectKind kind;
  std::string_view name;
  bacnet::ObjectType type;
  ValueClass valueClass;
  Direction direction;
};

using enum ValueClass;
using enum Direction;
constexpr std::array<KindInfo, allObjectKinds.size()> kindInfo{{
    {ObjectKind::analogInput, "analogInput", bacnet::ObjectType::analogInput, analog, input},
    {ObjectKind::analogOutput, "analogOutput", bacnet::ObjectType::analogOutput, analog, output},
    {ObjectKind::analogValue, "analogValue", bacnet::ObjectType::analogValue, analog, value},
    {ObjectKind::binaryInput, "binaryInput", bacnet::ObjectType::binaryInput, binary, input},
    {ObjectKind::binaryOutput, "binaryOutput", bacnet::ObjectType::binaryOutput, binary, output},
    {ObjectKind::binaryValue, "binaryValue", bacnet::ObjectType::binaryValue, binary, value},
    {ObjectKind::multiStateInput, "multiStateInput", bacnet::ObjectType::multiStateInput, multiState, input},
    {ObjectKind::multiStateOutput, "multiStateOutput", bacnet::ObjectType::multiStateOutput, multiState,
     output},
    {ObjectKind::multiStateValue, "multiStateValue", bacnet::ObjectType::multiStateValue, multiState, value},
}};

// The table is indexed by the kind: each row sits at its kind's place.
constexpr bool rowsFollowTheKinds() {
  for (std::size_t i = 0; i < kindInfo.size(); ++i) {
    if (static_cast<std::size_t>(kindInfo[i].kind) != i) return false;
  }
  return true;
}
static_assert(rowsFollowTheKinds());

const KindInfo& info(ObjectKind kind) {
  // The kind must be one of the enum's named values: the table has exactly allObjectKinds.size()
  // rows and the index is not checked.
  return kindInfo[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string_view jsonName(ObjectKind kind) {
  return info(kind).name;
}

std::optional<ObjectKind> objectKindFromJSONName(std::string_view text) {
  // A linear search over the nine kinds that compares exactly, case included: "AnalogInput" gives
  // nullopt, as does any name not in the table.
  for (const ObjectKind kind : allObjectKinds) {
    if (jsonName(kind) == text) return kind;
  }
  return std::nullopt;
}

bacnet::ObjectType objectType(ObjectKind kind) {
  return info(kind).type;
}
bool isAnalog(ObjectKind kind) {
  return info(kind).valueClass == analog;
}
bool isBinary(ObjectKind kind) {
  return info(kind).valueClass == binary;
}
bool isMultiState(ObjectKind kind) {
  return info(kind).valueClass == multiState;
}
bool isInput(ObjectKind kind) {
  return info(kind).direction == input;
}
bool isCommandable(ObjectKind kind) {
  // Outputs and values both count, so isCommandable(ObjectKind::analogValue) is true and only the
  // three input kinds give false.
  return !isInput(kind);
}

std::ostream& operator<<(std::ostream& out, ObjectKind kind) {
  return out << jsonName(kind);
}

}  // namespace simulator
