#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "BACnetCore/ObjectType.hpp"

namespace bacnet {

// A BACnet object identifier: object type and a 22-bit instance number.
//
// `instance` is at most maxInstance when built through the constructor; a value set
// directly may hold more and is kept as stored. Equality,
// ordering, hashing and the wire all go through packed(), which masks the type
// to 10 bits and the instance to 22 bits, so they always agree.
struct ObjectID {
  static constexpr std::uint32_t maxInstance = 0x3FFFFF;

  ObjectType type;
  std::uint32_t instance = 0;

  constexpr ObjectID() = default;
  constexpr ObjectID(ObjectType type, std::uint32_t instance)
      : type(type), instance(instance & maxInstance) {}

  static constexpr ObjectID fromPacked(std::uint32_t packed) {
    return ObjectID(ObjectType(static_cast<std::uint16_t>(packed >> 22)), packed);
  }

  // type << 22 | instance, as it travels on the wire.
  constexpr std::uint32_t packed() const {
    return (std::uint32_t{type.rawValue} & 0x3FF) << 22 | (instance & maxInstance);
  }

  // The object type's name, a blank and the instance, e.g. "analog-input 3".
  std::string description() const;

  friend constexpr bool operator==(const ObjectID& a, const ObjectID& b) { return a.packed() == b.packed(); }
  friend constexpr std::strong_ordering operator<=>(const ObjectID& a, const ObjectID& b) {
    return a.packed() <=> b.packed();
  }
};

std::ostream& operator<<(std::ostream& os, const ObjectID& id);

// JSON: {"type": <number>, "instance": <number>}; the instance is read without reduction.
void to_json(nlohmann::json& j, const ObjectID& id);
void from_json(const nlohmann::json& j, ObjectID& id);

}  // namespace bacnet

template <>
struct std::hash<bacnet::ObjectID> {
  std::size_t operator()(const bacnet::ObjectID& id) const noexcept { return id.packed(); }
};
