/*
 * Turns one received datagram into a kind and a single log line. describe peels the layers in
 * order, BVLL, then NPDU, then APDU, and stops early for link-layer frames and network messages.
 * PDUText visits the APDU case and builds a heading such as a service name with its invoke ID,
 * then adds per-service details decoded through ServiceCodec. details swallows decoding errors so
 * that only the detail part is lost. The constructor catches anything else and falls back to a
 * problem line. Passwords are only flagged as present, never shown.
 */
#include "BACnetCore/FrameDescription.hpp"

#include <ostream>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/BACnetNames.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/HexNumber.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetCore/ValueFormatter.hpp"

namespace bacnet {

namespace {

using Kind = FrameDescription::Kind;
using ServiceCodec::ServiceData;

constexpr const char* invalidMessage = "not a valid BACnet/IP message";

// A service whose data do not decode loses only its details; the rest of the line stands.
template <typename Describe>
std::string details(Describe&& describe) {
  // Only BACnetDecodingError is caught here; any other exception reaches the constructor's catch
  // and replaces the whole line.
  try {
    return describe();
  } catch (const BACnetDecodingError&) {
    return {};
  }
}

std::string reference(const ObjectID& object, const PropertyReference& reference) {
  // The leading space lets the result follow the service name directly; an array index of 3
  // appends "[3]".
  std::string text = ' ' + BACnetNames::objectShortText(object) + ' ' +
                     BACnetNames::propertyName(reference.property.rawValue);
  if (reference.arrayIndex) text += '[' + decimal(*reference.arrayIndex) + ']';
  return text;
}

// Values as a peer sent them, cut so that a long one cannot flood the log line.
std::string values(std::span<const BACnetValue> values, PropertyID property, const ObjectID& object) {
  return ValueFormatter::truncated(
      ValueFormatter::describeList(values, property.rawValue, object.type.rawValue));
}

std::string counted(std::size_t count, const char* noun) {
  // For example, counted(2, "objects,") gives " 2 objects,".
  return ' ' + decimal(count) + ' ' + noun;
}

std::string moreFollow(bool more) {
  return more ? ", more follow" : "";
}

std::string password(const std::optional<std::string>& password) {
  return password ? ", with password" : "";
}

std::string covNotification(ServiceData data) {
  const COVNotification notification = ServiceCodec::decodeCOVNotification(data);
  std::string text = ' ' + BACnetNames::objectShortText(notification.object) + ' ';
  // The separator starts empty, so the first listed property has no leading ", ".
  const char* separator = "";
  for (const auto& result : notification.values) {
    // Results without values, such as property errors, are skipped and add no separator.
    if (!std::holds_alternative<PropertyResult::Values>(result.outcome)) continue;
    const PropertyID property = result.reference.property;
    text += separator + BACnetNames::propertyName(property.rawValue) + " = " +
            values(result.values(), property, notification.object);
    separator = ", ";
  }
  return text;
}

std::string confirmedRequest(std::uint8_t service, ServiceData data) {
  switch (service) {
    case rawValue(ConfirmedService::confirmedCOVNotification):
      return covNotification(data);
    case rawValue(ConfirmedService::subscribeCOV): {
      const COVSubscription subscription = ServiceCodec::decodeSubscribeCOV(data);
      // A cancellation prints " cancel"; otherwise the lifetime is printed in seconds, with a
      // missing lifetime shown as 0.
      return ' ' + BACnetNames::objectShortText(subscription.object) +
             (subscription.isCancellation() ? " cancel"
                                            : " for " + decimal(subscription.lifetime.value_or(0)) + " s");
    }
    case rawValue(ConfirmedService::readProperty): {
      const ReadPropertyRequest request = ServiceCodec::decodeReadProperty(data);
      return reference(request.object, request.reference);
    }
    case rawValue(ConfirmedService::readPropertyMultiple): {
      const auto objects = ServiceCodec::decodeReadPropertyMultiple(data);
      // A single object with a single property reads like ReadProperty; otherwise only totals are
      // given, for example 2 objects with 3 and 1 properties give " 2 objects, 4 properties".
      if (objects.size() == 1 && objects.front().properties.size() == 1) {
        return reference(objects.front().object, objects.front().properties.front());
      }
      std::size_t properties = 0;
      for (const auto& object : objects) properties += object.properties.size();
      return counted(objects.size(), "objects,") + counted(properties, "properties");
    }
    case rawValue(ConfirmedService::writeProperty): {
      const WriteRequest request = ServiceCodec::decodeWriteProperty(data);
      std::string text = reference(request.object, request.reference) + " = " +
                         values(request.values, request.reference.property, request.object);
      // For example, priority 8 appends " @8".
      if (request.priority) text += " @" + decimal(*request.priority);
      return text;
    }
    case rawValue(ConfirmedService::deviceCommunicationControl): {
      // The password is a secret: only whether one was given is shown.
      const auto request = ServiceCodec::decodeDeviceCommunicationControl(data);
      std::string text = ' ' + std::string(DeviceCommunicationControl::bacnetName(request.mode));
      if (request.minutes) text += " for " + decimal(*request.minutes) + " min";
      return text + password(request.password);
    }
    case rawValue(ConfirmedService::reinitializeDevice): {
      const auto request = ServiceCodec::decodeReinitializeDevice(data);
      return ' ' + std::string(ReinitializeDevice::bacnetName(request.state)) + password(request.password);
    }
    case rawValue(ConfirmedService::readRange): {
      const ReadRangeRequest request = ServiceCodec::decodeReadRangeRequest(data);
      return ' ' + BACnetNames::objectShortText(request.object) + ' ' +
             BACnetNames::propertyName(request.property.rawValue) + " from " +
             decimal(request.referenceIndex) + ", " + decimal(request.count) + " records";
    }
    default:
      return {};
  }
}

std::string complexACK(std::uint8_t service, ServiceData data) {
  switch (service) {
    case rawValue(ConfirmedService::readProperty): {
      const ReadPropertyACK ack = ServiceCodec::decodeReadPropertyACK(data);
      return reference(ack.object, ack.reference) + " = " +
             values(ack.values, ack.reference.property, ack.object);
    }
    case rawValue(ConfirmedService::readPropertyMultiple): {
      const auto results = ServiceCodec::decodeReadPropertyMultipleACK(data);
      std::size_t properties = 0;
      for (const auto& result : results) properties += result.results.size();
      // Totals are counted over every object's results, the same way as the request.
      return counted(results.size(), "objects,") + counted(properties, "properties");
    }
    case rawValue(ConfirmedService::readRange): {
      const LogRange range = ServiceCodec::decodeReadRangeACK(data);
      // moreFollow adds ", more follow" when the device holds further records.
      return counted(range.records.size(), "records") + moreFollow(range.moreItems);
    }
    case rawValue(ConfirmedService::getEventInformation): {
      const EventInformation information = ServiceCodec::decodeGetEventInformationACK(data);
      return counted(information.summaries.size(), "events") + moreFollow(information.moreEvents);
    }
    default:
      return {};
  }
}

std::string unconfirmedRequest(std::uint8_t service, ServiceData data) {
  switch (service) {
    case rawValue(UnconfirmedService::iAm): {
      const IAm iAm = ServiceCodec::decodeIAm(data);
      return " device " + decimal(iAm.device.instance) + ", max APDU " + decimal(iAm.maxAPDU) + ", " +
             BACnetNames::segmentationName(iAm.segmentation) + ", vendor " + decimal(iAm.vendorID);
    }
    case rawValue(UnconfirmedService::covNotification):
      return covNotification(data);
    case rawValue(UnconfirmedService::whoIs): {
      const auto limits = ServiceCodec::decodeWhoIs(data);
      // A Who-Is without limits adds nothing; with limits 100 and 200 it adds " 100…200".
      return limits ? ' ' + decimal(limits->low) + "…" + decimal(limits->high) : std::string();
    }
    default:
      return {};
  }
}

std::string numbered(std::uint8_t service, std::uint8_t invokeID) {
  // For example, invoke ID 5 gives the service name followed by " #5".
  return BACnetNames::confirmedServiceName(service) + " #" + decimal(invokeID);
}

struct PDUText {
  FrameDescription operator()(const APDU::ConfirmedRequest& pdu) const {
    // A segment holds only part of the service data, so it is not decoded; only its sequence
    // number is shown.
    const std::string rest = pdu.segment ? " segment " + decimal(pdu.segment->sequence)
                                         : details([&] { return confirmedRequest(pdu.service, pdu.data); });
    return {Kind::request, numbered(pdu.service, pdu.invokeID) + rest};
  }
  FrameDescription operator()(const APDU::UnconfirmedRequest& pdu) const {
    // I-Am counts as a response; every other unconfirmed service counts as a request.
    return {pdu.service == rawValue(UnconfirmedService::iAm) ? Kind::response : Kind::request,
            BACnetNames::unconfirmedServiceName(pdu.service) +
                details([&] { return unconfirmedRequest(pdu.service, pdu.data); })};
  }
  FrameDescription operator()(const APDU::SimpleACK& pdu) const {
    return {Kind::response, numbered(pdu.service, pdu.invokeID) + " OK"};
  }
  FrameDescription operator()(const APDU::ComplexACK& pdu) const {
    // "(last)" marks the segment after which no more follow.
    const std::string rest = pdu.segment ? " segment " + decimal(pdu.segment->sequence) +
                                               (pdu.segment->moreFollows ? "" : " (last)")
                                         : details([&] { return complexACK(pdu.service, pdu.data); });
    return {Kind::response, numbered(pdu.service, pdu.invokeID) + " ack" + rest};
  }
  FrameDescription operator()(const APDU::SegmentACK& pdu) const {
    // A negative acknowledgement is a problem; a positive one is ordinary flow control.
    return {pdu.negative ? Kind::problem : Kind::other,
            "SegmentACK #" + decimal(pdu.invokeID) + (pdu.negative ? " NAK" : "") + " sequence " +
                decimal(pdu.sequence) + ", window " + decimal(pdu.window)};
  }
  FrameDescription operator()(const APDU::Error& pdu) const {
    return {Kind::problem, numbered(pdu.service, pdu.invokeID) +
                               " error: " + BACnetNames::errorClassName(pdu.errorClass) + ", " +
                               BACnetNames::errorCodeName(pdu.errorCode)};
  }
  FrameDescription operator()(const APDU::Reject& pdu) const {
    return {Kind::problem,
            "Reject #" + decimal(pdu.invokeID) + ": " + BACnetNames::rejectReasonName(pdu.reason)};
  }
  FrameDescription operator()(const APDU::Abort& pdu) const {
    return {Kind::problem,
            "Abort #" + decimal(pdu.invokeID) + ": " + BACnetNames::abortReasonName(pdu.reason)};
  }
};

// Frames of the link layer itself, which carry no NPDU.
std::string linkText(const BVLL& frame) {
  // Link-layer functions other than Result are named or shown by their hexadecimal code.
  if (frame.function == rawValue(BVLL::Function::registerForeignDevice)) return "Register-Foreign-Device";
  if (frame.function != rawValue(BVLL::Function::result))
    return "BVLC function 0x" + hexNumber(frame.function, 2);
  std::uint64_t code = 0;
  // The payload is read as a big-endian number: octets 00 30 give 0x30, which prints as a failed
  // result.
  for (const auto octet : frame.payload) code = code << 8 | octet;
  // An empty payload, an all-zero code, or a payload longer than eight octets (which cannot fit in
  // the number) counts as OK.
  const bool failed = !frame.payload.empty() && frame.payload.size() <= 8 && code != 0;
  return failed ? "BVLC result: 0x" + hexNumber(code, 4) : "BVLC result: OK";
}

// Throws BACnetDecodingError when one of the three layers does not decode.
FrameDescription describe(std::span<const std::uint8_t> datagram) {
  const BVLL frame = BVLL::decode(datagram);
  // Frames that carry no NPDU are described from the link layer alone.
  if (!frame.carriesNPDU()) return {Kind::other, linkText(frame)};
  const NPDU npdu = NPDU::decode(frame.payload);
  // A network-layer message has no APDU, so only its type number is shown.
  if (npdu.networkMessageType) return {Kind::other, "network message " + decimal(*npdu.networkMessageType)};
  FrameDescription description = std::visit(PDUText{}, APDU::decode(npdu.apdu).value);
  // A routed message names the network source it came from, set apart by two spaces.
  if (npdu.source) description.text += "  (via " + npdu.source->description() + ')';
  return description;
}

}  // namespace

FrameDescription::FrameDescription(std::span<const std::uint8_t> datagram) noexcept {
  // describe throws on any undecodable layer, and the noexcept constructor must not let that
  // escape.
  try {
    *this = describe(datagram);
  } catch (...) {
    // Undecodable layers, and anything unforeseen: the log gets a line rather than an exception.
    kind = Kind::problem;
    text = invalidMessage;
  }
}

std::ostream& operator<<(std::ostream& os, FrameDescription::Kind kind) {
  constexpr const char* names[] = {"request", "response", "problem", "other"};
  // Indexed by the enumerator's number, so this list must follow the order in which Kind declares
  // its cases.
  return os << names[static_cast<int>(kind)];
}

std::ostream& operator<<(std::ostream& os, const FrameDescription& description) {
  return os << description.kind << ": " << description.text;
}

}  // namespace bacnet
