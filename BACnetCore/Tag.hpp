#pragma once

#include <cstdint>
#include <iosfwd>

namespace bacnet {

// One decoded tag header.
struct Tag {
  enum class Kind { application, context, opening, closing };

  std::uint8_t number = 0;
  Kind kind = Kind::application;
  // Content octets; 0 for opening and closing tags. For an application boolean
  // it is the header's value field.
  std::uint32_t length = 0;

  friend bool operator==(const Tag&, const Tag&) = default;
};

std::ostream& operator<<(std::ostream& os, Tag::Kind kind);
std::ostream& operator<<(std::ostream& os, const Tag& tag);

}  // namespace bacnet
