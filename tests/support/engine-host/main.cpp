// engine-host PROJECT.json PORT
//
// Test fixture for the interoperability tests: runs the simulator engine headless on
// 127.0.0.1:PORT (0 picks a free port) with the device and objects of a project file.
// The first line of output is "listening <port>"; then every event of the engine follows
// as one line of JSON, flushed at once. It stops cleanly on SIGTERM or SIGINT, or when its
// standard input closes.

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/TextUtils.hpp"
#include "BACnetIP/UDPLink.hpp"
#include "SimulatorCore/JSONReading.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"

namespace {

using nlohmann::json;
using simulator::SimulatorEngine;
using Event = SimulatorEngine::Event;

// The program's main queue: the engine's events run here, on the main thread, between
// waits for input and signals.
class MainQueue {
 public:
  MainQueue() : wake_(::eventfd(0, EFD_CLOEXEC)) {}
  ~MainQueue() { ::close(wake_); }

  SimulatorEngine::Executor executor() {
    return [this](std::function<void()> work) {
      {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
      }
      const std::uint64_t one = 1;
      [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    };
  }

  // Runs queued work until standard input closes or `signals` (a signalfd) fires.
  void run(int signals) {
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      if (::poll(watched, 3, -1) < 0) continue;  // interrupted
      if (watched[2].revents) {
        std::uint64_t count;
        [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
        drain();
      }
      if (watched[1].revents) return;
      if (watched[0].revents) {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
      }
    }
  }

  void drain() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(mutex_);
      work.swap(pending_);
    }
    for (auto& item : work) item();
  }

 private:
  int wake_;
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
};

json endpoint(const bacnet::IPEndpoint& endpoint) {
  return {{"address", endpoint.dottedAddress()}, {"port", endpoint.port}};
}

template <typename T>
std::string text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

json describe(const Event& event) {
  if (const auto* frame = event.as<SimulatorEngine::Frame>()) {
    // Passwords are masked; the frame keeps its length and still decodes.
    return {{"event", "frame"},
            {"outgoing", frame->outgoing},
            {"endpoint", endpoint(frame->endpoint)},
            {"bytes", bacnet::hexString(bacnet::maskPasswords(frame->bytes), "")}};
  }
  if (const auto* state = event.as<Event::State>()) {
    return {{"event", "state"},
            {"object", state->object},
            {"presentValue", state->state.presentValue},
            {"activePriority", state->state.activePriority ? json(*state->state.activePriority) : json()},
            {"outOfService", state->state.outOfService}};
  }
  if (const auto* written = event.as<Event::Written>()) {
    const auto& request = written->request;
    json values = json::array();
    for (const auto& value : request.values) values.push_back(text(value));
    return {{"event", "written"},
            {"object", request.object},
            {"property", request.reference.property},
            {"arrayIndex", request.reference.arrayIndex ? json(*request.reference.arrayIndex) : json()},
            {"values", values},
            {"priority", request.priority ? json(*request.priority) : json()},
            {"from", endpoint(written->from)}};
  }
  if (const auto* subscriptions = event.as<Event::Subscriptions>()) {
    return {{"event", "subscriptions"}, {"count", subscriptions->count}};
  }
  if (const auto* communication = event.as<Event::Communication>()) {
    return {{"event", "communication"},
            {"mode", bacnet::DeviceCommunicationControl::bacnetName(communication->mode)}};
  }
  const auto& restarted = *event.as<Event::Restarted>();
  return {{"event", "restarted"},
          {"state", bacnet::ReinitializeDevice::bacnetName(restarted.state)},
          {"from", endpoint(restarted.from)}};
}

struct Project {
  simulator::DeviceConfiguration device;
  std::vector<simulator::SimulatedObject> objects;
};

Project readProject(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(std::string("cannot read ") + path);
  std::ostringstream content;
  content << file.rdbuf();
  const json project = simulator::parseJSON(content.str());
  simulator::jsonread::object(project, "project");
  return {simulator::jsonread::required(project, "device").get<simulator::DeviceConfiguration>(),
          simulator::jsonread::required(project, "objects").get<std::vector<simulator::SimulatedObject>>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: engine-host PROJECT.json PORT\n";
    return 64;
  }
  std::uint16_t port = 0;
  const std::string_view portText = argv[2];
  if (std::from_chars(portText.begin(), portText.end(), port).ptr != portText.end()) {
    std::cerr << "engine-host: not a port: " << portText << '\n';
    return 64;
  }
  Project project;
  try {
    project = readProject(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "engine-host: " << argv[1] << ": " << error.what() << '\n';
    return 65;
  }

  // Blocked before the engine's threads exist, so that only the signalfd sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);

  MainQueue queue;
  auto engine = SimulatorEngine::create(queue.executor());
  engine->setOnEvent([](const Event& event) { std::cout << describe(event).dump() << std::endl; });
  try {
    port = engine->start(port, true, std::move(project.device), std::move(project.objects), "1.0");
  } catch (const bacnet::UDPLinkError& error) {
    std::cerr << "engine-host: " << error.description() << '\n';
    return 69;
  }
  std::cout << "listening " << port << std::endl;
  queue.run(signals);
  engine->stop();
  queue.drain();
  engine.reset();
  ::close(signals);
  return 0;
}
