/*
 * Converts trend-log records to and from the items of a ReadRange acknowledgement, and encodes and
 * decodes the ReadRange request and acknowledgement. Each record is a constructed [0] holding a
 * date and a time, a constructed [1] holding one datum choice, and an optional status-flags bit
 * string [2]. datumValue maps each datum case to its choice tag, and decodeLogDatum maps the tags
 * back. The acknowledgement wraps the records in [5] after result flags [3] and an item count [4].
 * Its decoder finds these fields anywhere among the top-level items.
 */
#include <bit>

#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BACnetEncoder.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetCore/ServiceFields.hpp"

// Trend logs: log records as the items of a ReadRange-ACK, and the ReadRange request and
// acknowledgement, which the log describes although the device does not serve them.
namespace bacnet::ServiceCodec {

using namespace fields;

namespace {

// Takes the IEEE bit pattern and writes it most significant octet first, so 1.0f becomes 3F 80 00
// 00.
Bytes floatBytes(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

// Exactly 4 content octets as a float; malformed otherwise.
float decodeFloat(std::span<const std::uint8_t> data) {
  if (data.size() != 4) malformed();
  // Reads the four octets big-endian, the reverse of floatBytes. The size check means
  // decodeUnsigned has a value here.
  return std::bit_cast<float>(static_cast<std::uint32_t>(*BACnetDecoder::decodeUnsigned(data)));
}

BACnetValue context(std::uint8_t tag, Bytes data) {
  return BACnetValue::makeContext(tag, std::move(data));
}

// Choice tags 0 to 9 carry primitive contents; a failure becomes constructed [8] with two
// application enumerated values, and Other becomes an empty constructed [10].
BACnetValue datumValue(const LogRecord::Datum& datum) {
  using D = LogRecord::Datum;
  struct Visitor {
    BACnetValue operator()(const D::LogStatus& d) const { return context(0, bitStringContents(d.bits)); }
    // Writes a single octet, 1 for true and 0 for false.
    BACnetValue operator()(const D::Boolean& d) const { return context(1, {std::uint8_t{d.value}}); }
    BACnetValue operator()(const D::Real& d) const { return context(2, floatBytes(d.value)); }
    BACnetValue operator()(const D::Enumerated& d) const {
      return context(3, BACnetEncoder::unsignedBytes(d.value));
    }
    BACnetValue operator()(const D::Unsigned& d) const {
      return context(4, BACnetEncoder::unsignedBytes(d.value));
    }
    BACnetValue operator()(const D::Signed& d) const {
      return context(5, BACnetEncoder::signedBytes(d.value));
    }
    BACnetValue operator()(const D::Bits& d) const { return context(6, bitStringContents(d.bits)); }
    BACnetValue operator()(const D::Null&) const { return context(7, {}); }
    BACnetValue operator()(const D::Failure& d) const {
      return BACnetValue::makeConstructed(
          8, {BACnetValue::makeEnumerated(d.errorClass), BACnetValue::makeEnumerated(d.errorCode)});
    }
    BACnetValue operator()(const D::TimeChange& d) const { return context(9, floatBytes(d.seconds)); }
    BACnetValue operator()(const D::Other&) const { return BACnetValue::makeConstructed(10, {}); }
  };
  return std::visit(Visitor{}, datum.value);
}

// The number in 1 to 8 octets; 0 for any other length.
std::uint64_t unsignedOrZero(std::span<const std::uint8_t> data) {
  return BACnetDecoder::decodeUnsigned(data).value_or(0);
}

}  // namespace

std::vector<BACnetValue> logRecordValues(const LogRecord& record) {
  std::vector<BACnetValue> values{BACnetValue::makeConstructed(0, {record.date, record.time}),
                                  BACnetValue::makeConstructed(1, {datumValue(record.datum)})};
  // Omitted when the record has no status flags; decodeLogRecords reads [2] as optional.
  if (record.statusFlags) values.push_back(context(2, bitStringContents(*record.statusFlags)));
  return values;
}

// Checks for the constructed failure [8] first, because the other choices are context primitives.
// Any other constructed item, [10] included, and unknown tags become Other.
LogRecord::Datum decodeLogDatum(const BACnetValue& item) {
  using D = LogRecord::Datum;
  if (const auto failure = List{8}(item)) {
    const auto [errorClass, errorCode] = takeErrorClassAndCode(*failure);
    return {D::Failure{errorClass, errorCode}};
  }
  const auto* context = item.as<BACnetValue::Context>();
  if (!context) return {D::Other{}};
  const std::span<const std::uint8_t> data = context->data;
  switch (context->tag) {
    case 0:
      // A bit string that does not decode gives an empty BitString instead of malformed.
      return {D::LogStatus{decodeBitString(data).value_or(BitString{})}};
    case 1:
      // Empty content reads as true; content 00 reads as false.
      return {D::Boolean{data.empty() || data[0] != 0}};
    case 2:
      return {D::Real{decodeFloat(data)}};
    case 3:
      // Keeps only the low 32 bits of the number.
      return {D::Enumerated{static_cast<std::uint32_t>(unsignedOrZero(data))}};
    case 4:
      return {D::Unsigned{unsignedOrZero(data)}};
    case 5:
      return {D::Signed{BACnetDecoder::decodeSigned(data).value_or(0)}};
    case 6:
      return {D::Bits{decodeBitString(data).value_or(BitString{})}};
    case 7:
      return {D::Null{}};
    case 9:
      return {D::TimeChange{decodeFloat(data)}};
    default:
      return {D::Other{}};
  }
}

// Each record must begin with [0] holding exactly a date and then a time, and [1] must follow;
// otherwise the data is malformed.
std::vector<LogRecord> decodeLogRecords(std::span<const BACnetValue> items) {
  ItemReader reader(items);
  std::vector<LogRecord> records;
  while (!reader.atEnd()) {
    ItemReader stamp(reader.take(List{0}));
    LogRecord record;
    record.date = stamp.take(Application<BACnetDate>{});
    record.time = stamp.take(Application<BACnetTime>{});
    if (!stamp.atEnd()) malformed();
    ItemReader datum(reader.take(List{1}));
    // Reads only the first item of [1]; any later items in it are not checked.
    record.datum = decodeLogDatum(datum.next());
    // When [2] is present but is not a valid bit string, statusFlags stays none.
    if (const auto flags = reader.takeIf(ContextField{2})) record.statusFlags = decodeBitString(*flags);
    records.push_back(std::move(record));
  }
  return records;
}

// No array index [2] is written; the range is by position [3], an unsigned reference index and
// then a signed count.
Bytes encodeReadRangeRequest(ObjectID object, PropertyID property, std::uint32_t referenceIndex,
                             std::int32_t count) {
  BACnetEncoder encoder;
  encoder.appendContextObjectID(0, object);
  encoder.appendContextUnsigned(1, property.rawValue);
  const BACnetValue range[] = {BACnetValue::makeUnsigned(referenceIndex), BACnetValue::makeSigned(count)};
  appendList(encoder, 3, range);
  return std::move(encoder.bytes);
}

ReadRangeRequest decodeReadRangeRequest(ServiceData data) {
  const auto items = BACnetDecoder::decodeValues(data);
  // Object, property and range make at least three items.
  if (items.size() < 3) malformed();
  ItemReader reader(items);
  const ObjectID object = reader.take(ObjectIDField{0});
  const PropertyID property{reader.take(Low32{1})};
  // Whatever stands between the property and the range (an array index) is not read.
  ItemReader range(ItemReader(Items(items).last(1)).take(List{3}));
  const auto index = range.take(Application<BACnetValue::Unsigned>{});
  const auto count = range.take(Application<BACnetValue::Signed>{});
  if (!range.atEnd()) malformed();
  // Casting the count through 32 unsigned bits keeps its low 32 bits, so a decoded -5 stays -5.
  return {object, property, static_cast<std::uint32_t>(index.value),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(count.value))};
}

Bytes encodeReadRangeACK(ObjectID object, PropertyID property, std::span<const LogRecord> records,
                         bool firstItem, bool lastItem, bool moreItems) {
  BACnetEncoder encoder;
  encoder.appendContextObjectID(0, object);
  encoder.appendContextUnsigned(1, property.rawValue);
  // Result flags in order: first item, last item, more items.
  encoder.appendContextData(3, bitStringContents({{firstItem, lastItem, moreItems}}));
  // Counts records, not encoded items.
  encoder.appendContextUnsigned(4, records.size());
  encoder.appendOpeningTag(5);
  for (const LogRecord& record : records) encoder.encodeAll(logRecordValues(record));
  encoder.appendClosingTag(5);
  return std::move(encoder.bytes);
}

LogRange decodeReadRangeACK(ServiceData data) {
  const auto items = BACnetDecoder::decodeValues(data);
  const auto flags = findFirst(items, ContextField{3});
  const auto bits = flags ? decodeBitString(*flags) : std::nullopt;
  if (!bits) malformed();
  const auto records = findFirst(items, List{5});
  if (!records) malformed();
  // More items is the third result flag; a flag string with fewer than three bits gives false. The
  // item count [4] is not checked.
  return {decodeLogRecords(*records), bits->bits.size() >= 3 && bits->bits[2]};
}

}  // namespace bacnet::ServiceCodec
