/*
 * Encodes and decodes the service data of Who-Is, I-Am, ReadProperty, ReadPropertyMultiple and
 * WriteProperty. Each decoder flattens the octets with BACnetDecoder::decodeValues, then takes the
 * items in layout order through an ItemReader using the ServiceFields matchers. Each encoder
 * appends the same layout to a BACnetEncoder. The ReadPropertyMultiple acknowledgement is built
 * through ReadPropertyMultipleACKWriter, calling beginObject, any number of appends, then
 * endObject for each object.
 */
#include "BACnetCore/ServiceCodec.hpp"

#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BACnetEncoder.hpp"
#include "BACnetCore/ServiceFields.hpp"

// Who-Is, I-Am, ReadProperty, ReadPropertyMultiple and WriteProperty.
namespace bacnet::ServiceCodec {

using namespace fields;

namespace {

struct ObjectAndReference {
  ObjectID object;
  PropertyReference reference;
};

// [0] object identifier, [1] property identifier, optional [2] array index.
ObjectAndReference takeObjectAndReference(ItemReader& reader) {
  // The object must be taken first because the reader consumes items in order, and the reference
  // follows it from tag 1.
  const ObjectID object = reader.take(ObjectIDField{0});
  return {object, takeReference(reader, 1)};
}

// The shared prefix of a ReadProperty request, its acknowledgement and a WriteProperty request.
// Each caller appends its own fields after it.
BACnetEncoder objectAndReference(ObjectID object, const PropertyReference& reference) {
  BACnetEncoder encoder;
  encoder.appendContextObjectID(0, object);
  appendReference(encoder, reference, 1);
  return encoder;
}

std::vector<BACnetValue> toVector(Items items) {
  return {items.begin(), items.end()};
}

// Pairs of [0] object identifier and list [1], each list read by `readList`.
template <typename Entry, typename ReadList>
std::vector<Entry> decodeObjectLists(ServiceData data, ReadList readList) {
  const auto items = BACnetDecoder::decodeValues(data);
  ItemReader reader(items);
  std::vector<Entry> entries;
  while (!reader.atEnd()) {
    const ObjectID object = reader.take(ObjectIDField{0});
    ItemReader list(reader.take(List{1}));
    entries.push_back({object, readList(list)});
  }
  return entries;
}

// The outcome is the next item: either a list [4] of values, or a list [5] holding the error class
// and code. Any other item is malformed.
PropertyResult::Outcome takeOutcome(ItemReader& reader) {
  const BACnetValue& item = reader.next();
  if (const auto values = List{4}(item)) return toVector(*values);
  if (const auto error = List{5}(item)) {
    const auto [errorClass, errorCode] = takeErrorClassAndCode(*error);
    return RequestFailure{RequestFailure::Error{errorClass, errorCode}};
  }
  malformed();
}

}  // namespace

std::optional<WhoIsLimits> decodeWhoIs(ServiceData data) {
  const auto items = BACnetDecoder::decodeValues(data);
  // No items means no limits. Otherwise both limits must be present, so a lone limit is malformed
  // rather than read as a half-open range.
  if (items.empty()) return std::nullopt;
  if (items.size() != 2) malformed();
  ItemReader reader(items);
  const std::uint64_t low = reader.take(Unsigned64{0});
  const std::uint64_t high = reader.take(Unsigned64{1});
  // For example, low 10 with high 5 is refused. Past this check low <= high <=
  // ObjectID::maxInstance, so the casts below only see values within that maximum.
  if (high > ObjectID::maxInstance || low > high) malformed();
  return WhoIsLimits{static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high)};
}

Bytes encodeWhoIs(std::optional<std::uint32_t> low, std::optional<std::uint32_t> high) {
  // A single limit is dropped along with the other, because decodeWhoIs accepts only none or both.
  if (!low || !high) return {};
  BACnetEncoder encoder;
  encoder.appendContextUnsigned(0, *low);
  encoder.appendContextUnsigned(1, *high);
  return std::move(encoder.bytes);
}

Bytes encodeIAm(const IAm& iAm) {
  // Application-tagged, in the order decodeIAm takes them: device, maximum APDU length,
  // segmentation, vendor identifier.
  const BACnetValue values[] = {iAm.device, BACnetValue::makeUnsigned(iAm.maxAPDU),
                                BACnetValue::makeEnumerated(iAm.segmentation),
                                BACnetValue::makeUnsigned(iAm.vendorID)};
  return BACnetEncoder::encodeValues(values);
}

IAm decodeIAm(ServiceData data) {
  const auto items = BACnetDecoder::decodeValues(data);
  ItemReader reader(items);
  const ObjectID device = reader.take(Application<ObjectID>{});
  if (device.type != ObjectType::device) malformed();
  const auto maxAPDU = reader.take(Application<BACnetValue::Unsigned>{});
  const auto segmentation = reader.take(Application<BACnetValue::Enumerated>{});
  const auto vendorID = reader.take(Application<BACnetValue::Unsigned>{});
  return {device, static_cast<std::uint32_t>(maxAPDU.value), segmentation.value,
          static_cast<std::uint32_t>(vendorID.value)};
}

