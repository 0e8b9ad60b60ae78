#pragma once

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetIP/UDPLink.hpp"
#include "SimulatorCore/HandlerMemory.hpp"
#include "SimulatorCore/SenderQueues.hpp"

namespace simulator {

// Reads a link's socket on a serial queue (an io_context run by one thread) and hands each
// datagram on in its sender's turn: the queue waits until the socket has datagrams, takes them
// into per-sender queues (SenderQueues) and hands them to its receiver one at a time, with
// reads of the socket between them, so a request costs no hop from another thread and a
// flooding peer delays the others by one datagram a round at most. Datagrams dropped for want
// of room are reported as a number.
//
// Each task of reading handles a bounded number of datagrams; what is left follows in a task of
// its own, behind the work posted meanwhile, so that a flood cannot keep the queue's other work
// waiting. A task whose next step (a wait for the socket or a read) could not be armed for want
// of memory ends the reading until resume() is called again.
//
// Used on the queue thread only. A run lasts from open() to close(); what a run armed and
// left behind on the queue does nothing in a later run.
class DatagramReader {
 public:
  // Where the datagrams go, on the queue thread.
  class Receiver {
   public:
    // One datagram, in its sender's turn. What it throws ends the task; the rest of what waits
    // follows in the next.
    virtual void receive(std::span<const std::uint8_t> datagram, const bacnet::IPEndpoint& sender) = 0;
    // `datagrams` more were dropped for want of room since the last report.
    virtual void dropped(std::uint64_t datagrams) = 0;
    // A task of reading has ended, also one that failed halfway. The reader may be closed or
    // opened again from here.
    virtual void readingEnded() noexcept = 0;
    // After readingEnded(), when the run goes on: the reader arms its next step next.
    virtual void readingGoesOn() noexcept = 0;

   protected:
    ~Receiver() = default;
  };

  // Datagrams read from the socket wait per sender address, and senders take turns, so a peer
  // above the device's capacity delays the others by one datagram a round at most. Nothing is
  // dropped while this many wait in all; beyond it the sender holding the most loses its newest,
  // as a full socket buffer would have lost it, so that a flood costs only its own requests.
  // Room for the whole bursts (every invoke id at once) of eight clients, also when they share
  // one address (behind a router, or every client on this computer).
  static constexpr std::size_t waitingInAll = 8 * 256;

  // `memory` holds the reader's waits and posts; it must outlive `context` (HandlerMemory).
  DatagramReader(asio::io_context& context, HandlerMemory& memory, Receiver& receiver,
                 std::size_t bound = waitingInAll);
  // Stops watching the socket; the link keeps its descriptor.
  ~DatagramReader();
  DatagramReader(const DatagramReader&) = delete;
  DatagramReader& operator=(const DatagramReader&) = delete;

  // Begins a run on the link's socket; throws std::system_error when the queue cannot watch
  // it. Nothing is read before resume().
  void open(bacnet::UDPLink& link);
  // Ends the run: the socket is no longer watched (the link keeps and closes its descriptor)
  // and what waits here is dropped, so that a later run does not hand it on.
  void close();
  // Arms the next step of reading unless one is on its way: a read at once when datagrams wait
  // here already, else a wait for the socket. Brings back reading whose last step could not be
  // armed.
  void resume() noexcept;

 private:
  void awaitDatagrams() noexcept;
  void socketReadable(std::uint64_t started, const asio::error_code& error) noexcept;
  void postReading() noexcept;
  void scheduleReading() noexcept;
  bool drain();
  void reportDrops();
  void readDatagrams(std::uint64_t started) noexcept;

  asio::io_context& context_;
  HandlerMemory& memory_;
  Receiver& receiver_;
  // The link of the current run; none while closed.
  bacnet::UDPLink* link_ = nullptr;
  // Tells the queue when the link's socket has datagrams. Watches the descriptor without owning it.
  std::optional<asio::posix::stream_descriptor> readable_;
  // Raised by every open(), so that a wait or a read of an earlier run does nothing.
  std::uint64_t run_ = 0;
  // A wait for the socket or a read is on its way.
  bool readScheduled_ = false;
  SenderQueues waiting_;
  // How many of the datagrams `waiting_` dropped the receiver has been told of.
  std::uint64_t reportedDrops_ = 0;
};

}  // namespace simulator
