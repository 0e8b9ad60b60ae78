#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "BACnetCore/ObjectType.hpp"

namespace simulator {

// The nine kinds of object the user can compose, in the order the kind menu lists them.
enum class ObjectKind {
  analogInput,
  analogOutput,
  analogValue,
  binaryInput,
  binaryOutput,
  binaryValue,
  multiStateInput,
  multiStateOutput,
  multiStateValue,
};

inline constexpr std::array<ObjectKind, 9> allObjectKinds{
    ObjectKind::analogInput,     ObjectKind::analogOutput,     ObjectKind::analogValue,
    ObjectKind::binaryInput,     ObjectKind::binaryOutput,     ObjectKind::binaryValue,
    ObjectKind::multiStateInput, ObjectKind::multiStateOutput, ObjectKind::multiStateValue,
};

// The case name, which is also the JSON text.
std::string_view jsonName(ObjectKind kind);
// Exactly one of the case names (case-sensitive), else none.
std::optional<ObjectKind> objectKindFromJSONName(std::string_view text);

bacnet::ObjectType objectType(ObjectKind kind);
bool isAnalog(ObjectKind kind);
bool isBinary(ObjectKind kind);
bool isMultiState(ObjectKind kind);
bool isInput(ObjectKind kind);
// Outputs and values have a priority array and a relinquish default; inputs do not.
bool isCommandable(ObjectKind kind);

std::ostream& operator<<(std::ostream& out, ObjectKind kind);

}  // namespace simulator
