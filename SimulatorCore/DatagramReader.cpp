#include "SimulatorCore/DatagramReader.hpp"

#include <asio/bind_allocator.hpp>
#include <asio/post.hpp>

namespace simulator {
namespace {

// The datagrams one task hands on at most; work posted meanwhile runs before the next task.
constexpr std::size_t handledPerTask = bacnet::UDPLink::maxBatch;
// How many handed-on datagrams the queue goes between reads of the socket. Reading is far
// cheaper than answering, and a socket that is read often never fills, so the system does
// not drop another sender's datagram before the device has seen it.
constexpr std::size_t handledPerRead = 8;
// The reads of the socket one drain makes at most, each of up to maxBatch datagrams.
constexpr std::size_t readsPerDrain = 4;

}  // namespace

DatagramReader::DatagramReader(asio::io_context& context, HandlerMemory& memory, Receiver& receiver,
                               std::size_t bound)
    : context_(context), memory_(memory), receiver_(receiver), waiting_(bound) {}

DatagramReader::~DatagramReader() {
  if (readable_) readable_->release();
}

void DatagramReader::open(bacnet::UDPLink& link) {
  ++run_;
  readable_.emplace(context_, link.descriptor());
  link_ = &link;
}

void DatagramReader::close() {
  readScheduled_ = false;
  if (readable_) {
    readable_->release();  // the link closes the descriptor
    readable_.reset();
  }
  link_ = nullptr;
  waiting_.clear();
}

void DatagramReader::resume() noexcept {
  if (!readScheduled_) scheduleReading();
}

// Datagrams that arrive while the queue handles others wait in the socket, behind the work
// posted meanwhile, until the next read takes them into `waiting_`.
void DatagramReader::awaitDatagrams() noexcept {
  try {
    readable_->async_wait(asio::posix::descriptor_base::wait_read,
                          asio::bind_allocator(HandlerAllocator<void>(memory_),
                                               [this, started = run_](const asio::error_code& error) {
                                                 socketReadable(started, error);
                                               }));
    readScheduled_ = true;
  } catch (...) {
    readScheduled_ = false;
  }
}

void DatagramReader::socketReadable(std::uint64_t started, const asio::error_code& error) noexcept {
  if (started != run_) return;  // a wait of an earlier run, cancelled: the current one is armed
  readScheduled_ = false;
  if (error || !link_) return;
  readDatagrams(started);
}

// Reads on in a task of its own, behind the work posted meanwhile.
void DatagramReader::postReading() noexcept {
  try {
    asio::post(context_, asio::bind_allocator(HandlerAllocator<void>(memory_), [this, started = run_] {
                 if (started != run_) return;
                 readScheduled_ = false;
                 if (link_) readDatagrams(started);
               }));
    readScheduled_ = true;
  } catch (...) {
    readScheduled_ = false;
  }
}

// The next task of reading: at once when datagrams wait here already, else when the socket
// has some.
void DatagramReader::scheduleReading() noexcept {
  if (waiting_.empty()) {
    awaitDatagrams();
  } else {
    postReading();
  }
}

// Takes what waits in the socket into `waiting_`, a bounded number of reads; true when the
// socket may hold more.
bool DatagramReader::drain() {
  bool more = true;
  for (std::size_t reads = 0; reads < readsPerDrain && more; ++reads) {
    const std::size_t taken = link_->receive([&](std::span<const bacnet::UDPLink::Received> batch) {
      for (const auto& received : batch) waiting_.push(received.datagram, received.sender);
    });
    more = taken == bacnet::UDPLink::maxBatch;
  }
  reportDrops();
  return more;
}

// A datagram dropped before it was handed on is told as a number, so that a count of what
// arrived still adds up.
void DatagramReader::reportDrops() {
  const std::uint64_t dropped = waiting_.dropped();
  if (dropped == reportedDrops_) return;
  receiver_.dropped(dropped - reportedDrops_);
  reportedDrops_ = dropped;
}

// One task of reading: the datagrams waiting are handed on in their senders' turn, with reads
// of the socket between them. What is left follows in a task of its own, behind the work
// posted meanwhile, so that a flood cannot keep the queue's other work waiting.
void DatagramReader::readDatagrams(std::uint64_t started) noexcept {
  bool more = false;
  try {
    struct EndOfTask {
      Receiver& receiver;
      ~EndOfTask() { receiver.readingEnded(); }
    } endOfTask{receiver_};
    for (std::size_t handled = 0; handled < handledPerTask; ++handled) {
      if (handled % handledPerRead == 0) {
        // With nothing left, the wait for the socket reads next: an empty read here would
        // cost a call to the system for every few requests of a client with a few in flight.
        if (handled > 0 && waiting_.empty()) break;
        more = drain();
      }
      auto next = waiting_.pop();
      if (!next) break;
      receiver_.receive(next->octets, next->sender);
      // The receiver may have closed or opened the reader meanwhile.
      if (started != run_ || !link_) return;
    }
  } catch (...) {
    more = true;  // what failed was one read or one datagram: go on with the rest
  }
  // A new run waits for its own socket.
  if (started != run_ || !link_) return;
  receiver_.readingGoesOn();
  // When only the socket holds more, it is read at once rather than waited for.
  if (more && waiting_.empty()) {
    postReading();
    return;
  }
  scheduleReading();
}

}  // namespace simulator
