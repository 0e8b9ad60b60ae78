/*
 * Wraps a BACnet object type number in a type that cannot exceed 10 bits, with named constants for
 * the types the code uses and hashing for unordered containers.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>

namespace bacnet {

// A BACnet object type. Only the low 10 bits are kept, as only they fit the
// packed object identifier.
struct ObjectType {
  std::uint16_t rawValue = 0;

  constexpr ObjectType() = default;
  // Masking keeps every constructed value in the range 0 to 1023: ObjectType(1032) holds 8, the
  // device type.
  constexpr explicit ObjectType(std::uint16_t raw) : rawValue(raw & 0x3FF) {}

  // Values 3 to 5 are binaryInput, binaryOutput and binaryValue.
  constexpr bool isBinary() const { return rawValue >= 3 && rawValue <= 5; }

  // This compares rawValue, which is already masked, so equal low bits mean equal types.
  friend constexpr bool operator==(ObjectType, ObjectType) = default;

  static const ObjectType analogInput;
  static const ObjectType analogOutput;
  static const ObjectType analogValue;
  static const ObjectType binaryInput;
  static const ObjectType binaryOutput;
  static const ObjectType binaryValue;
  static const ObjectType device;
  static const ObjectType multiStateInput;
  static const ObjectType multiStateOutput;
  static const ObjectType schedule;
  static const ObjectType multiStateValue;
  static const ObjectType trendLog;
};

// These are defined outside the class because the class is incomplete inside its own body, so a
// constant of its own type cannot be initialized there.
inline constexpr ObjectType ObjectType::analogInput{0};
inline constexpr ObjectType ObjectType::analogOutput{1};
inline constexpr ObjectType ObjectType::analogValue{2};
inline constexpr ObjectType ObjectType::binaryInput{3};
inline constexpr ObjectType ObjectType::binaryOutput{4};
inline constexpr ObjectType ObjectType::binaryValue{5};
inline constexpr ObjectType ObjectType::device{8};
inline constexpr ObjectType ObjectType::multiStateInput{13};
inline constexpr ObjectType ObjectType::multiStateOutput{14};
inline constexpr ObjectType ObjectType::schedule{17};
inline constexpr ObjectType ObjectType::multiStateValue{19};
inline constexpr ObjectType ObjectType::trendLog{20};

std::ostream& operator<<(std::ostream& os, ObjectType type);

// JSON: the bare number. Reading accepts 0 to 65535 and keeps the low 10 bits.
void to_json(nlohmann::json& j, ObjectType type);
void from_json(const nlohmann::json& j, ObjectType& type);

}  // namespace bacnet

template <>
struct std::hash<bacnet::ObjectType> {
  // Each of the 1024 possible values hashes to itself.
  std::size_t operator()(bacnet::ObjectType t) const noexcept { return t.rawValue; }
};
