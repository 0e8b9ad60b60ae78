#include "SimulatorCore/ObjectKind.hpp"

#include <ostream>

namespace simulator {

namespace {

struct KindInfo {
  std::string_view name;
  bacnet::ObjectType type;
};

// Indexed by the kind; three of each class, input first.
constexpr std::array<KindInfo, 9> kindInfo{{
    {"analogInput", bacnet::ObjectType::analogInput},
    {"analogOutput", bacnet::ObjectType::analogOutput},
    {"analogValue", bacnet::ObjectType::analogValue},
    {"binaryInput", bacnet::ObjectType::binaryInput},
    {"binaryOutput", bacnet::ObjectType::binaryOutput},
    {"binaryValue", bacnet::ObjectType::binaryValue},
    {"multiStateInput", bacnet::ObjectType::multiStateInput},
    {"multiStateOutput", bacnet::ObjectType::multiStateOutput},
    {"multiStateValue", bacnet::ObjectType::multiStateValue},
}};

std::size_t index(ObjectKind kind) {
  return static_cast<std::size_t>(kind);
}

}  // namespace

std::string_view jsonName(ObjectKind kind) {
  return kindInfo[index(kind)].name;
}

std::optional<ObjectKind> objectKindFromJSONName(std::string_view text) {
  for (const ObjectKind kind : allObjectKinds) {
    if (jsonName(kind) == text) return kind;
  }
  return std::nullopt;
}

bacnet::ObjectType objectType(ObjectKind kind) {
  return kindInfo[index(kind)].type;
}
bool isAnalog(ObjectKind kind) {
  return index(kind) / 3 == 0;
}
bool isBinary(ObjectKind kind) {
  return index(kind) / 3 == 1;
}
bool isMultiState(ObjectKind kind) {
  return index(kind) / 3 == 2;
}
bool isInput(ObjectKind kind) {
  return index(kind) % 3 == 0;
}
bool isCommandable(ObjectKind kind) {
  return !isInput(kind);
}

std::ostream& operator<<(std::ostream& out, ObjectKind kind) {
  return out << jsonName(kind);
}

}  // namespace simulator
