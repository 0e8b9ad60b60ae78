#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/Tag.hpp"

namespace bacnet {

// Reads tag headers and tagged values from octets it does not own (the caller
// keeps them alive). Every failing read throws BACnetDecodingError; the offset
// is then unspecified and the decoder should be discarded.
class BACnetDecoder {
 public:
  // Constructed values nest at most this deep; one more opening tag is malformed.
  static constexpr int maxNesting = 24;

  explicit BACnetDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  explicit BACnetDecoder(Bytes&&) = delete;  // would read freed octets

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::size_t offset() const { return offset_; }
  void setOffset(std::size_t offset) { offset_ = offset; }
  bool isAtEnd() const { return offset_ >= bytes_.size(); }

  Tag readTag();
  // The next count octets (a view into the decoder's octets); truncated when fewer remain.
  std::span<const std::uint8_t> readBytes(std::size_t count);

  BACnetValue decodeValue();
  std::vector<BACnetValue> decodeRemaining();
  // Every value in the octets; the first failure throws and nothing partial is returned.
  static std::vector<BACnetValue> decodeValues(std::span<const std::uint8_t> bytes);

  // Big-endian numbers of 1 to 8 octets; none for any other length.
  static std::optional<std::uint64_t> decodeUnsigned(std::span<const std::uint8_t> octets);
  static std::optional<std::int64_t> decodeSigned(std::span<const std::uint8_t> octets);

  // The content of an application tag whose header was just read.
  BACnetValue decodeApplication(const Tag& tag);
  // Character-set octet then the text, returned as UTF-8; malformed when empty.
  static std::string decodeCharacterString(std::span<const std::uint8_t> content);

 private:
  BACnetValue decodeValue(int depth);
  BACnetValue decodeConstructed(std::uint8_t number, int depth);

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

}  // namespace bacnet
