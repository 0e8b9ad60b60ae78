/*
 * Helpers shared by the handler and engine tests. They build request datagrams, provide the set of
 * objects most tests serve, and reduce engine events to short names so tests can compare event
 * orders. Each request builder encodes its service parameters with the client-side ServiceCodec
 * and wraps them in a confirmed or unconfirmed APDU carrying that service's choice number. It then
 * passes the APDU to requestFrame, so the tests send the same octets a real client would.
 */
#pragma once

// Request datagrams, built with the client side of the codecs, the objects most tests
// serve, and short names for the engine's events. Expected answers in the tests are
// written as the octets the standard prescribes.

#include <optional>
#include <string>
#include <vector>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "SimulatorCore/EngineEvent.hpp"
#include "SimulatorCore/tests/DeviceTestSupport.hpp"
#include "tests/support/BACnetPeer.hpp"
#include "tests/support/Hex.hpp"

namespace simulator::test {

using bacnet::APDU;
using bacnet::Bytes;
using bacnet::IPEndpoint;
using bacnet::NetworkAddress;
using bacnet::test::hex;
using Event = EngineEvent;
using Frame = EngineFrame;

// The objects most tests serve: one of each class, with an output and a value that take
// commands.
inline std::vector<SimulatedObject> standardObjects() {
  // Tests rely on these instances and values: analog input 1 reads 21.5, analog output 2 returns
  // to 10 after a restart, and analog value 3 takes writes and subscriptions.
  return {makeObject(ObjectKind::analogInput, 1, 21.5), makeObject(ObjectKind::analogOutput, 2, 10),
          makeObject(ObjectKind::analogValue, 3, 5), makeObject(ObjectKind::binaryValue, 4, 1),
          makeObject(ObjectKind::multiStateValue, 5, 2, {"Low", "Mid", "High"})};
}

// Builds the State event a test expects after a change. The priority is empty and the
// out-of-service flag is false unless given.
inline Event stateEvent(ObjectID object, double presentValue,
                        std::optional<std::uint8_t> priority = std::nullopt, bool outOfService = false) {
  return Event::State{object, {presentValue, priority, outOfService}};
}

// The short name of an event's case, for comparing orders: "in", "out", "state", ...
inline std::string kind(const Event& event) {
  // Frames are told apart by direction. The other cases are tested in turn, and any case not
  // listed falls through to "restarted".
  if (const auto* frame = event.as<Frame>()) return frame->outgoing ? "out" : "in";
  if (event.is<Event::State>()) return "state";
  if (event.is<Event::Written>()) return "written";
  if (event.is<Event::Subscriptions>()) return "subscriptions";
  if (event.is<Event::Communication>()) return "communication";
  if (event.is<Event::Dropped>()) return "dropped";
  return "restarted";
}

// Tests compare these lists whole; for example, {"in", "out"} means one incoming request and one
// answer, with nothing else reported.
inline std::vector<std::string> kinds(const std::vector<Event>& events) {
  std::vector<std::string> result;
  for (const auto& event : events) result.push_back(kind(event));
  return result;
}

// Without an array index, the reference names the whole property.
inline bacnet::PropertyReference ref(PropertyID property,
                                     std::optional<std::uint32_t> arrayIndex = std::nullopt) {
  return {property, arrayIndex};
}

// Request datagrams, built with the client side of the codecs.
inline Bytes whoIs(std::optional<std::uint32_t> low = std::nullopt,
                   std::optional<std::uint32_t> high = std::nullopt) {
  // With both limits left empty, the Who-Is carries no range.
  return bacnet::test::requestFrame(
      APDU::UnconfirmedRequest{8, bacnet::ServiceCodec::encodeWhoIs(low, high)});
}
inline Bytes readProperty(std::uint8_t invokeID, ObjectID object, std::uint32_t property,
                          std::optional<std::uint32_t> arrayIndex = std::nullopt, std::uint8_t max = 0x05) {
  return bacnet::test::readPropertyRequest(invokeID, object, PropertyID(property), arrayIndex, max);
}
inline Bytes readPropertyMultiple(std::uint8_t invokeID,
                                  const std::vector<bacnet::ReadAccessSpec>& accesses) {
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, 14, bacnet::ServiceCodec::encodeReadPropertyMultiple(accesses)));
}
inline Bytes writeProperty(std::uint8_t invokeID, const bacnet::WriteRequest& request) {
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, 15, bacnet::ServiceCodec::encodeWriteProperty(request)));
}
inline Bytes subscribeCOV(std::uint8_t invokeID, const bacnet::COVSubscription& subscription,
                          std::optional<NetworkAddress> source = std::nullopt) {
  // Given a source address, the frame looks as if a router forwarded it from that network, and the
  // device must answer back through it.
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, 5, bacnet::ServiceCodec::encodeSubscribeCOV(subscription)),
      std::move(source));
}
inline Bytes communicationControl(std::uint8_t invokeID, bacnet::DeviceCommunicationControl::Mode mode,
                                  std::optional<std::string> password = std::nullopt) {
  // Only the mode and the optional password are set; the middle member is left empty.
  const bacnet::DeviceCommunicationControl request{mode, std::nullopt, std::move(password)};
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, 17, bacnet::ServiceCodec::encodeDeviceCommunicationControl(request)));
}
inline Bytes reinitialize(std::uint8_t invokeID, bacnet::ReinitializeDevice::State state) {
  // Only the state is set; the second member is left empty.
  const bacnet::ReinitializeDevice request{state, std::nullopt};
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, 20, bacnet::ServiceCodec::encodeReinitializeDevice(request)));
}

}  // namespace simulator::test
