#pragma once

#include <chrono>

#include "BACnetCore/Bytes.hpp"
#include "Korvane/Model/DeviceRun.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"

namespace korvane::testing {

// A frame as the engine reports it, from or to a loopback client.
inline simulator::SimulatorEngine::Frame frame(bool outgoing, bacnet::Bytes bytes) {
  return simulator::SimulatorEngine::Frame{.outgoing = outgoing,
                                           .endpoint = {0x7F000001, 50000},
                                           .bytes = std::move(bytes),
                                           .date = std::chrono::system_clock::now()};
}

// One event, handed to the run as the inbox hands over a slice.
inline void deliver(DeviceRun& run, const simulator::SimulatorEngine::Event& event) {
  run.takeEvents({.events = {event}});
}

// A confirmed ReadProperty of analog-value 1's present-value, and two answers to it.
inline const bacnet::Bytes readRequest{0x81, 0x0A, 0x00, 0x11, 0x01, 0x04, 0x00, 0x05, 0x01,
                                       0x0C, 0x0C, 0x00, 0x80, 0x00, 0x01, 0x19, 0x55};
inline const bacnet::Bytes errorReply{0x81, 0x0A, 0x00, 0x0D, 0x01, 0x00, 0x50,
                                      0x01, 0x0C, 0x91, 0x01, 0x91, 0x1F};
inline const bacnet::Bytes unconfirmedCOV{0x81, 0x0A, 0x00, 0x0C, 0x01, 0x00,
                                          0x10, 0x02, 0x09, 0x01, 0x1C, 0x02};

}  // namespace korvane::testing
