#pragma once

// A paced load on the running application: one thread sends ReadProperty requests to a loopback port
// at a fixed rate and another counts the answers, while a probe timer on the Qt main thread records how
// late the event loop runs it. For the benchmarks of the model and of the window, which must stay
// responsive while a client floods the device.

#include <poll.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "tests/support/BACnetPeer.hpp"

namespace bench {

using Clock = std::chrono::steady_clock;

// Sends `rate` requests a second to `port` until stopped, and counts what comes back.
class PacedLoad {
 public:
  PacedLoad(std::uint16_t port, double rate, bacnet::ObjectID object)
      : port_(port), rate_(rate), object_(object) {}
  ~PacedLoad() { stop(); }

  void start() {
    sender_ = std::thread([this] { send(); });
    receiver_ = std::thread([this] { receive(); });
  }
  void stop() {
    running_ = false;
    if (sender_.joinable()) sender_.join();
    if (receiver_.joinable()) receiver_.join();
  }
  std::uint64_t sent() const { return sent_; }
  std::uint64_t answered() const { return answered_; }

 private:
  void send() {
    std::vector<bacnet::Bytes> requests;
    for (int id = 0; id < 256; ++id) {
      requests.push_back(bacnet::test::readPropertyRequest(static_cast<std::uint8_t>(id), object_,
                                                           bacnet::PropertyID::presentValue));
    }
    const auto interval = std::chrono::duration<double>(1.0 / rate_);
    const auto started = Clock::now();
    while (running_) {
      const auto due =
          started + std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(sent_));
      if (Clock::now() < due) {
        std::this_thread::sleep_until(std::min(due, Clock::now() + std::chrono::milliseconds(1)));
        continue;
      }
      socket_.send(requests[sent_ % requests.size()], port_);
      ++sent_;
    }
  }

  void receive() {
    std::uint8_t buffer[2048];
    while (running_) {
      pollfd readable{socket_.descriptor(), POLLIN, 0};
      if (::poll(&readable, 1, 50) != 1) continue;
      while (::recv(socket_.descriptor(), buffer, sizeof buffer, MSG_DONTWAIT) > 0) ++answered_;
    }
  }

  bacnet::test::UDPPeer socket_;
  std::uint16_t port_;
  double rate_;
  bacnet::ObjectID object_;
  std::atomic<bool> running_ = true;
  std::atomic<std::uint64_t> sent_ = 0;
  std::atomic<std::uint64_t> answered_ = 0;
  std::thread sender_;
  std::thread receiver_;
};

// How late a 10 ms timer on the main thread fires, in milliseconds.
class LatenessProbe {
 public:
  LatenessProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      lateness_.push_back(std::chrono::duration<double, std::milli>(now - expected_).count());
      expected_ = now + interval;
    });
  }
  void start() {
    expected_ = Clock::now() + interval;
    timer_.start();
  }
  void stop() { timer_.stop(); }

  // The given fraction (0.5, 0.99, 1) of the recorded lateness.
  double percentile(double fraction) {
    if (lateness_.empty()) return 0;
    std::sort(lateness_.begin(), lateness_.end());
    const auto index = std::min(lateness_.size() - 1,
                                static_cast<std::size_t>(fraction * static_cast<double>(lateness_.size())));
    return std::max(0.0, lateness_[index]);
  }

  static constexpr std::chrono::milliseconds interval{10};

 private:
  QTimer timer_;
  Clock::time_point expected_;
  std::vector<double> lateness_;
};

// How long a paced load runs: 10 s, or KORVANE_LOAD_SECONDS (at least 1).
inline double loadSeconds() {
  const char* text = std::getenv("KORVANE_LOAD_SECONDS");
  return text != nullptr ? std::max(1.0, std::atof(text)) : 10.0;
}

// Runs the Qt event loop for `milliseconds`, calling `each` between its turns.
inline void spin(int milliseconds, const std::function<void()>& each = {}) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (each) each();
  }
}

// The process's peak resident memory in MiB.
inline double peakMemoryMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bench
