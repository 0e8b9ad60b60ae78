/*
 * Prints the service records as single-line text such as "WhoIsLimits{10, 20}", with lists printed
 * through printList. PropertyResult::values gives the values of a value outcome, and
 * EventSummary::hasUnacknowledged scans the acknowledged bits.
 */
#include "BACnetCore/ServiceRecords.hpp"

#include <algorithm>
#include <ostream>

#include "BACnetCore/ListPrinter.hpp"

namespace bacnet {

std::span<const BACnetValue> PropertyResult::values() const {
  // A failure outcome gives an empty span.
  if (const auto* values = std::get_if<Values>(&outcome)) return *values;
  return {};
}

bool EventSummary::hasUnacknowledged() const {
  // Looks for any false bit; an empty bit string gives false.
  return std::ranges::find(acknowledged.bits, false) != acknowledged.bits.end();
}

namespace {

// Prints "none" for an absent value.
template <typename T>
std::ostream& printOptional(std::ostream& os, const std::optional<T>& value) {
  if (!value) return os << "none";
  // Unary plus promotes a uint8_t priority to int, so 5 prints as "5" and not as a control
  // character; a bool prints as 1 or 0.
  return os << +*value;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const WhoIsLimits& limits) {
  return os << "WhoIsLimits{" << limits.low << ", " << limits.high << '}';
}

std::ostream& operator<<(std::ostream& os, const IAm& iAm) {
  return os << "IAm{" << iAm.device << ", maxAPDU " << iAm.maxAPDU << ", segmentation " << iAm.segmentation
            << ", vendor " << iAm.vendorID << '}';
}

std::ostream& operator<<(std::ostream& os, const ReadPropertyRequest& request) {
  return os << "ReadPropertyRequest{" << request.object << ", " << request.reference << '}';
}

std::ostream& operator<<(std::ostream& os, const ReadPropertyACK& ack) {
  os << "ReadPropertyACK{" << ack.object << ", " << ack.reference << ", ";
  return printList(os, ack.values) << '}';
}

std::ostream& operator<<(std::ostream& os, const ReadAccessSpec& accessSpec) {
  os << "ReadAccessSpec{" << accessSpec.object << ", ";
  return printList(os, accessSpec.properties) << '}';
}

std::ostream& operator<<(std::ostream& os, const PropertyResult& result) {
  os << "PropertyResult{" << result.reference << ", ";
  // A failure prints in place of the values.
  if (const auto* failure = std::get_if<RequestFailure>(&result.outcome)) return os << *failure << '}';
  return printList(os, result.values()) << '}';
}

std::ostream& operator<<(std::ostream& os, const ReadAccessResult& result) {
  os << "ReadAccessResult{" << result.object << ", ";
  return printList(os, result.results) << '}';
}

std::ostream& operator<<(std::ostream& os, const WriteRequest& request) {
  os << "WriteRequest{" << request.object << ", " << request.reference << ", ";
  printList(os, request.values) << ", priority ";
  return printOptional(os, request.priority) << '}';
}

std::ostream& operator<<(std::ostream& os, const ReadRangeRequest& request) {
  return os << "ReadRangeRequest{" << request.object << ", " << request.property << ", from "
            << request.referenceIndex << ", count " << request.count << '}';
}

std::ostream& operator<<(std::ostream& os, const EventSummary& summary) {
  os << "EventSummary{" << summary.object << ", state " << summary.eventState << ", acknowledged "
     << summary.acknowledged << ", ";
  return printList(os, summary.timestamps) << ", notify " << summary.notifyType << '}';
}

std::ostream& operator<<(std::ostream& os, const EventInformation& information) {
  os << "EventInformation{";
  // Adds ", more" only when moreEvents is set.
  return printList(os, information.summaries) << (information.moreEvents ? ", more" : "") << '}';
}

std::ostream& operator<<(std::ostream& os, const ScheduleEntry& entry) {
  return os << entry.time << ' ' << entry.value;
}

std::ostream& operator<<(std::ostream& os, const COVSubscription& subscription) {
  os << "COVSubscription{process " << subscription.processID << ", " << subscription.object << ", confirmed ";
  // A cancellation prints as "confirmed none, lifetime none".
  printOptional(os, subscription.confirmed) << ", lifetime ";
  return printOptional(os, subscription.lifetime) << '}';
}

std::ostream& operator<<(std::ostream& os, const COVNotification& notification) {
  os << "COVNotification{process " << notification.processID << ", " << notification.device << ", "
     << notification.object << ", remaining " << notification.timeRemaining << ", ";
  return printList(os, notification.values) << '}';
}

}  // namespace bacnet
