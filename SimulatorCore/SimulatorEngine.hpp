#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "BACnetCore/ServiceRecords.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/ObjectState.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace simulator {

// The BACnet/IP server: owns the UDP link and the simulated device and keeps both on one
// private serial queue (one thread running an Asio io_context). It answers Who-Is and the
// confirmed requests, sends due COV notifications and reports every frame it handled or
// sent and every change of state to the application through the caller's executor.
//
// Owned through std::shared_ptr (create()); every closure it hands to another thread or
// to the executor holds it weakly. start() and stop() run synchronously on the queue; every
// other operation is posted and returns at once. All arguments are copied.
class SimulatorEngine : public std::enable_shared_from_this<SimulatorEngine> {
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  using Date = std::chrono::system_clock::time_point;
  using Mode = bacnet::DeviceCommunicationControl::Mode;
  // Runs the closures it is given one after the other, in the order given. The engine
  // hands over all events of one piece of its work (a request with its flush, a posted
  // operation, a tick) in one closure, in the order they were emitted.
  using Executor = std::function<void(std::function<void()>)>;
  // The current date, asked on the engine's queue for every date the engine uses.
  using Clock = std::function<Date()>;

  // One datagram received or sent, BVLL header included.
  struct Frame {
    bool outgoing = false;
    bacnet::IPEndpoint endpoint;  // the sender of a received datagram, the destination of a sent one
    bacnet::Bytes bytes;
    Date date;

    friend bool operator==(const Frame&, const Frame&) = default;
  };

  struct Event {
    struct State {
      bacnet::ObjectID object;
      ObjectState state;
      friend bool operator==(const State&, const State&) = default;
    };
    struct Written {
      bacnet::WriteRequest request;
      bacnet::IPEndpoint from;
      friend bool operator==(const Written&, const Written&) = default;
    };
    struct Subscriptions {
      std::size_t count = 0;
      friend bool operator==(const Subscriptions&, const Subscriptions&) = default;
    };
    struct Communication {
      Mode mode = Mode::enable;
      friend bool operator==(const Communication&, const Communication&) = default;
    };
    struct Restarted {
      bacnet::ReinitializeDevice::State state = bacnet::ReinitializeDevice::State::coldstart;
      bacnet::IPEndpoint from;
      friend bool operator==(const Restarted&, const Restarted&) = default;
    };

    using Variant = std::variant<Frame, State, Written, Subscriptions, Communication, Restarted>;

    Variant value;

    template <typename Case>
    requires std::is_constructible_v<Variant, Case&&> &&
        (!std::is_same_v<std::remove_cvref_t<Case>, Event>)Event(Case&& c)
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

    friend bool operator==(const Event&, const Event&) = default;
  };

  using EventHandler = std::function<void(const Event&)>;

  // A stopped engine with a placeholder device (instance 1234, named "Korvane", no objects).
  static std::shared_ptr<SimulatorEngine> create(Executor callbackExecutor);
  // The same with another clock than the system's, for tests that let time pass.
  static std::shared_ptr<SimulatorEngine> create(Executor callbackExecutor, Clock clock);

  SimulatorEngine(Passkey, Executor callbackExecutor, Clock clock = {});
  ~SimulatorEngine();
  SimulatorEngine(const SimulatorEngine&) = delete;
  SimulatorEngine& operator=(const SimulatorEngine&) = delete;

  // Called through the executor; events that arrive while no handler is set are dropped.
  void setOnEvent(EventHandler handler);

  // Shuts down what runs, opens the link on 127.0.0.1 (loopback only) or on every
  // interface, builds a fresh device and reports every object's state. Returns the bound
  // port; throws bacnet::UDPLinkError when the socket cannot be opened, leaving the engine
  // stopped with its previous device.
  std::uint16_t start(std::uint16_t port, bool loopbackOnly, DeviceConfiguration configuration,
                      std::vector<SimulatedObject> objects, std::string version);
  // Closes the link and the timer; the device and what was reported stay.
  void stop();

  void update(DeviceConfiguration configuration, std::vector<SimulatedObject> objects);
  // Sets each object's own value; with `fromSimulation`, objects out of service keep theirs.
  void apply(std::map<bacnet::ObjectID, double> values, bool fromSimulation);
  void setOutOfService(bool outOfService, bacnet::ObjectID object);
  void resetCommunication();
  void clearPriorities(bacnet::ObjectID object);

 private:
  struct Core;

  template <typename Work>
  void post(Work work);
  template <typename Work>
  auto runSynchronously(Work work);

  std::shared_ptr<Core> core_;
};

// One line per event, e.g. "frame in 127.0.0.1:50000 81 0A ...", "state analog-value 1 42 @8",
// "communication disable". Passwords in frames are masked.
std::ostream& operator<<(std::ostream& out, const SimulatorEngine::Event& event);
std::ostream& operator<<(std::ostream& out, const SimulatorEngine::Frame& frame);

}  // namespace simulator