ReadPropertyRequest decodeReadProperty(ServiceData data) {
  const auto items = BACnetDecoder::decodeValues(data);
  ItemReader reader(items);
  const auto [object, reference] = takeObjectAndReference(reader);
  return {object, reference};
}

Bytes encodeReadProperty(ObjectID object, const PropertyReference& reference) {
  return objectAndReference(object, reference).bytes;
}

Bytes encodeReadPropertyACK(ObjectID object, const PropertyReference& reference,
                            std::span<const BACnetValue> values) {
  BACnetEncoder encoder = objectAndReference(object, reference);
  // The values follow the object and reference inside list [3], the same list number that
  // decodeReadPropertyACK and decodeWriteProperty read.
  appendList(encoder, 3, values);
  return std::move(encoder.bytes);
}

ReadPropertyACK decodeReadPropertyACK(ServiceData data) {
  const auto items = BACnetDecoder::decodeValues(data);
  ItemReader reader(items);
  const auto [object, reference] = takeObjectAndReference(reader);
  return {object, reference, toVector(reader.take(List{3}))};
}

std::vector<ReadAccessSpec> decodeReadPropertyMultiple(ServiceData data) {
  // Inside list [1] the tags restart: each reference is property [0] with an optional index [1].
  // An empty list gives an object with no references.
  return decodeObjectLists<ReadAccessSpec>(data, [](ItemReader& list) {
    std::vector<PropertyReference> references;
    while (!list.atEnd()) references.push_back(takeReference(list, 0));
    return references;
  });
}

Bytes encodeReadPropertyMultiple(std::span<const ReadAccessSpec> accessSpecs) {
  BACnetEncoder encoder;
  for (const ReadAccessSpec& accessSpec : accessSpecs) {
    encoder.appendContextObjectID(0, accessSpec.object);
    encoder.appendOpeningTag(1);
    for (const PropertyReference& reference : accessSpec.properties) appendReference(encoder, reference, 0);
    encoder.appendClosingTag(1);
  }
  return std::move(encoder.bytes);
}

Bytes encodeReadPropertyMultipleACK(std::span<const ReadAccessResult> results) {
  ReadPropertyMultipleACKWriter writer;
  for (const ReadAccessResult& result : results) {
    writer.beginObject(result.object);
    for (const PropertyResult& property : result.results) writer.append(property);
    writer.endObject();
  }
  return std::move(writer).take();
}

void ReadPropertyMultipleACKWriter::beginObject(ObjectID object) {
  encoder_.appendContextObjectID(0, object);
  encoder_.appendOpeningTag(1);
}

void ReadPropertyMultipleACKWriter::append(const PropertyResult& result) {
  // Writes property [2] with an optional index [3], then the outcome, in the form takeOutcome
  // reads back.
  appendReference(encoder_, result.reference, 2);
  if (const auto* values = std::get_if<PropertyResult::Values>(&result.outcome)) {
    appendList(encoder_, 4, *values);
    return;
  }
  // A failure without an Error form on the wire goes out as property / other.
  const auto* error = std::get<RequestFailure>(result.outcome).as<RequestFailure::Error>();
  const BACnetValue classAndCode[] = {
      BACnetValue::makeEnumerated(error ? error->errorClass : RequestFailure::ErrorClass::property),
      BACnetValue::makeEnumerated(error ? error->errorCode : RequestFailure::ErrorCode::other)};
  appendList(encoder_, 5, classAndCode);
}

void ReadPropertyMultipleACKWriter::endObject() {
  encoder_.appendClosingTag(1);
}

std::vector<ReadAccessResult> decodeReadPropertyMultipleACK(ServiceData data) {
  return decodeObjectLists<ReadAccessResult>(data, [](ItemReader& list) {
    std::vector<PropertyResult> results;
    while (!list.atEnd()) {
      // Inside each object's list the reference uses tags 2 and 3, as
      // ReadPropertyMultipleACKWriter::append writes them.
      const PropertyReference reference = takeReference(list, 2);
      results.push_back({reference, takeOutcome(list)});
    }
    return results;
  });
}

WriteRequest decodeWriteProperty(ServiceData data) {
  const auto items = BACnetDecoder::decodeValues(data);
  ItemReader reader(items);
  const auto [object, reference] = takeObjectAndReference(reader);
  WriteRequest request{object, reference, toVector(reader.take(List{3})), std::nullopt};
  if (const auto priority = takeOptionalUnsigned32(reader, 4)) {
    // The priority must be 1 to 16. A value of 0 or 17, for example, makes the whole request
    // malformed, while an absent priority stays none.
    if (*priority < 1 || *priority > 16) malformed();
    request.priority = static_cast<std::uint8_t>(*priority);
  }
  return request;
}

Bytes encodeWriteProperty(const WriteRequest& request) {
  BACnetEncoder encoder = objectAndReference(request.object, request.reference);
  appendList(encoder, 3, request.values);
  if (request.priority) encoder.appendContextUnsigned(4, *request.priority);
  return std::move(encoder.bytes);
}

}  // namespace bacnet::ServiceCodec
