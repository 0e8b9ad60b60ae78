#include "SimulatorCore/SenderQueues.hpp"

#include <algorithm>

namespace simulator {

SenderQueues::SenderQueues(std::size_t bound)
    : bound_(std::max<std::size_t>(bound, 1)), ofLength_(bound_ + 1) {}

bool SenderQueues::push(std::span<const std::uint8_t> octets, const bacnet::IPEndpoint& sender) {
  const auto found = senders_.find(sender.address);
  const std::size_t holding = found == senders_.end() ? 0 : found->second.datagrams.size();
  const bool full = held_ >= bound_;
  // With this one its sender would hold the most (or as much as the one that does).
  if (full && holding + 1 >= longest_) {
    ++dropped_;
    return false;
  }
  // Every step that allocates comes first, each undone when a later one fails.
  Datagram datagram{bacnet::Bytes(octets.begin(), octets.end()), sender};
  if (found == senders_.end()) {
    const auto added = senders_.try_emplace(sender.address, sender.address).first;
    try {
      added->second.datagrams.push_back(std::move(datagram));
    } catch (...) {
      senders_.erase(added);
      throw;
    }
    enterTurns(added->second);
    lengthChanged(added->second, 0);
  } else {
    found->second.datagrams.push_back(std::move(datagram));
    lengthChanged(found->second, holding);
  }
  ++held_;
  if (full) dropNewestOfLongest();
  return true;
}

std::optional<SenderQueues::Datagram> SenderQueues::pop() noexcept {
  Sender* const next = firstInTurn_;
  if (next == nullptr) return std::nullopt;
  firstInTurn_ = next->nextInTurn;
  if (firstInTurn_ == nullptr) lastInTurn_ = nullptr;
  next->nextInTurn = nullptr;
  std::optional<Datagram> datagram(std::move(next->datagrams.front()));
  next->datagrams.pop_front();
  --held_;
  lengthChanged(*next, next->datagrams.size() + 1);
  if (next->datagrams.empty()) {
    senders_.erase(next->address);
  } else {
    enterTurns(*next);
  }
  return datagram;
}

void SenderQueues::clear() noexcept {
  senders_.clear();
  firstInTurn_ = lastInTurn_ = nullptr;
  std::fill(ofLength_.begin(), ofLength_.end(), nullptr);
  longest_ = 0;
  held_ = 0;
}

void SenderQueues::enterTurns(Sender& sender) noexcept {
  if (lastInTurn_ == nullptr) {
    firstInTurn_ = &sender;
  } else {
    lastInTurn_->nextInTurn = &sender;
  }
  lastInTurn_ = &sender;
}

void SenderQueues::lengthChanged(Sender& sender, std::size_t from) noexcept {
  if (from > 0) {
    if (sender.previousOfLength != nullptr) {
      sender.previousOfLength->nextOfLength = sender.nextOfLength;
    } else {
      ofLength_[from] = sender.nextOfLength;
    }
    if (sender.nextOfLength != nullptr) sender.nextOfLength->previousOfLength = sender.previousOfLength;
    sender.previousOfLength = sender.nextOfLength = nullptr;
  }
  const std::size_t to = sender.datagrams.size();
  if (to > 0) {
    sender.nextOfLength = ofLength_[to];
    if (sender.nextOfLength != nullptr) sender.nextOfLength->previousOfLength = &sender;
    ofLength_[to] = &sender;
  }
  // Lengths move by one, so the next shorter length is held by someone while any sender is.
  if (to > longest_) {
    longest_ = to;
  } else if (from == longest_ && ofLength_[from] == nullptr) {
    longest_ = from - 1;
  }
}

void SenderQueues::dropNewestOfLongest() noexcept {
  // Only called when a sender holding less just got in: the longest holds two at least and
  // keeps one, so it stays in its turn.
  Sender& longest = *ofLength_[longest_];
  longest.datagrams.pop_back();
  lengthChanged(longest, longest.datagrams.size() + 1);
  --held_;
  ++dropped_;
}

}  // namespace simulator
