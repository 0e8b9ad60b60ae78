#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bacnet {

struct ObjectID;
struct ObjectType;

// Texts of the standard's enumerations. Every lookup answers every number: one
// without an entry gives a prefix, a hyphen and the number in decimal.
namespace BACnetNames {

std::string objectTypeName(std::uint16_t type);
std::string objectTypeShortName(std::uint16_t type);
std::string objectShortText(const ObjectID& id);
std::string propertyName(std::uint32_t property);
std::string unitName(std::uint32_t unit);
std::string unitSymbol(std::uint32_t unit);
std::string eventStateName(std::uint32_t value);
std::string reliabilityName(std::uint32_t value);
std::string systemStatusName(std::uint32_t value);
std::string segmentationName(std::uint32_t value);
std::string rejectReasonName(std::uint8_t value);
std::string abortReasonName(std::uint8_t value);
std::string notifyTypeName(std::uint32_t value);
const std::vector<std::string>& statusFlagNames();
std::string errorClassName(std::uint32_t value);
std::string errorCodeName(std::uint32_t value);
std::string confirmedServiceName(std::uint8_t choice);
std::string unconfirmedServiceName(std::uint8_t choice);

// Reverse lookup of an object type from its name or abbreviation, case-insensitive.
std::optional<ObjectType> objectType(std::string_view name);
bool isListProperty(std::uint32_t property);

}  // namespace BACnetNames
}  // namespace bacnet
