#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "BACnetCore/BACnetEncoder.hpp"
#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/BitString.hpp"
#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/LogRecord.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "BACnetCore/PropertyID.hpp"
#include "BACnetCore/ServiceRecords.hpp"

namespace bacnet {

// Service data (the octets after an APDU header) to records and back. Decoders
// flatten the data to values first and then match the service's layout item by
// item; they throw BACnetDecodingError and never return a partial record.
// Encoders never fail.
namespace ServiceCodec {

using ServiceData = std::span<const std::uint8_t>;

// Who-Is: none addresses every device.
std::optional<WhoIsLimits> decodeWhoIs(ServiceData data);
// Empty service data unless both limits are given.
Bytes encodeWhoIs(std::optional<std::uint32_t> low, std::optional<std::uint32_t> high);

Bytes encodeIAm(const IAm& iAm);
IAm decodeIAm(ServiceData data);

ReadPropertyRequest decodeReadProperty(ServiceData data);
Bytes encodeReadProperty(ObjectID object, const PropertyReference& reference);
Bytes encodeReadPropertyACK(ObjectID object, const PropertyReference& reference,
                            std::span<const BACnetValue> values);
ReadPropertyACK decodeReadPropertyACK(ServiceData data);

std::vector<ReadAccessSpec> decodeReadPropertyMultiple(ServiceData data);
Bytes encodeReadPropertyMultiple(std::span<const ReadAccessSpec> specs);
// A failure other than a BACnet error is written as error class property, code other.
Bytes encodeReadPropertyMultipleACK(std::span<const ReadAccessResult> results);

// The same acknowledgement written one result at a time, so that whoever builds it can
// give up as soon as it is too long to send, before reading what would follow.
class ReadPropertyMultipleACKWriter {
 public:
  // [0] the object, opening tag [1].
  void beginObject(ObjectID object);
  void append(const PropertyResult& result);
  // Closing tag [1].
  void endObject();
  std::size_t size() const { return encoder_.bytes.size(); }
  Bytes take() && { return std::move(encoder_.bytes); }

 private:
  BACnetEncoder encoder_;
};

std::vector<ReadAccessResult> decodeReadPropertyMultipleACK(ServiceData data);

WriteRequest decodeWriteProperty(ServiceData data);
Bytes encodeWriteProperty(const WriteRequest& request);

// Fields may come in any order; ones the layout does not have are skipped. Malformed when
// the data are empty or hold no valid mode.
DeviceCommunicationControl decodeDeviceCommunicationControl(ServiceData data);
Bytes encodeDeviceCommunicationControl(const DeviceCommunicationControl& request);
// As decodeDeviceCommunicationControl; malformed without a valid state.
ReinitializeDevice decodeReinitializeDevice(ServiceData data);
Bytes encodeReinitializeDevice(const ReinitializeDevice& request);

COVSubscription decodeSubscribeCOV(ServiceData data);
Bytes encodeSubscribeCOV(const COVSubscription& subscription);
// Results with a failure outcome are left out.
Bytes encodeCOVNotification(const COVNotification& notification);
COVNotification decodeCOVNotification(ServiceData data);

Bytes encodeReadRangeRequest(ObjectID object, PropertyID property, std::uint32_t referenceIndex,
                             std::int32_t count);
ReadRangeRequest decodeReadRangeRequest(ServiceData data);
Bytes encodeReadRangeACK(ObjectID object, PropertyID property, std::span<const LogRecord> records,
                         bool firstItem, bool lastItem, bool moreItems);
LogRange decodeReadRangeACK(ServiceData data);

Bytes encodeGetEventInformation(std::optional<ObjectID> lastReceived);
Bytes encodeGetEventInformationACK(std::span<const EventSummary> summaries, bool moreEvents);
EventInformation decodeGetEventInformationACK(ServiceData data);

// The value list of a weekly-schedule property; none when it does not fit (never throws).
std::optional<WeeklySchedule> decodeWeeklySchedule(std::span<const BACnetValue> values);

// Bit string content octets (unused-bit count, then the bits) inside context tags.
Bytes bitStringContents(const BitString& bits);
std::optional<BitString> decodeBitString(std::span<const std::uint8_t> content);

// One log record as the items of a ReadRange-ACK, and back.
std::vector<BACnetValue> logRecordValues(const LogRecord& record);
std::vector<LogRecord> decodeLogRecords(std::span<const BACnetValue> items);
LogRecord::Datum decodeLogDatum(const BACnetValue& item);

}  // namespace ServiceCodec
}  // namespace bacnet
