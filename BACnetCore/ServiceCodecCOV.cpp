#include <limits>

#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BACnetEncoder.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetCore/ServiceFields.hpp"

// SubscribeCOV and the COV notification (confirmed and unconfirmed share the data).
namespace bacnet::ServiceCodec {

using namespace fields;

namespace {

// Object identifiers of a notification are read leniently: the low 32 bits of 1 to 8 octets.
ObjectID takeLenientObjectID(ItemReader& reader, std::uint8_t tag) {
  return ObjectID::fromPacked(reader.take(Low32{tag}));
}

PropertyResult takeNotifiedValue(ItemReader& list) {
  const PropertyID property{list.take(Low32{0})};
  const auto index = list.takeIf(Low32{1});
  const Items values = list.take(List{2});
  list.takeIf(ContextField{3});  // the priority is not kept
  return {{property, index}, PropertyResult::Values(values.begin(), values.end())};
}

}  // namespace

COVSubscription decodeSubscribeCOV(ServiceData data) {
  const auto items = BACnetDecoder::decodeValues(data);
  if (items.size() < 2) malformed();
  ItemReader reader(items);
  // The process identifier and the lifetime are the subscription's identity and its end:
  // a value beyond 32 bits is refused rather than cut to its low bits, which would make
  // 2^32 + 1 another subscriber's process 1 and a lifetime of 2^32 seconds indefinite.
  COVSubscription subscription{reader.take(Unsigned32{0}), reader.take(ObjectIDField{1}), std::nullopt,
                               std::nullopt};
  // The optional fields may come in any order; a later one replaces an earlier one.
  while (!reader.atEnd()) {
    const BACnetValue& item = reader.next();
    if (const auto confirmed = ContextField{2}(item)) {
      subscription.confirmed = confirmed->empty() || confirmed->front() != 0;
    } else if (const auto lifetime = Unsigned64{3}(item)) {
      if (*lifetime > std::numeric_limits<std::uint32_t>::max()) malformed();
      subscription.lifetime = static_cast<std::uint32_t>(*lifetime);
    }
  }
  return subscription;
}

Bytes encodeSubscribeCOV(const COVSubscription& subscription) {
  BACnetEncoder encoder;
  encoder.appendContextUnsigned(0, subscription.processID);
  encoder.appendContextObjectID(1, subscription.object);
  if (subscription.confirmed) encoder.appendContextUnsigned(2, *subscription.confirmed ? 1 : 0);
  if (subscription.lifetime) encoder.appendContextUnsigned(3, *subscription.lifetime);
  return std::move(encoder.bytes);
}

Bytes encodeCOVNotification(const COVNotification& notification) {
  BACnetEncoder encoder;
  encoder.appendContextUnsigned(0, notification.processID);
  encoder.appendContextObjectID(1, notification.device);
  encoder.appendContextObjectID(2, notification.object);
  encoder.appendContextUnsigned(3, notification.timeRemaining);
  encoder.appendOpeningTag(4);
  for (const PropertyResult& result : notification.values) {
    const auto* values = std::get_if<PropertyResult::Values>(&result.outcome);
    if (!values) continue;
    appendReference(encoder, result.reference, 0);
    appendList(encoder, 2, *values);
  }
  encoder.appendClosingTag(4);
  return std::move(encoder.bytes);
}

COVNotification decodeCOVNotification(ServiceData data) {
  const auto items = BACnetDecoder::decodeValues(data);
  ItemReader reader(items);
  COVNotification notification{reader.take(Low32{0}),
                               takeLenientObjectID(reader, 1),
                               takeLenientObjectID(reader, 2),
                               reader.take(Low32{3}),
                               {}};
  ItemReader list(reader.take(List{4}));
  while (!list.atEnd()) notification.values.push_back(takeNotifiedValue(list));
  return notification;
}

}  // namespace bacnet::ServiceCodec
