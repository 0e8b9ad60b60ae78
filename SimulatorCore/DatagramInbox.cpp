/*
 * Passes datagrams from the receive thread to the queue through two batches. handOver() fills
 * incoming_ under the lock. takeArrived() swaps it into taken_ once every taken datagram is
 * handled, and next() yields spans into taken_'s buffer. drainPosted_ makes sure only one drain is
 * posted at a time.
 */
#include "SimulatorCore/DatagramInbox.hpp"

#include <utility>

namespace simulator {

bool DatagramInbox::handOver(std::span<const bacnet::UDPLink::Received> batch,
                             std::int64_t generation) noexcept {
  std::lock_guard guard(lock_);
  try {
    for (const auto& received : batch) {
      if (incoming_.entries.size() >= maxBacklog) break;
      incoming_.entries.push_back(
          {incoming_.octets.size(), received.datagram.size(), received.sender, generation});
      incoming_.octets.insert(incoming_.octets.end(), received.datagram.begin(), received.datagram.end());
    }
  } catch (...) {
    // No room: the rest is dropped as a full socket buffer would drop it, and so is an
    // entry whose octets did not fit.
    if (!incoming_.entries.empty() &&
        incoming_.entries.back().offset + incoming_.entries.back().length > incoming_.octets.size()) {
      incoming_.entries.pop_back();
    }
  }
  // Only the first hand-over with entries while no drain is posted returns true. The exchange
  // keeps later ones false until drainAgain() or drainNotPosted() lowers the flag.
  return !incoming_.entries.empty() && !std::exchange(drainPosted_, true);
}

void DatagramInbox::takeArrived() {
  // The spans already returned point into taken_, so nothing new is taken until all of them are
  // handled.
  if (position_ < taken_.entries.size()) return;
  taken_.octets.clear();
  taken_.entries.clear();
  position_ = 0;
  std::lock_guard guard(lock_);
  // The swap hands incoming_ the cleared but already grown buffers, so later hand-overs reuse
  // their capacity.
  std::swap(taken_, incoming_);
}

std::optional<DatagramInbox::Datagram> DatagramInbox::next() {
  if (position_ == taken_.entries.size()) return std::nullopt;
  const auto& entry = taken_.entries[position_++];
  return Datagram{std::span<const std::uint8_t>(taken_.octets).subspan(entry.offset, entry.length),
                  entry.sender, entry.generation};
}

bool DatagramInbox::drainAgain() {
  if (position_ < taken_.entries.size()) return true;
  std::lock_guard guard(lock_);
  return drainPosted_ = !incoming_.entries.empty();
}

void DatagramInbox::drainNotPosted() {
  std::lock_guard guard(lock_);
  drainPosted_ = false;
}

}  // namespace simulator
