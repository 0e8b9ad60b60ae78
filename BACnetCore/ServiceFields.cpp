/*
 * Implements the field readers and helpers declared in the header. Each reader returns none when
 * the item has another tag or form, which lets ItemReader::takeIf leave the item in place. The
 * strict helpers turn a present but unreadable value into malformed.
 */
#include "BACnetCore/ServiceFields.hpp"

#include <limits>

#include "BACnetCore/BACnetDecoder.hpp"

namespace bacnet::fields {

std::optional<std::uint64_t> Unsigned64::operator()(const BACnetValue& item) const {
  const Bytes* data = item.contextData(tag);
  if (!data) return std::nullopt;
  // None when the content length is outside 1 to 8 octets.
  return BACnetDecoder::decodeUnsigned(*data);
}

std::optional<std::uint32_t> unsigned32(std::span<const std::uint8_t> content) {
  const auto value = BACnetDecoder::decodeUnsigned(content);
  // Rejects values above 4294967295 instead of truncating them.
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint32_t> Unsigned32::operator()(const BACnetValue& item) const {
  const Bytes* data = item.contextData(tag);
  if (!data) return std::nullopt;
  return unsigned32(*data);
}

// Five octets 01 00 00 00 05 give 5, the low 32 bits.
std::optional<std::uint32_t> Low32::operator()(const BACnetValue& item) const {
  const auto value = Unsigned64{tag}(item);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<ObjectID> ObjectIDField::operator()(const BACnetValue& item) const {
  const Bytes* data = item.contextData(tag);
  if (!data || data->size() != 4) return std::nullopt;
  // The four-octet check means decodeUnsigned has a value here.
  return ObjectID::fromPacked(static_cast<std::uint32_t>(*BACnetDecoder::decodeUnsigned(*data)));
}

std::optional<std::span<const std::uint8_t>> ContextField::operator()(const BACnetValue& item) const {
  const Bytes* data = item.contextData(tag);
  if (!data) return std::nullopt;
  return std::span<const std::uint8_t>(*data);
}

std::optional<Items> List::operator()(const BACnetValue& item) const {
  const std::vector<BACnetValue>* values = item.constructedValues(tag);
  if (!values) return std::nullopt;
  return Items(*values);
}

// Malformed unless the first two items are application enumerated values.
ErrorClassAndCode takeErrorClassAndCode(Items failure) {
  ItemReader reader(failure);
  const auto errorClass = reader.take(Application<BACnetValue::Enumerated>{});
  const auto errorCode = reader.take(Application<BACnetValue::Enumerated>{});
  return {errorClass.value, errorCode.value};
}

// Tests the tag with takeIf, then requires the content to fit 32 bits.
std::optional<std::uint32_t> takeOptionalUnsigned32(ItemReader& reader, std::uint8_t tag) {
  const auto content = reader.takeIf(ContextField{tag});
  if (!content) return std::nullopt;
  const auto value = unsigned32(*content);
  if (!value) malformed();
  return value;
}

PropertyReference takeReference(ItemReader& reader, std::uint8_t firstTag) {
  // The property is required; a missing value or one wider than 32 bits is malformed.
  const PropertyID property{reader.take(Unsigned32{firstTag})};
  return {property, takeOptionalUnsigned32(reader, static_cast<std::uint8_t>(firstTag + 1))};
}

void appendReference(BACnetEncoder& encoder, const PropertyReference& reference, std::uint8_t firstTag) {
  encoder.appendContextUnsigned(firstTag, reference.property.rawValue);
  // The index is omitted when absent, matching takeReference's optional [firstTag + 1].
  if (reference.arrayIndex) encoder.appendContextUnsigned(firstTag + 1, *reference.arrayIndex);
}

void appendList(BACnetEncoder& encoder, std::uint8_t tag, std::span<const BACnetValue> values) {
  encoder.appendOpeningTag(tag);
  encoder.encodeAll(values);
  encoder.appendClosingTag(tag);
}

}  // namespace bacnet::fields
