#include "SimulatorCore/SenderQueues.hpp"

namespace simulator {

SenderQueues::SenderQueues(std::size_t perSender, std::size_t total) : perSender_(perSender), total_(total) {}

bool SenderQueues::push(std::span<const std::uint8_t> octets, const bacnet::IPEndpoint& sender) {
  if (held_ >= total_) return false;
  auto& queue = queues_[sender.address];
  if (queue.size() >= perSender_) return false;
  if (queue.empty()) turns_.push_back(sender.address);
  queue.push_back({bacnet::Bytes(octets.begin(), octets.end()), sender});
  ++held_;
  return true;
}

std::optional<SenderQueues::Datagram> SenderQueues::pop() {
  if (turns_.empty()) return std::nullopt;
  const std::uint32_t address = turns_.front();
  turns_.pop_front();
  const auto queue = queues_.find(address);
  Datagram next = std::move(queue->second.front());
  queue->second.pop_front();
  --held_;
  if (queue->second.empty()) {
    queues_.erase(queue);
  } else {
    turns_.push_back(address);
  }
  return next;
}

void SenderQueues::clear() {
  queues_.clear();
  turns_.clear();
  held_ = 0;
}

}  // namespace simulator
