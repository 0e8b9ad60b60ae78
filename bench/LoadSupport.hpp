#pragma once

// What the load benchmarks share: a driver that keeps N requests in flight over loopback
// and measures throughput and latency, a one-thread UDP echo responder as the baseline of
// the socket round trip, a stand-in for the application's main thread, and the CPU time
// that one thread of this process has used.

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SimulatorCore/SimulatorEngine.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace bench {

using bacnet::Bytes;
using bacnet::test::UDPPeer;
using Clock = std::chrono::steady_clock;

struct Figures {
  double rps = 0;
  double p50us = 0;
  double p99us = 0;
};

// The invoke id of a request or of the answer to it, read at fixed offsets: BVLL (4),
// NPDU without addresses (2), then the APDU.
inline std::uint8_t invokeID(std::span<const std::uint8_t> datagram) {
  const std::size_t apdu = 6;
  if (datagram.size() < apdu + 3) throw std::runtime_error("short answer");
  return (datagram[apdu] >> 4) == 0 ? datagram[apdu + 2] : datagram[apdu + 1];
}

// Keeps `inFlight` requests outstanding until `total` have been answered. `request(i, id)`
// gives the i-th request with invoke id `id`.
template <typename Request>
Figures drive(std::uint16_t port, std::size_t inFlight, std::size_t total, Request request,
              std::chrono::milliseconds patience = std::chrono::seconds(2)) {
  const UDPPeer client;
  std::vector<Clock::time_point> sentAt(256);
  std::vector<double> latencies;
  latencies.reserve(total);
  std::size_t sent = 0;
  const auto sendNext = [&] {
    const auto id = static_cast<std::uint8_t>(sent % inFlight);
    sentAt[id] = Clock::now();
    client.send(request(sent, id), port);
    ++sent;
  };
  const auto start = Clock::now();
  while (sent < std::min(inFlight, total)) sendNext();
  while (latencies.size() < total) {
    const auto answer = client.receive(patience);
    if (!answer) throw std::runtime_error("an answer was lost");
    const auto now = Clock::now();
    latencies.push_back(
        std::chrono::duration<double, std::micro>(now - sentAt[invokeID(answer->bytes)]).count());
    if (sent < total) sendNext();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(latencies.begin(), latencies.end());
  return {static_cast<double>(total) / seconds, latencies[total / 2], latencies[total * 99 / 100]};
}

// Sends every datagram straight back to its sender.
class EchoResponder {
 public:
  EchoResponder() : thread_([this] { run(); }) {}
  ~EchoResponder() {
    stop_ = true;
    thread_.join();
  }
  std::uint16_t port() const { return socket_.port(); }

 private:
  void run() {
    Bytes buffer(2048);
    while (!stop_) {
      pollfd readable{socket_.descriptor(), POLLIN, 0};
      if (::poll(&readable, 1, 50) != 1) continue;
      sockaddr_in sender{};
      socklen_t length = sizeof sender;
      const auto n = ::recvfrom(socket_.descriptor(), buffer.data(), buffer.size(), 0,
                                reinterpret_cast<sockaddr*>(&sender), &length);
      if (n > 0)
        ::sendto(socket_.descriptor(), buffer.data(), static_cast<std::size_t>(n), 0,
                 reinterpret_cast<sockaddr*>(&sender), length);
    }
  }

  UDPPeer socket_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// The application's main thread as the engine sees it: every closure the executor gets is
// queued and run in order on one thread of its own, as Qt runs what is posted to it.
class MainThread {
 public:
  MainThread() : thread_([this] { run(); }) {}
  ~MainThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  simulator::SimulatorEngine::Executor executor() {
    return [this](std::function<void()> work) {
      {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
      }
      wake_.notify_one();
    };
  }

  // Waits until the closures posted so far have run.
  void drain() {
    std::promise<void> done;
    executor()([&] { done.set_value(); });
    done.get_future().wait();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      auto work = std::move(queue_);
      lock.unlock();
      for (auto& item : work) item();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  std::thread thread_;
};

// The id of the newest thread of this process named `name`; -1 when there is none.
inline long threadNamed(const std::string& name) {
  long newest = -1;
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return -1;
  while (const dirent* entry = ::readdir(tasks)) {
    const std::string tid = entry->d_name;
    if (tid == "." || tid == "..") continue;
    std::ifstream comm("/proc/self/task/" + tid + "/comm");
    std::string threadName;
    std::getline(comm, threadName);
    if (threadName == name) newest = std::max(newest, std::stol(tid));
  }
  ::closedir(tasks);
  return newest;
}

// Nanoseconds that the newest thread named `name` has run; -1 when there is none.
inline std::int64_t threadRunTime(const std::string& name) {
  const long tid = threadNamed(name);
  std::ifstream schedstat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  std::int64_t ns = -1;
  schedstat >> ns;
  return ns;
}

// How often the newest thread named `name` has been switched out (it waited or was
// preempted); -1 when there is none.
inline std::int64_t threadWakeUps(const std::string& name) {
  const long tid = threadNamed(name);
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  std::int64_t total = -1;
  while (std::getline(status, line)) {
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      if (line.rfind(key, 0) == 0)
        total = std::max<std::int64_t>(total, 0) + std::stoll(line.substr(std::string(key).size()));
    }
  }
  return total;
}

}  // namespace bench
