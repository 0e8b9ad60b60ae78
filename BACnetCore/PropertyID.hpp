/*
 * Declares the 32-bit property identifier, the named constants for the properties the system uses,
 * and a reference that pairs a property with an optional array index. Stream, JSON and hash
 * support for both types are declared here too. Both types compare member by member. The reference
 * hash keeps a missing index apart from index 0, as equality does.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace bacnet {

// A BACnet property identifier (any 32-bit number).
struct PropertyID {
  // The number as sent. It is 0 by default and is not limited to the named constants below.
  std::uint32_t rawValue = 0;

  constexpr PropertyID() = default;
  // Explicit, so a bare integer never turns into a property identifier without being spelled out,
  // for example where a tag number or an array index is meant.
  constexpr explicit PropertyID(std::uint32_t raw) : rawValue(raw) {}

  // Two identifiers are equal exactly when their raw numbers are equal.
  friend constexpr bool operator==(PropertyID, PropertyID) = default;

  // The properties the system names, in the order of their numbers.
  static const PropertyID activeText;
  // In BACnet, all, optional and required name groups of properties for ReadPropertyMultiple
  // rather than a single property.
  static const PropertyID all;
  static const PropertyID apduTimeout;
  static const PropertyID applicationSoftwareVersion;
  static const PropertyID covIncrement;
  static const PropertyID description;
  static const PropertyID deviceAddressBinding;
  static const PropertyID eventState;
  static const PropertyID firmwareRevision;
  static const PropertyID inactiveText;
  static const PropertyID location;
  static const PropertyID maxAPDULengthAccepted;
  static const PropertyID modelName;
  static const PropertyID numberOfAPDURetries;
  static const PropertyID numberOfStates;
  static const PropertyID objectIdentifier;
  static const PropertyID objectList;
  static const PropertyID objectName;
  static const PropertyID objectType;
  static const PropertyID optional;
  static const PropertyID outOfService;
  static const PropertyID polarity;
  static const PropertyID presentValue;
  static const PropertyID priorityArray;
  static const PropertyID protocolObjectTypesSupported;
  static const PropertyID protocolServicesSupported;
  static const PropertyID protocolVersion;
  static const PropertyID reliability;
  static const PropertyID relinquishDefault;
  static const PropertyID required;
  static const PropertyID segmentationSupported;
  static const PropertyID stateText;
  static const PropertyID statusFlags;
  static const PropertyID systemStatus;
  static const PropertyID units;
  static const PropertyID vendorIdentifier;
  static const PropertyID vendorName;
  static const PropertyID weeklySchedule;
  static const PropertyID logBuffer;
  static const PropertyID protocolRevision;
  static const PropertyID recordCount;
  static const PropertyID databaseRevision;
  static const PropertyID propertyList;
};

// Defined after the struct because the struct is incomplete inside its own body, so a constant of
// its own type cannot be initialized there. Being inline constexpr gives one definition shared by
// every translation unit.
inline constexpr PropertyID PropertyID::activeText{4};
inline constexpr PropertyID PropertyID::all{8};
inline constexpr PropertyID PropertyID::apduTimeout{11};
inline constexpr PropertyID PropertyID::applicationSoftwareVersion{12};
inline constexpr PropertyID PropertyID::covIncrement{22};
inline constexpr PropertyID PropertyID::description{28};
inline constexpr PropertyID PropertyID::deviceAddressBinding{30};
inline constexpr PropertyID PropertyID::eventState{36};
inline constexpr PropertyID PropertyID::firmwareRevision{44};
inline constexpr PropertyID PropertyID::inactiveText{46};
inline constexpr PropertyID PropertyID::location{58};
inline constexpr PropertyID PropertyID::maxAPDULengthAccepted{62};
inline constexpr PropertyID PropertyID::modelName{70};
inline constexpr PropertyID PropertyID::numberOfAPDURetries{73};
inline constexpr PropertyID PropertyID::numberOfStates{74};
inline constexpr PropertyID PropertyID::objectIdentifier{75};
inline constexpr PropertyID PropertyID::objectList{76};
inline constexpr PropertyID PropertyID::objectName{77};
inline constexpr PropertyID PropertyID::objectType{79};
inline constexpr PropertyID PropertyID::optional{80};
inline constexpr PropertyID PropertyID::outOfService{81};
inline constexpr PropertyID PropertyID::polarity{84};
inline constexpr PropertyID PropertyID::presentValue{85};
inline constexpr PropertyID PropertyID::priorityArray{87};
inline constexpr PropertyID PropertyID::protocolObjectTypesSupported{96};
inline constexpr PropertyID PropertyID::protocolServicesSupported{97};
inline constexpr PropertyID PropertyID::protocolVersion{98};
inline constexpr PropertyID PropertyID::reliability{103};
inline constexpr PropertyID PropertyID::relinquishDefault{104};
inline constexpr PropertyID PropertyID::required{105};
inline constexpr PropertyID PropertyID::segmentationSupported{107};
inline constexpr PropertyID PropertyID::stateText{110};
inline constexpr PropertyID PropertyID::statusFlags{111};
inline constexpr PropertyID PropertyID::systemStatus{112};
inline constexpr PropertyID PropertyID::units{117};
inline constexpr PropertyID PropertyID::vendorIdentifier{120};
inline constexpr PropertyID PropertyID::vendorName{121};
inline constexpr PropertyID PropertyID::weeklySchedule{123};
inline constexpr PropertyID PropertyID::logBuffer{131};
inline constexpr PropertyID PropertyID::protocolRevision{139};
inline constexpr PropertyID PropertyID::recordCount{141};
inline constexpr PropertyID PropertyID::databaseRevision{155};
inline constexpr PropertyID PropertyID::propertyList{371};

// A property, optionally narrowed to one array element. No index means the
// whole property, which differs from every index including 0.
struct PropertyReference {
  PropertyID property;
  std::optional<std::uint32_t> arrayIndex;

  // Compares both property and index. {presentValue, none} and {presentValue, 0} are unequal
  // because an empty optional never equals an engaged one.
  friend bool operator==(const PropertyReference&, const PropertyReference&) = default;
};

std::ostream& operator<<(std::ostream& os, PropertyID property);
std::ostream& operator<<(std::ostream& os, const PropertyReference& reference);

// JSON: the bare number, 0 to 4294967295.
void to_json(nlohmann::json& j, PropertyID property);
// Reads the number through readUnsignedJSON<std::uint32_t>, so the accepted range is whatever that
// helper enforces for 32-bit unsigned values.
void from_json(const nlohmann::json& j, PropertyID& property);

}  // namespace bacnet

template <>
struct std::hash<bacnet::PropertyID> {
  // The hash is the raw value itself, so equal identifiers always give equal hashes.
  std::size_t operator()(bacnet::PropertyID p) const noexcept { return p.rawValue; }
};

template <>
struct std::hash<bacnet::PropertyReference> {
  // Packs property and index into one 64-bit key before mixing. << binds tighter than ^, so the
  // property sits from bit 33 up, and index + 1 (up to 2^32, which needs 33 bits) sits below it.
  // Example: presentValue (85) with no index gives 85 << 33, and with index 0 gives (85 << 33) ^
  // 1.
  std::size_t operator()(const bacnet::PropertyReference& r) const noexcept {
    // Index + 1 so that "no index" (0) differs from index 0 (1).
    const std::uint64_t index = r.arrayIndex ? std::uint64_t{*r.arrayIndex} + 1 : 0;
    return std::hash<std::uint64_t>{}(std::uint64_t{r.property.rawValue} << 33 ^ index);
  }
};
