/*
 * Writes a tag kind as its lowercase name and a whole tag as "Tag(number, kind, length n)", with
 * both numbers going through decimal.
 */
#include "BACnetCore/Tag.hpp"

#include <ostream>

#include "BACnetCore/NumberText.hpp"

namespace bacnet {

std::ostream& operator<<(std::ostream& os, Tag::Kind kind) {
  switch (kind) {
    case Tag::Kind::application:
      return os << "application";
    case Tag::Kind::context:
      return os << "context";
    case Tag::Kind::opening:
      return os << "opening";
    case Tag::Kind::closing:
      return os << "closing";
  }
  // A kind outside the four enumerators writes nothing and returns the stream unchanged.
  return os;
}

std::ostream& operator<<(std::ostream& os, const Tag& tag) {
  return os << "Tag(" << decimal(tag.number) << ", " << tag.kind << ", length " << decimal(tag.length) << ')';
}

}  // namespace bacnet
