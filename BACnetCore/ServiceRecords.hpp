#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "BACnetCore/BACnetDate.hpp"
#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/BitString.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "BACnetCore/PropertyID.hpp"
#include "BACnetCore/RequestFailure.hpp"

namespace bacnet {

// The device-instance range of a Who-Is; a request without one addresses every device.
struct WhoIsLimits {
  std::uint32_t low = 0;
  std::uint32_t high = 0;

  friend bool operator==(const WhoIsLimits&, const WhoIsLimits&) = default;
};

// The standard's segmentation numbers (BACnetSegmentation), as I-Am and the device's
// segmentation-supported property carry them.
struct Segmentation {
  static constexpr std::uint32_t segmentedBoth = 0;
  static constexpr std::uint32_t segmentedTransmit = 1;
  static constexpr std::uint32_t segmentedReceive = 2;
  static constexpr std::uint32_t noSegmentation = 3;
};

struct IAm {
  ObjectID device;
  std::uint32_t maxAPDU = 0;  // the largest APDU accepted, in octets
  std::uint32_t segmentation = Segmentation::noSegmentation;
  std::uint32_t vendorID = 0;

  friend bool operator==(const IAm&, const IAm&) = default;
};

struct ReadPropertyRequest {
  ObjectID object;
  PropertyReference reference;

  friend bool operator==(const ReadPropertyRequest&, const ReadPropertyRequest&) = default;
};

struct ReadPropertyACK {
  ObjectID object;
  PropertyReference reference;
  std::vector<BACnetValue> values;

  friend bool operator==(const ReadPropertyACK&, const ReadPropertyACK&) = default;
};

// One object of a ReadPropertyMultiple request with its properties in request order.
struct ReadAccessSpec {
  ObjectID object;
  std::vector<PropertyReference> properties;

  friend bool operator==(const ReadAccessSpec&, const ReadAccessSpec&) = default;
};

// One property's answer: its values, or why it could not be read.
struct PropertyResult {
  using Values = std::vector<BACnetValue>;
  using Outcome = std::variant<Values, RequestFailure>;

  PropertyReference reference;
  Outcome outcome;

  // The values of a value outcome; none for a failure.
  std::span<const BACnetValue> values() const;

  friend bool operator==(const PropertyResult&, const PropertyResult&) = default;
};

struct ReadAccessResult {
  ObjectID object;
  std::vector<PropertyResult> results;

  friend bool operator==(const ReadAccessResult&, const ReadAccessResult&) = default;
};

struct WriteRequest {
  ObjectID object;
  PropertyReference reference;
  std::vector<BACnetValue> values;
  std::optional<std::uint8_t> priority;  // 1 to 16 when present

  friend bool operator==(const WriteRequest&, const WriteRequest&) = default;
};

// A ReadRange request by position.
struct ReadRangeRequest {
  ObjectID object;
  PropertyID property;
  std::uint32_t referenceIndex = 0;
  std::int32_t count = 0;

  friend bool operator==(const ReadRangeRequest&, const ReadRangeRequest&) = default;
};

struct EventSummary {
  ObjectID object;
  std::uint32_t eventState = 0;
  BitString acknowledged;               // acknowledged transitions
  std::vector<std::string> timestamps;  // one text per event time stamp
  std::uint32_t notifyType = 0;

  // True when any transition is not acknowledged.
  bool hasUnacknowledged() const;

  friend bool operator==(const EventSummary&, const EventSummary&) = default;
};

struct EventInformation {
  std::vector<EventSummary> summaries;
  bool moreEvents = false;

  friend bool operator==(const EventInformation&, const EventInformation&) = default;
};

struct ScheduleEntry {
  BACnetTime time;
  BACnetValue value;

  friend bool operator==(const ScheduleEntry&, const ScheduleEntry&) = default;
};

// The entries of each day, Monday first.
using WeeklySchedule = std::array<std::vector<ScheduleEntry>, 7>;

struct COVSubscription {
  std::uint32_t processID = 0;
  ObjectID object;
  std::optional<bool> confirmed;          // issue confirmed notifications
  std::optional<std::uint32_t> lifetime;  // seconds

  // Neither flag nor lifetime: the standard's form of a cancellation.
  bool isCancellation() const { return !confirmed && !lifetime; }

  friend bool operator==(const COVSubscription&, const COVSubscription&) = default;
};

struct COVNotification {
  std::uint32_t processID = 0;
  ObjectID device;                  // the initiating device
  ObjectID object;                  // the monitored object
  std::uint32_t timeRemaining = 0;  // seconds
  std::vector<PropertyResult> values;

  friend bool operator==(const COVNotification&, const COVNotification&) = default;
};

std::ostream& operator<<(std::ostream& os, const WhoIsLimits& limits);
std::ostream& operator<<(std::ostream& os, const IAm& iAm);
std::ostream& operator<<(std::ostream& os, const ReadPropertyRequest& request);
std::ostream& operator<<(std::ostream& os, const ReadPropertyACK& ack);
std::ostream& operator<<(std::ostream& os, const ReadAccessSpec& accessSpec);
std::ostream& operator<<(std::ostream& os, const PropertyResult& result);
std::ostream& operator<<(std::ostream& os, const ReadAccessResult& result);
std::ostream& operator<<(std::ostream& os, const WriteRequest& request);
std::ostream& operator<<(std::ostream& os, const ReadRangeRequest& request);
std::ostream& operator<<(std::ostream& os, const EventSummary& summary);
std::ostream& operator<<(std::ostream& os, const EventInformation& information);
std::ostream& operator<<(std::ostream& os, const ScheduleEntry& entry);
std::ostream& operator<<(std::ostream& os, const COVSubscription& subscription);
std::ostream& operator<<(std::ostream& os, const COVNotification& notification);

}  // namespace bacnet
