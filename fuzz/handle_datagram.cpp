// One received datagram through the request handler, as the device takes it and answers:
// decoding, filters, the device's answer and the framing of the reply. Nothing may leave
// the handler (a crash, an exception, a sanitizer report is a finding), and every datagram
// it sends must decode again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/NPDU.hpp"
#include "SimulatorCore/RequestHandler.hpp"

namespace {

using namespace simulator;

SimulatedObject object(ObjectKind kind, std::uint32_t instance) {
  SimulatedObject made;
  made.kind = kind;
  made.instance = instance;
  made.name = "Object " + std::to_string(instance);
  return made;
}

RequestHandler& handler() {
  static RequestHandler* const made = [] {
    auto* fresh = new RequestHandler;
    DeviceConfiguration configuration;
    configuration.instance = 1234;
    configuration.name = "Fuzz";
    configuration.setPassword("right");
    RequestHandler::Events ignored;
    fresh->restart(
        SimulatedDevice(configuration,
                        {object(ObjectKind::analogInput, 1), object(ObjectKind::analogOutput, 2),
                         object(ObjectKind::binaryValue, 3), object(ObjectKind::multiStateValue, 4)}),
        {}, ignored);
    return fresh;
  }();
  return *made;
}

void expectDecodable(const RequestHandler::Events& events) {
  for (const auto& event : events) {
    const auto* frame = event.as<EngineFrame>();
    if (!frame || !frame->outgoing) continue;
    const auto bvll = bacnet::BVLL::decode(frame->bytes);
    bacnet::APDU::decode(bacnet::NPDU::decode(bvll.payload).apdu);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bacnet::IPEndpoint sender{0x7F000001, 47808};
  const auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(480'000);
  RequestHandler::Events events;
  // A DeviceCommunicationControl found earlier must not leave every later input unheard.
  handler().device().enableCommunication();
  try {
    handler().receive({data, size}, sender, now, events);
    expectDecodable(events);
  } catch (...) {
    std::abort();
  }
  return 0;
}
