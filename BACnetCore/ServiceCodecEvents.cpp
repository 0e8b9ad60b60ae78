/*
 * Encodes and decodes the GetEventInformation request and its acknowledgement. The request holds
 * at most an object identifier in context tag 0. The acknowledgement is a constructed list [0] of
 * event summaries followed by a more-events flag [1]. Decoding flattens the data with
 * BACnetDecoder::decodeValues, walks list [0] with one ItemReader shared by successive
 * takeEventSummary calls, and turns each time stamp into text. Encoding writes fixed time stamps,
 * event enable and priorities, so encoding and then decoding gives three empty time stamp texts
 * per summary.
 */
#include <string>

#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BACnetEncoder.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetCore/ServiceFields.hpp"

// GetEventInformation and its acknowledgement, which the log describes although the device
// does not serve them.
namespace bacnet::ServiceCodec {

using namespace fields;

namespace {

// Context item [tag] holding a valid bit string.
struct BitStringField {
  std::uint8_t tag;
  // None when the item is not context [tag] or its content is not a valid bit string; through
  // ItemReader::take, either case is malformed.
  std::optional<BitString> operator()(const BACnetValue& item) const {
    const auto content = ContextField{tag}(item);
    return content ? decodeBitString(*content) : std::nullopt;
  }
};

// Tries the three time stamp forms in order: constructed [2] date and time, context [1] sequence
// number, context [0] time. An unspecified value (year 255, sequence 0, hour 255) or any other
// shape gives empty text; sequence 42 gives "#42".
std::string timestampText(const BACnetValue& item) {
  if (const auto dateTime = List{2}(item)) {
    // Both pointers stay null unless [2] holds exactly two items, and then the text is empty.
    const BACnetDate* date = dateTime->size() == 2 ? (*dateTime)[0].as<BACnetDate>() : nullptr;
    const BACnetTime* time = dateTime->size() == 2 ? (*dateTime)[1].as<BACnetTime>() : nullptr;
    if (!date || !time || date->year == 255) return {};
    return date->description() + " " + time->description();
  }
  if (const auto sequence = Unsigned64{1}(item)) {
    if (*sequence == 0) return {};
    std::string text = "#";  // appended to, since a prefix to a temporary warns at -O3 (GCC 12)
    return text.append(std::to_string(*sequence));
  }
  if (const auto time = ContextField{0}(item); time && time->size() == 4) {
    const BACnetTime value{(*time)[0], (*time)[1], (*time)[2], (*time)[3]};
    return value.hour == 255 ? std::string() : value.description();
  }
  return {};
}

// Takes fields [0] to [6] in order from the shared reader, so the next call starts at the
// following summary; an absent or misfitting field is malformed.
EventSummary takeEventSummary(ItemReader& list) {
  EventSummary summary;
  summary.object = list.take(ObjectIDField{0});
  summary.eventState = list.take(Low32{1});
  summary.acknowledged = list.take(BitStringField{2});
  for (const BACnetValue& stamp : list.take(List{3})) summary.timestamps.push_back(timestampText(stamp));
  summary.notifyType = list.take(Low32{4});
  // Read only to move past it; the summary keeps no event enable or priorities.
  list.take(ContextField{5});  // event enable
  list.take(List{6});          // event priorities
  return summary;
}

}  // namespace

// With no last-received object, the service data is empty.
Bytes encodeGetEventInformation(std::optional<ObjectID> lastReceived) {
  BACnetEncoder encoder;
  if (lastReceived) encoder.appendContextObjectID(0, *lastReceived);
  return std::move(encoder.bytes);
}

Bytes encodeGetEventInformationACK(std::span<const EventSummary> summaries, bool moreEvents) {
  // Time stamps go out as sequence number 0, event enable as all three
  // transitions and every event priority as 3: the summary does not keep them.
  const BACnetValue noTimestamp = BACnetValue::makeContext(1, {0});
  const BACnetValue timestamps = BACnetValue::makeConstructed(3, {noTimestamp, noTimestamp, noTimestamp});
  const BACnetValue priority = BACnetValue::makeUnsigned(3);
  const BACnetValue priorities = BACnetValue::makeConstructed(6, {priority, priority, priority});
  BACnetEncoder encoder;
  encoder.appendOpeningTag(0);
  for (const EventSummary& summary : summaries) {
    encoder.appendContextObjectID(0, summary.object);
    encoder.appendContextUnsigned(1, summary.eventState);
    encoder.appendContextData(2, bitStringContents(summary.acknowledged));
    encoder.encode(timestamps);
    encoder.appendContextUnsigned(4, summary.notifyType);
    encoder.appendContextData(5, bitStringContents({{true, true, true}}));
    encoder.encode(priorities);
  }
  encoder.appendClosingTag(0);
  encoder.appendContextUnsigned(1, moreEvents ? 1 : 0);
  return std::move(encoder.bytes);
}

EventInformation decodeGetEventInformationACK(ServiceData data) {
  const auto items = BACnetDecoder::decodeValues(data);
  ItemReader reader(items);
  ItemReader list(reader.take(List{0}));
  EventInformation information;
  while (!list.atEnd()) information.summaries.push_back(takeEventSummary(list));
  // Searches the top-level items after list [0]. The flag is true when [1] exists and its first
  // content octet is not zero; it is false when [1] is absent or empty.
  const auto more = findFirst(Items(items).subspan(1), ContextField{1});
  information.moreEvents = more && !more->empty() && more->front() != 0;
  return information;
}

}  // namespace bacnet::ServiceCodec
