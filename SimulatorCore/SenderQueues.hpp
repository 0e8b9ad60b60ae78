#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <unordered_map>

#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/IPEndpoint.hpp"

namespace simulator {

// Datagrams read from the socket and not handled yet, held per sender address and handed
// out in turn: one datagram of each sender per round, each sender's in the order they came.
// One peer sending faster than the device answers then fills only its own queue and loses
// its own newest datagrams, as a full socket buffer would have lost them, while the other
// senders wait at most one round. A flooder using many ports of one address is one sender.
class SenderQueues {
 public:
  struct Datagram {
    bacnet::Bytes octets;
    bacnet::IPEndpoint sender;
  };

  // `perSender` bounds what one address may have waiting, `total` what all of them may.
  SenderQueues(std::size_t perSender, std::size_t total);

  // Keeps a copy of `octets`; false when it was dropped for want of room.
  bool push(std::span<const std::uint8_t> octets, const bacnet::IPEndpoint& sender);
  // The next datagram in turn, none when nothing waits.
  std::optional<Datagram> pop();

  bool empty() const { return held_ == 0; }
  std::size_t size() const { return held_; }
  void clear();

 private:
  const std::size_t perSender_;
  const std::size_t total_;
  std::size_t held_ = 0;
  std::unordered_map<std::uint32_t, std::deque<Datagram>> queues_;
  // The addresses with datagrams waiting, the next in turn first; each appears once.
  std::deque<std::uint32_t> turns_;
};

}  // namespace simulator
