#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetIP/UDPLink.hpp"

namespace simulator {

// Datagrams on their way from the receive thread to the engine's queue. The receive thread
// adds what one read brought; the queue takes them all at once and handles them one by
// one. The octets of all of them sit in one buffer, so that handing one over allocates
// nothing once the buffers have grown, and the queue is woken once for everything that
// arrives while a drain is already on its way.
class DatagramInbox {
 public:
  // Datagrams handed over and not yet taken. Beyond this the engine is flooded and new
  // datagrams are dropped, as a full socket buffer would, so that a flood cannot grow the
  // inbox without bound.
  static constexpr std::size_t maxBacklog = 4096;

  struct Datagram {
    std::span<const std::uint8_t> octets;  // valid until the next call of takeArrived()
    bacnet::IPEndpoint sender;
    std::int64_t generation = 0;  // the start the link that read it belongs to
  };

  // On the receive thread. True when the caller must post a drain: none is on its way.
  bool handOver(std::span<const bacnet::UDPLink::Received> batch, std::int64_t generation) noexcept;

  // On the queue, as a drain begins: once everything taken before has been handled, takes
  // what has arrived since. What arrives later waits for the next drain, behind the work
  // posted meanwhile.
  void takeArrived();
  // On the queue: the next datagram taken, none when all of them have been handled.
  std::optional<Datagram> next();
  // On the queue, after a drain: true when another drain must be posted. Otherwise the
  // next hand-over posts one.
  bool drainAgain();
  // Posting a drain failed: the next hand-over posts one instead.
  void drainNotPosted();

 private:
  struct Batch {
    struct Entry {
      std::size_t offset = 0;
      std::size_t length = 0;
      bacnet::IPEndpoint sender;
      std::int64_t generation = 0;
    };
    bacnet::Bytes octets;
    std::vector<Entry> entries;
  };

  std::mutex lock_;
  Batch incoming_;            // guarded by lock_: filled by the receive thread
  bool drainPosted_ = false;  // guarded by lock_: a drain will look at the inbox
  Batch taken_;               // the queue's: handled from position_ on
  std::size_t position_ = 0;
};

}  // namespace simulator
