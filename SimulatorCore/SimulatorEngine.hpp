#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/EngineEvent.hpp"
#include "SimulatorCore/ObjectState.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace simulator {

// The BACnet/IP server: owns the UDP link and the simulated device and keeps both on one
// private serial queue (one thread running an Asio io_context). It answers Who-Is and the
// confirmed requests, sends due COV notifications and reports every frame it handled or
// sent and every change of state to the application through the caller's executor.
//
// The requests themselves are the RequestHandler's; the engine is the shell around it: the
// socket (read by a DatagramReader), the queue and its thread, the timer and the delivery of
// events. Owned through std::shared_ptr (create()); every closure it hands to another thread
// or to the executor holds it weakly. start() and stop() run synchronously on the queue;
// every other operation is posted and returns at once. All arguments are copied.
// A piece of work that throws (one request, one posted operation, one tick) is lost alone:
// nothing of it is sent or reported, and the queue and the timer go on.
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

  using Frame = EngineFrame;
  using Event = EngineEvent;

  // Where the engine listens: on 127.0.0.1 only, or on every IPv4 interface.
  enum class Interfaces { loopbackOnly, all };
  using ValueSource = simulator::ValueSource;
  using ServiceState = simulator::ServiceState;

  // Each event is the handler's to keep (a handler taking `const Event&` fits as well).
  using EventHandler = std::function<void(Event&&)>;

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
  std::uint16_t start(std::uint16_t port, Interfaces interfaces, DeviceConfiguration configuration,
                      std::vector<SimulatedObject> objects, std::string version);
  // Closes the link and the timer; the device and what was reported stay.
  void stop();

  void update(DeviceConfiguration configuration, std::vector<SimulatedObject> objects);
  // Sets each object's own value; from a simulation, objects out of service keep theirs.
  void apply(std::map<bacnet::ObjectID, double> values, ValueSource source);
  void setOutOfService(ServiceState state, bacnet::ObjectID object);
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

}  // namespace simulator
