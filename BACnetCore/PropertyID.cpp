/*
 * Text and JSON forms of property identifiers. An identifier prints as PropertyID(n), and a
 * reference adds [i] only when it holds an array index. JSON carries just the raw number.
 */
#include "BACnetCore/PropertyID.hpp"

#include <ostream>

#include "BACnetCore/JSONNumber.hpp"
#include "BACnetCore/NumberText.hpp"

namespace bacnet {

std::ostream& operator<<(std::ostream& os, PropertyID property) {
  return os << "PropertyID(" << decimal(property.rawValue) << ')';
}

std::ostream& operator<<(std::ostream& os, const PropertyReference& reference) {
  os << reference.property;
  if (reference.arrayIndex) os << '[' << decimal(*reference.arrayIndex) << ']';
  return os;
}

void to_json(nlohmann::json& j, PropertyID property) {
  j = property.rawValue;
}

void from_json(const nlohmann::json& j, PropertyID& property) {
  property = PropertyID(readUnsignedJSON<std::uint32_t>(j));
}

}  // namespace bacnet
