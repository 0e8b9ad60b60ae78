#pragma once

// A datagram reader on a loopback socket of its own, its queue run on the test's thread, with a
// receiver that writes down what it was given, in order.

#include <gtest/gtest.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BACnetIP/UDPLink.hpp"
#include "SimulatorCore/DatagramReader.hpp"
#include "SimulatorCore/tests/EngineTestSupport.hpp"

namespace simulator::test {

// The sender of the datagrams whose text begins with `name`: 'a' is 127.0.0.2, 'b' 127.0.0.3...
inline std::uint32_t senderAddress(char name) {
  return 0x7F000002 + static_cast<std::uint32_t>(name - 'a');
}

class DatagramReaderTest : public ::testing::Test, public DatagramReader::Receiver {
 protected:
  static std::shared_ptr<bacnet::UDPLink> openLink() {
    return bacnet::UDPLink::openForOwnerReads(0, bacnet::IPEndpoint::loopbackAddress);
  }

  // A reader on `link` that waits for the socket.
  void open(std::size_t bound = DatagramReader::waitingInAll) {
    reader.emplace(context, memory, *this, bound);
    reader->open(*link);
    reader->resume();
  }

  // "<name><number>": what the sender `name` sends as its datagram `number`.
  static std::string datagramText(char name, int number) {
    std::string text(1, name);
    text += std::to_string(number);
    return text;
  }

  // Sends "<name><first>", "<name><first + 1>"... to the link, from the sender `name` stands for.
  void send(char name, int first, int count) {
    const LoopbackSender sender(senderAddress(name));
    for (int i = first; i < first + count; ++i) {
      const std::string text = datagramText(name, i);
      sender.send({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, link->port());
    }
  }

  // Runs the queue until `entries` things happened (or until `done`), then whatever is ready
  // besides, so that nothing that follows at once goes unseen; false when that never comes.
  bool runUntil(std::size_t entries) {
    return runUntil([&] { return happened.size() >= entries; });
  }
  bool runUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      context.run_one_for(std::chrono::milliseconds(10));
    }
    context.poll();
    return true;
  }

  void receive(std::span<const std::uint8_t> datagram, const bacnet::IPEndpoint& sender) override {
    const std::string text(datagram.begin(), datagram.end());
    EXPECT_EQ(sender.address, senderAddress(text.at(0))) << text;
    happened.push_back(text);
    if (onReceive) std::exchange(onReceive, {})();
  }
  void dropped(std::uint64_t datagrams) override {
    happened.push_back("dropped " + std::to_string(datagrams));
  }
  void readingEnded() noexcept override { happened.push_back("task ended"); }
  void readingGoesOn() noexcept override { happened.push_back("goes on"); }

  // Declared before the context, whose end frees the handlers that live there.
  HandlerMemory memory;
  asio::io_context context{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  std::shared_ptr<bacnet::UDPLink> link = openLink();
  std::optional<DatagramReader> reader;
  // "a1" for a datagram handed on, "dropped 3" for a report, and the ends of the tasks.
  std::vector<std::string> happened;
  // Runs once, at the next datagram handed on.
  std::function<void()> onReceive;
};

}  // namespace simulator::test
