#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/IPEndpoint.hpp"

namespace simulator {

// Datagrams read from the socket and not handled yet, held per sender address and handed
// out in turn: one datagram of each sender per round, each sender's in the order they came.
// A flooder using many ports of one address is one sender.
//
// Nothing is dropped while the bound has room, so a client's whole burst waits its turn, also
// when several clients share one address (behind a router, or all on this computer). Once the
// bound is reached, the sender holding the most loses its newest datagram: a peer sending
// faster than the device answers loses only its own requests, as a full socket buffer would
// have lost them, and a sender holding less always gets in.
//
// An allocation that fails leaves everything as it was (push throws, nothing else does).
class SenderQueues {
 public:
  struct Datagram {
    bacnet::Bytes octets;
    bacnet::IPEndpoint sender;
  };

  // `bound` is what all senders together may have waiting; at least 1.
  explicit SenderQueues(std::size_t bound);
  SenderQueues(const SenderQueues&) = delete;
  SenderQueues& operator=(const SenderQueues&) = delete;

  // Keeps a copy of `octets`; false when it was itself the datagram dropped.
  bool push(std::span<const std::uint8_t> octets, const bacnet::IPEndpoint& sender);
  // The next datagram in turn, none when nothing waits.
  std::optional<Datagram> pop() noexcept;

  bool empty() const { return held_ == 0; }
  std::size_t size() const { return held_; }
  // The datagrams dropped for want of room since the queues were made; clear() keeps it.
  std::uint64_t dropped() const { return dropped_; }
  void clear() noexcept;

 private:
  // One address's datagrams, linked into the round of turns and into the list of the senders
  // holding as many as it does. The links make every step after the allocations one that
  // cannot fail, and finding the sender holding the most one step, however many send.
  struct Sender {
    explicit Sender(std::uint32_t address) : address(address) {}
    const std::uint32_t address;
    std::deque<Datagram> datagrams;
    Sender* nextInTurn = nullptr;
    Sender* previousOfLength = nullptr;
    Sender* nextOfLength = nullptr;
  };

  void enterTurns(Sender& sender) noexcept;
  // Moves `sender` from the list of those holding `from` datagrams to its new length's.
  void lengthChanged(Sender& sender, std::size_t from) noexcept;
  void dropNewestOfLongest() noexcept;

  const std::size_t bound_;
  std::size_t held_ = 0;
  std::uint64_t dropped_ = 0;
  // Elements of an unordered_map keep their address for as long as they are in it.
  std::unordered_map<std::uint32_t, Sender> senders_;
  // The round of turns, the next in turn first; each sender with datagrams appears once.
  Sender* firstInTurn_ = nullptr;
  Sender* lastInTurn_ = nullptr;
  // ofLength_[n]: the senders holding n datagrams; one slot more than the bound.
  std::vector<Sender*> ofLength_;
  std::size_t longest_ = 0;
};

}  // namespace simulator
