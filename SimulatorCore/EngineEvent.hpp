#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <type_traits>
#include <variant>

#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "BACnetCore/ServiceRecords.hpp"
#include "SimulatorCore/ObjectState.hpp"

namespace simulator {

// One datagram received or sent, BVLL header included.
struct EngineFrame {
  bool outgoing = false;
  bacnet::IPEndpoint endpoint;  // the sender of a received datagram, the destination of a sent one
  bacnet::Bytes bytes;
  std::chrono::system_clock::time_point date;

  friend bool operator==(const EngineFrame&, const EngineFrame&) = default;
};

// What the engine reports to the application: a frame it handled or sent, a change, or the
// datagrams it dropped. What a client did to the device (a write, a change of communication, a
// restart) carries the date of the engine's work that did it, the date its request's frames carry,
// so the application can place it among the frames in the order it happened.
struct EngineEvent {
  using Mode = bacnet::DeviceCommunicationControl::Mode;
  using Date = std::chrono::system_clock::time_point;

  struct State {
    bacnet::ObjectID object;
    ObjectState state;
    friend bool operator==(const State&, const State&) = default;
  };
  struct Written {
    bacnet::WriteRequest request;
    bacnet::IPEndpoint from;
    Date date{};
    friend bool operator==(const Written&, const Written&) = default;
  };
  struct Subscriptions {
    std::size_t count = 0;
    friend bool operator==(const Subscriptions&, const Subscriptions&) = default;
  };
  struct Communication {
    Mode mode = Mode::enable;
    Date date{};
    friend bool operator==(const Communication&, const Communication&) = default;
  };
  struct Restarted {
    bacnet::ReinitializeDevice::State state = bacnet::ReinitializeDevice::State::coldstart;
    bacnet::IPEndpoint from;
    Date date{};
    friend bool operator==(const Restarted&, const Restarted&) = default;
  };

  // Datagrams that arrived faster than the device could take them, dropped unhandled since the
  // last such event; they have no frame event.
  struct Dropped {
    std::uint64_t datagrams = 0;
    friend bool operator==(const Dropped&, const Dropped&) = default;
  };

  using Variant = std::variant<EngineFrame, State, Written, Subscriptions, Communication, Restarted, Dropped>;

  Variant value;

  template <typename Case>
  requires std::is_constructible_v<Variant, Case&&> &&
      (!std::is_same_v<std::remove_cvref_t<Case>, EngineEvent>)EngineEvent(Case&& c)
      : value(std::forward<Case>(c)) {}

  template <typename Case>
  bool is() const {
    return std::holds_alternative<Case>(value);
  }
  template <typename Case>
  const Case* as() const& {
    return std::get_if<Case>(&value);
  }
  template <typename Case>
  const Case* as() const&& = delete;

  friend bool operator==(const EngineEvent&, const EngineEvent&) = default;
};

// One line per event, e.g. "frame in 127.0.0.1:50000 81 0A ...", "state analog-value 1 42 @8",
// "communication disable", "dropped 12". Passwords in frames are masked.
std::ostream& operator<<(std::ostream& out, const EngineEvent& event);
std::ostream& operator<<(std::ostream& out, const EngineFrame& frame);

}  // namespace simulator
