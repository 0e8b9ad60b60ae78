/*
 * Names object identifiers for logs and maps them to JSON; the type goes through ObjectType's own
 * JSON form.
 */
#include "BACnetCore/ObjectID.hpp"

#include <ostream>

#include "BACnetCore/BACnetNames.hpp"
#include "BACnetCore/JSONNumber.hpp"
#include "BACnetCore/NumberText.hpp"

namespace bacnet {

std::string ObjectID::description() const {
  return BACnetNames::objectTypeName(type.rawValue) + ' ' + decimal(instance);
}

std::ostream& operator<<(std::ostream& os, const ObjectID& id) {
  return os << id.description();
}

void to_json(nlohmann::json& j, const ObjectID& id) {
  j = {{"type", id.type}, {"instance", id.instance}};
}

void from_json(const nlohmann::json& j, ObjectID& id) {
  id.type = j.at("type").get<ObjectType>();
  // Any 32-bit instance is stored as read, including values above maxInstance.
  id.instance = readUnsignedJSON<std::uint32_t>(j.at("instance"));
}

}  // namespace bacnet
