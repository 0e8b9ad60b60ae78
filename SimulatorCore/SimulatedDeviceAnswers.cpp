// The device's answers to decoded requests: which services it serves, how a request's
// records become device operations, and how their outcome becomes the reply.
#include <algorithm>

#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "SimulatorCore/SimulatedDevice.hpp"

namespace simulator {

using bacnet::APDU;
using bacnet::Bytes;
using bacnet::ConfirmedService;
using bacnet::ObjectID;
using bacnet::ObjectType;
using bacnet::PropertyID;
using bacnet::PropertyReference;
using bacnet::RequestFailure;
namespace ServiceCodec = bacnet::ServiceCodec;

namespace {

using Request = APDU::ConfirmedRequest;

// The header of a ComplexACK: PDU type, invoke id and service choice.
constexpr std::size_t complexACKHeaderLength = 3;

APDU reject(const Request& request, std::uint8_t reason) {
  return APDU::Reject{request.invokeID, reason};
}

// The answer to a request that would need segments in either direction.
APDU segmentationAbort(const Request& request) {
  return APDU::Abort{request.invokeID, RequestFailure::abortSegmentationNotSupported, true};
}

APDU failureReply(const Request& request, const RequestFailure& failure) {
  if (const auto* error = failure.as<RequestFailure::Error>()) {
    return APDU::Error{request.invokeID, request.service, error->errorClass, error->errorCode};
  }
  if (const auto* rejected = failure.as<RequestFailure::Reject>()) return reject(request, rejected->reason);
  return APDU::Abort{request.invokeID, RequestFailure::abortOther, true};
}

APDU simpleReply(const Request& request, const std::optional<RequestFailure>& failure) {
  if (failure) return failureReply(request, *failure);
  return APDU::SimpleACK{request.invokeID, request.service};
}

// A ComplexACK that fits the client's limit, else the answer that it does not.
APDU complexReply(const Request& request, Bytes data, std::size_t limit) {
  if (limit < data.size() + complexACKHeaderLength) return segmentationAbort(request);
  return APDU::ComplexACK{request.invokeID, request.service, std::move(data), std::nullopt};
}

SimulatedDevice::Answer only(APDU reply) {
  return {std::move(reply), std::nullopt, std::nullopt, true};
}

}  // namespace

SimulatedDevice::Answer SimulatedDevice::answer(const Request& request, const Subscriber& from, Date now) {
  if (request.segment) return {segmentationAbort(request), std::nullopt, std::nullopt, false};
  const std::size_t limit = std::min<std::size_t>(configuration_.maxAPDU, APDU::maxAPDULength(request.max));
  // The most service data a ComplexACK may carry.
  const std::size_t budget = limit > complexACKHeaderLength ? limit - complexACKHeaderLength : 0;
  // The wildcard device instance stands for this device.
  const auto resolved = [this](ObjectID object) {
    return object == ObjectID(ObjectType::device, ObjectID::maxInstance) ? deviceID() : object;
  };
  // A lone all, required or optional stands for the object's whole property list; the list
  // names itself, which is left out.
  const auto expanded = [this](ObjectID object, const std::vector<PropertyReference>& references) {
    if (references.size() != 1) return references;
    const PropertyID property = references.front().property;
    if (property != PropertyID::all && property != PropertyID::required && property != PropertyID::optional) {
      return references;
    }
    std::vector<PropertyReference> expansion;
    if (const auto list = propertyList(object)) {
      for (PropertyID listed : *list) {
        if (listed != PropertyID::propertyList) expansion.push_back({listed, std::nullopt});
      }
    }
    return expansion.empty() ? references : expansion;
  };

  try {
    switch (bacnet::confirmedService(request.service).value_or(ConfirmedService::confirmedCOVNotification)) {
      case ConfirmedService::subscribeCOV: {
        if (!configuration_.supportsCOV)
          return only(reject(request, RequestFailure::rejectUnrecognizedService));
        const auto subscription = ServiceCodec::decodeSubscribeCOV(request.data);
        return only(simpleReply(request, subscribeCOV(subscription, from, now)));
      }
      case ConfirmedService::readProperty: {
        const auto decoded = ServiceCodec::decodeReadProperty(request.data);
        const ObjectID object = resolved(decoded.object);
        if (valueLengthAtLeast(object, decoded.reference) > budget) return only(segmentationAbort(request));
        auto result = readProperty(object, decoded.reference.property, decoded.reference.arrayIndex);
        if (const auto* failure = std::get_if<RequestFailure>(&result))
          return only(failureReply(request, *failure));
        return only(complexReply(
            request, ServiceCodec::encodeReadPropertyACK(object, decoded.reference, std::get<Values>(result)),
            limit));
      }
      case ConfirmedService::readPropertyMultiple: {
        if (!configuration_.supportsReadPropertyMultiple) {
          return only(reject(request, RequestFailure::rejectUnrecognizedService));
        }
        // Written as it is read, and given up once it has grown past what may be sent: a
        // request naming the object list hundreds of times costs one reply's worth of work.
        ServiceCodec::ReadPropertyMultipleACKWriter ack;
        for (const auto& access : ServiceCodec::decodeReadPropertyMultiple(request.data)) {
          const ObjectID object = resolved(access.object);
          ack.beginObject(object);
          for (const auto& reference : expanded(object, access.properties)) {
            if (ack.size() + valueLengthAtLeast(object, reference) > budget)
              return only(segmentationAbort(request));
            ack.append({reference, readProperty(object, reference.property, reference.arrayIndex)});
            if (ack.size() > budget) return only(segmentationAbort(request));
          }
          ack.endObject();
          if (ack.size() > budget) return only(segmentationAbort(request));
        }
        return only(complexReply(request, std::move(ack).take(), limit));
      }
      case ConfirmedService::writeProperty: {
        auto write = ServiceCodec::decodeWriteProperty(request.data);
        const auto failure = writeProperty(write);
        if (failure) return only(simpleReply(request, failure));
        return {simpleReply(request, failure), std::move(write), std::nullopt, true};
      }
      case ConfirmedService::deviceCommunicationControl: {
        // No event here: the flush reports the mode.
        const auto control = bacnet::ServiceCodec::decodeDeviceCommunicationControl(request.data);
        return only(simpleReply(request, communicationControl(control, now)));
      }
      case ConfirmedService::reinitializeDevice: {
        const auto reinitialize = bacnet::ServiceCodec::decodeReinitializeDevice(request.data);
        const auto failure = this->reinitialize(reinitialize);
        if (failure) return only(simpleReply(request, failure));
        return {simpleReply(request, failure), std::nullopt, reinitialize.state, true};
      }
      default:
        return only(reject(request, RequestFailure::rejectUnrecognizedService));
    }
  } catch (const bacnet::BACnetDecodingError&) {
    return only(reject(request, RequestFailure::rejectInvalidTag));
  }
}

std::optional<APDU> SimulatedDevice::answerWhoIs(const APDU::UnconfirmedRequest& request) const {
  std::optional<bacnet::WhoIsLimits> limits;
  try {
    limits = ServiceCodec::decodeWhoIs(request.data);
  } catch (const bacnet::BACnetDecodingError&) {
    return std::nullopt;
  }
  // Compared as stored: an instance beyond the identifier's range is never announced.
  const std::uint32_t instance = configuration_.instance;
  const bool addressed =
      limits ? limits->low <= instance && instance <= limits->high : instance <= ObjectID::maxInstance;
  if (!addressed) return std::nullopt;
  const bacnet::IAm iAm{deviceID(), configuration_.maxAPDU, bacnet::Segmentation::noSegmentation,
                        vendorIdentifier};
  return APDU::UnconfirmedRequest{rawValue(bacnet::UnconfirmedService::iAm), ServiceCodec::encodeIAm(iAm)};
}

}  // namespace simulator
