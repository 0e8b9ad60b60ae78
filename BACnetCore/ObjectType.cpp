/*
 * Prints an object type as "ObjectType(n)" and maps it to JSON as a bare number, which is read
 * back through the masking constructor.
 */
#include "BACnetCore/ObjectType.hpp"

#include <ostream>

#include "BACnetCore/JSONNumber.hpp"
#include "BACnetCore/NumberText.hpp"

namespace bacnet {

std::ostream& operator<<(std::ostream& os, ObjectType type) {
  return os << "ObjectType(" << decimal(type.rawValue) << ')';
}

void to_json(nlohmann::json& j, ObjectType type) {
  j = type.rawValue;
}

void from_json(const nlohmann::json& j, ObjectType& type) {
  type = ObjectType(readUnsignedJSON<std::uint16_t>(j));
}

}  // namespace bacnet
