/*
 * Wraps the system uuid library to generate random identifiers, parse the 36-character hyphenated
 * text and write it back in upper case.
 */
#include "SimulatorCore/UUID.hpp"

#include <uuid/uuid.h>

#include <ostream>

namespace simulator {

namespace {
constexpr std::size_t textLength = 36;
}

UUID UUID::random() {
  UUID result;
  uuid_generate_random(result.bytes.data());
  return result;
}

std::optional<UUID> UUID::fromString(std::string_view text) {
  // uuid_parse reads a NUL-terminated string of exactly 36 characters.
  if (text.size() != textLength) return std::nullopt;
  // A string_view need not end in NUL, so the text is copied into a std::string whose c_str() is
  // terminated.
  const std::string terminated(text);
  UUID result;
  if (uuid_parse(terminated.c_str(), result.bytes.data()) != 0) return std::nullopt;
  return result;
}

std::string UUID::uuidString() const {
  // uuid_unparse_upper writes 36 characters plus a terminating NUL, hence the extra byte.
  char text[textLength + 1];
  uuid_unparse_upper(bytes.data(), text);
  return std::string(text, textLength);
}

std::ostream& operator<<(std::ostream& out, const UUID& uuid) {
  return out << uuid.uuidString();
}

}  // namespace simulator
