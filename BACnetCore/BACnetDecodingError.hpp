#pragma once

#include <exception>
#include <iosfwd>

namespace bacnet {

// Why a decoder gave up: the octets ran out before a required field (truncated)
// or they do not fit the layout (malformed).
class BACnetDecodingError : public std::exception {
 public:
  enum class Kind { truncated, malformed };

  explicit BACnetDecodingError(Kind kind) noexcept : kind_(kind) {}

  Kind kind() const noexcept { return kind_; }
  const char* what() const noexcept override;

  static BACnetDecodingError truncated() noexcept { return BACnetDecodingError(Kind::truncated); }
  static BACnetDecodingError malformed() noexcept { return BACnetDecodingError(Kind::malformed); }

  friend bool operator==(const BACnetDecodingError& a, const BACnetDecodingError& b) noexcept {
    return a.kind_ == b.kind_;
  }

 private:
  Kind kind_;
};

std::ostream& operator<<(std::ostream& os, BACnetDecodingError::Kind kind);

}  // namespace bacnet
