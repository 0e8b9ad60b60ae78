#pragma once

// Field readers and writers shared by the service codecs. A decoder first turns
// the service data into a flat item list (BACnetDecoder::decodeValues) and then
// walks it with an ItemReader, one field after another; every field is written
// and read the same way in every service.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/BACnetEncoder.hpp"
#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "BACnetCore/PropertyID.hpp"

namespace bacnet::fields {

using Items = std::span<const BACnetValue>;

// Context item [tag] with 1 to 8 octets, read big-endian as 64 bits.
struct Unsigned64 {
  std::uint8_t tag;
  std::optional<std::uint64_t> operator()(const BACnetValue& item) const;
};

// As Unsigned64, but only values that fit 32 bits.
struct Unsigned32 {
  std::uint8_t tag;
  std::optional<std::uint32_t> operator()(const BACnetValue& item) const;
};

// As Unsigned64, keeping only the low 32 bits (no overflow check).
struct Low32 {
  std::uint8_t tag;
  std::optional<std::uint32_t> operator()(const BACnetValue& item) const;
};

// Context item [tag] with exactly 4 octets: the packed identifier.
struct ObjectIDField {
  std::uint8_t tag;
  std::optional<ObjectID> operator()(const BACnetValue& item) const;
};

// Context item [tag] of any length: its content octets.
struct ContextField {
  std::uint8_t tag;
  std::optional<std::span<const std::uint8_t>> operator()(const BACnetValue& item) const;
};

// Constructed item [tag]: its inner items.
struct List {
  std::uint8_t tag;
  std::optional<Items> operator()(const BACnetValue& item) const;
};

// An application value of one case.
template <typename Case>
struct Application {
  std::optional<Case> operator()(const BACnetValue& item) const {
    if (const Case* value = item.as<Case>()) return *value;
    return std::nullopt;
  }
};

[[noreturn]] inline void malformed() {
  throw BACnetDecodingError::malformed();
}

// Walks an item list from the first item; it never searches ahead.
// The first top-level item that `field` reads, anywhere in the list.
template <typename Field>
auto findFirst(Items items, const Field& field) -> decltype(field(items.front())) {
  for (const BACnetValue& item : items) {
    if (auto result = field(item)) return result;
  }
  return std::nullopt;
}

class ItemReader {
 public:
  explicit ItemReader(Items items) : items_(items) {}

  bool atEnd() const { return next_ >= items_.size(); }
  std::size_t remaining() const { return items_.size() - next_; }

  // The next item read by `field`; malformed when there is none or it does not fit.
  template <typename Field>
  auto take(const Field& field) {
    auto result = takeIf(field);
    if (!result) malformed();
    return *result;
  }

  // The next item read by `field` when it fits; otherwise none, and the item stays.
  template <typename Field>
  auto takeIf(const Field& field) -> decltype(field(std::declval<const BACnetValue&>())) {
    if (atEnd()) return std::nullopt;
    auto result = field(items_[next_]);
    if (result) ++next_;
    return result;
  }

  // The next item whatever it is; malformed when there is none.
  const BACnetValue& next() {
    if (atEnd()) malformed();
    return items_[next_++];
  }

 private:
  Items items_;
  std::size_t next_ = 0;
};

// An error class and an error code: the first two items of a failure list, both
// enumerated (further items are ignored); malformed otherwise.
struct ErrorClassAndCode {
  std::uint32_t errorClass = 0;
  std::uint32_t errorCode = 0;
};
ErrorClassAndCode takeErrorClassAndCode(Items failure);

// An optional 32-bit unsigned field [tag] that, once its tag is there, must hold such a value:
// none when the next item is not a context item [tag]; malformed when it is one whose content
// does not read as 32 bits (no octets, more than eight, or a value above 4294967295). Taken as
// absent, such an item would turn a request for one element into a read of the whole array,
// or a command at priority 2^32 into one at the lowest priority.
std::optional<std::uint32_t> takeOptionalUnsigned32(ItemReader& reader, std::uint8_t tag);

// A 1-to-8-octet content whose value fits 32 bits; none otherwise.
std::optional<std::uint32_t> unsigned32(std::span<const std::uint8_t> content);

// Property identifier [firstTag] and the optional array index [firstTag + 1].
PropertyReference takeReference(ItemReader& reader, std::uint8_t firstTag);
void appendReference(BACnetEncoder& encoder, const PropertyReference& reference, std::uint8_t firstTag);

// Opening tag, the values application-tagged in order, closing tag.
void appendList(BACnetEncoder& encoder, std::uint8_t tag, std::span<const BACnetValue> values);

}  // namespace bacnet::fields
