// engine-host PROJECT.json PORT
//
// Test fixture for the interoperability tests: runs the simulator engine headless on
// 127.0.0.1:PORT (0 picks a free port) with the device and objects of a project file.
// The first line of output is "listening <port>"; then every event of the engine follows
// as one line of JSON. It stops at once on SIGTERM or SIGINT, or when its standard input
// closes, whatever its standard output does.
//
// One thread waits for everything: input, signals, the engine's events and room on standard
// output. Output is written only when the system says there is room, at most PIPE_BUF octets
// at a time, so a reader that stops reading never blocks the program; what it holds for
// such a reader is bounded, and event lines beyond the bound are dropped (counted on
// standard error at the end).

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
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
#include "BACnetCore/PasswordMask.hpp"
#include "BACnetCore/TextUtils.hpp"
#include "BACnetIP/UDPLink.hpp"
#include "SimulatorCore/JSONReading.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"

namespace {

using nlohmann::json;
using simulator::SimulatorEngine;
using Event = SimulatorEngine::Event;

// Lines waiting for standard output, and what was dropped for want of room.
class Output {
 public:
  // The octets held for a reader at most; lines beyond are dropped.
  static constexpr std::size_t bound = 16 << 20;

  void line(std::string text) {
    if (held() + text.size() + 1 > bound) {
      ++dropped_;
      return;
    }
    buffer_.append(text);
    buffer_.push_back('\n');
  }

  bool pending() const { return held() > 0; }
  std::size_t dropped() const { return dropped_; }

  // Writes what one write can take without waiting, once poll has said there is room: at
  // most PIPE_BUF octets, which a pipe or socket with room takes whole. False when the
  // reader has gone.
  bool writeSome(int descriptor) {
    const std::size_t size = std::min<std::size_t>(held(), PIPE_BUF);
    const auto written = ::write(descriptor, buffer_.data() + start_, size);
    if (written < 0) return errno == EINTR || errno == EAGAIN;
    start_ += static_cast<std::size_t>(written);
    if (start_ == buffer_.size()) {
      buffer_.clear();
      start_ = 0;
    } else if (start_ > (1 << 20) && start_ > buffer_.size() / 2) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
    return true;
  }

 private:
  std::size_t held() const { return buffer_.size() - start_; }

  std::string buffer_;
  std::size_t start_ = 0;
  std::size_t dropped_ = 0;
};

// The program's main queue: the engine's events run here, on the main thread, between
// waits for input, signals and room on standard output.
class MainQueue {
 public:
  // Closures (each a batch of events) held at most; more are dropped, like the lines they
  // would have written.
  static constexpr std::size_t bound = 4096;

  MainQueue() : wake_(::eventfd(0, EFD_CLOEXEC)) {}
  ~MainQueue() { ::close(wake_); }

  SimulatorEngine::Executor executor() {
    return [this](std::function<void()> work) {
      {
        std::lock_guard lock(mutex_);
        if (pending_.size() >= bound) {
          ++dropped_;
          return;
        }
        pending_.push_back(std::move(work));
        if (pending_.size() > 1) return;  // the main thread has been woken already
      }
      const std::uint64_t one = 1;
      [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    };
  }

  // Runs queued work and writes output until standard input closes or `signals` (a
  // signalfd) fires.
  void run(int signals, Output& output) {
    bool outputOpen = true;
    for (;;) {
      const bool writing = outputOpen && output.pending();
      pollfd watched[] = {{STDIN_FILENO, POLLIN, 0},
                          {signals, POLLIN, 0},
                          {wake_, POLLIN, 0},
                          {writing ? STDOUT_FILENO : -1, POLLOUT, 0}};
      if (::poll(watched, 4, -1) < 0) continue;  // interrupted
      if (watched[1].revents) return;
      if (watched[0].revents) {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
      }
      if (watched[2].revents) {
        std::uint64_t count;
        [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
        drain();
      }
      if (watched[3].revents & (POLLERR | POLLHUP | POLLNVAL)) {
        outputOpen = false;
      } else if (watched[3].revents & POLLOUT) {
        outputOpen = output.writeSome(STDOUT_FILENO);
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

  std::size_t dropped() {
    std::lock_guard lock(mutex_);
    return dropped_;
  }

 private:
  int wake_;
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;  // guarded by mutex_
  std::size_t dropped_ = 0;                    // guarded by mutex_
};

// Writes what standard output takes, for as long as the reader takes more within
// `patience` each time (and at most `limit` in all); a reader that does not read delays the
// end by one patience only.
void flushOutput(Output& output, std::chrono::milliseconds patience, std::chrono::milliseconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (output.pending() && std::chrono::steady_clock::now() < giveUp) {
    pollfd writable{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&writable, 1, static_cast<int>(patience.count())) != 1) return;
    if ((writable.revents & POLLOUT) == 0 || !output.writeSome(STDOUT_FILENO)) return;
  }
}

json endpoint(const bacnet::IPEndpoint& endpoint) {
  return {{"address", endpoint.dottedAddress()}, {"port", endpoint.port}};
}

template <typename T>
std::string text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// A frame's line, the most frequent one, written directly: the same text as describe()
// gives through a JSON value (keys in their sorted order), at a fraction of the cost.
void describeFrame(const SimulatorEngine::Frame& frame, std::string& line) {
  // Passwords are masked; the frame keeps its length and still decodes.
  const bacnet::Bytes bytes = bacnet::maskPasswords(frame.bytes);
  line.reserve(96 + 2 * bytes.size());
  line += R"({"bytes":")";
  for (const std::uint8_t octet : bytes) {
    line.push_back(bacnet::hexDigits[octet >> 4]);
    line.push_back(bacnet::hexDigits[octet & 0x0F]);
  }
  line += R"(","endpoint":{"address":")";
  line += frame.endpoint.dottedAddress();
  line += R"(","port":)";
  line += std::to_string(frame.endpoint.port);
  line += frame.outgoing ? R"(},"event":"frame","outgoing":true})" : R"(},"event":"frame","outgoing":false})";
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
  if (const auto* dropped = event.as<Event::Dropped>()) {
    return {{"event", "dropped"}, {"datagrams", dropped->datagrams}};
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
  Output output;
  auto engine = SimulatorEngine::create(queue.executor());
  engine->setOnEvent([&output](const Event& event) {
    std::string line;
    if (const auto* frame = event.as<SimulatorEngine::Frame>()) {
      describeFrame(*frame, line);
    } else {
      line = describe(event).dump();
    }
    output.line(std::move(line));
  });
  try {
    port = engine->start(port, SimulatorEngine::Interfaces::loopbackOnly, std::move(project.device),
                         std::move(project.objects), "1.0");
  } catch (const bacnet::UDPLinkError& error) {
    std::cerr << "engine-host: " << error.description() << '\n';
    return 69;
  }
  output.line("listening " + std::to_string(port));
  queue.run(signals, output);
  engine->stop();
  queue.drain();
  engine.reset();
  ::close(signals);
  // The last events go out when the reader takes them; a reader that does not read only
  // delays the end by this much.
  flushOutput(output, std::chrono::milliseconds(100), std::chrono::seconds(5));
  if (const std::size_t dropped = output.dropped() + queue.dropped(); dropped > 0) {
    std::cerr << "engine-host: " << dropped
              << " event lines or batches dropped: standard output was not read\n";
  }
  return 0;
}
