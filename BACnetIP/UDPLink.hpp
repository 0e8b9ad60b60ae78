#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/IPEndpoint.hpp"

namespace bacnet {

// Why the link could not be opened or could not send. The reason is the
// system's own error text; the application words the problem for the user.
class UDPLinkError : public std::exception {
 public:
  enum class Kind { socketFailed, bindFailed, sendFailed, closed };

  static UDPLinkError socketFailed(std::string reason);
  // `port` is the port that was asked for, not one the system might have chosen.
  static UDPLinkError bindFailed(std::uint16_t port, std::string reason);
  static UDPLinkError sendFailed(std::string reason);
  static UDPLinkError closed();

  Kind kind() const noexcept { return kind_; }
  // The requested port of bindFailed; 0 for the other kinds.
  std::uint16_t port() const noexcept { return port_; }
  // The system's error text; empty for closed.
  const std::string& reason() const noexcept { return reason_; }

  std::string description() const { return what_; }
  const char* what() const noexcept override { return what_.c_str(); }

  friend bool operator==(const UDPLinkError& a, const UDPLinkError& b) {
    return a.kind_ == b.kind_ && a.port_ == b.port_ && a.reason_ == b.reason_;
  }

 private:
  UDPLinkError(Kind kind, std::uint16_t port, std::string reason);

  Kind kind_;
  std::uint16_t port_;
  std::string reason_;
  std::string what_;
};

std::ostream& operator<<(std::ostream& os, const UDPLinkError& error);

// One IPv4 UDP socket with a receive thread that hands every datagram, with its
// sender, to a handler: one at a time, or every datagram that one read of the
// socket brought in, as a batch. The owner holds the link through std::shared_ptr; the
// thread holds only a weak reference, so dropping the last owner closes it. An owner
// with a thread of its own may instead read the socket itself (openForOwnerReads).
// The socket never asks for broadcast permission: nothing the link sends can go
// to a broadcast address, whatever address a caller names.
//
// Once close() has returned (or the link is gone), no datagram read from the
// socket is handed to the handler any more; a handler call that had already
// begun may still be running. The socket itself is closed by the receive
// thread within one poll period, never by close(); without a receive thread, by the
// link's destruction.
class UDPLink {
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  // Called on the receive thread, one datagram at a time; it should hand the
  // datagram over to its owner's queue rather than work on it there.
  using Handler = std::function<void(Bytes datagram, IPEndpoint sender)>;

  // One datagram of a batch; its octets live only until the batch handler returns.
  struct Received {
    std::span<const std::uint8_t> datagram;
    IPEndpoint sender;
  };
  // Called on the receive thread with the datagrams of one read (never none, at most
  // maxBatch), in the order they arrived. The receive buffers are reused for the next read,
  // so the handler copies what it keeps.
  using BatchHandler = std::function<void(std::span<const Received> datagrams)>;

  // The datagrams that one read takes from the socket at most.
  static constexpr std::size_t maxBatch = 64;

  // Longer datagrams arrive cut to their first receiveBufferSize octets.
  static constexpr std::size_t receiveBufferSize = 2048;
  // Bounds both how long a closed link keeps its socket and the idle wake-ups.
  static constexpr int pollMilliseconds = 200;
  // Linux allows 15 characters in a thread name.
  static constexpr const char* threadName = "BACnet/IP recv";

  // Opens, binds and starts receiving. `address` is in host order: 0x7F000001
  // for loopback, 0 for all interfaces; port 0 lets the system choose.
  // Throws UDPLinkError (socketFailed or bindFailed); a failure leaves no
  // socket and no thread behind.
  static std::shared_ptr<UDPLink> open(std::uint16_t port, std::uint32_t address, Handler onReceive);
  // The same with a handler that takes every datagram of one read at once: one call, and
  // one hand-over to the owner's queue, for what arrived together.
  static std::shared_ptr<UDPLink> openBatched(std::uint16_t port, std::uint32_t address,
                                              BatchHandler onReceive);

  // Opens and binds like openBatched, but starts no receive thread: the owner waits until
  // descriptor() is readable, on a thread of its own, and then calls receive(). This saves
  // the hop from a receive thread to the owner's queue on every datagram. The socket is
  // closed when the link goes, and holds its port alone: no other socket can bind it, with
  // or without the reuse options, while the link exists.
  static std::shared_ptr<UDPLink> openForOwnerReads(std::uint16_t port, std::uint32_t address);

  UDPLink(Passkey, std::uint16_t port, int descriptor);
  ~UDPLink();
  UDPLink(const UDPLink&) = delete;
  UDPLink& operator=(const UDPLink&) = delete;

  // The port the socket is bound to, as read back from the system.
  std::uint16_t port() const noexcept { return port_; }
  int descriptor() const noexcept { return descriptor_; }

  // Throws UDPLinkError closed after close(), sendFailed when the system did
  // not take the whole datagram.
  void send(std::span<const std::uint8_t> datagram, const IPEndpoint& to);

  // Marks the link closed and returns at once.
  void close() noexcept;

  // A link opened for its owner's reads: hands what waits in the socket, at most maxBatch
  // datagrams, to `onReceive` at once (not called when none or only empty ones came) and
  // returns without waiting. The result counts the datagrams taken from the socket, so
  // maxBatch means more may wait. Does nothing once closed, and on a link with a receive
  // thread. Not to be called from two threads at once.
  std::size_t receive(const BatchHandler& onReceive);

 private:
  struct Reader;

  // Whether the port may be bound again while this socket is still open: a link with a receive
  // thread closes its socket only once the thread notices, so a restart needs the reuse options.
  enum class Sharing { withLaterLinks, exclusive };

  static std::pair<int, std::uint16_t> openSocket(std::uint16_t port, std::uint32_t address, Sharing sharing);
  bool isClosed() const;
  static void receiveLoop(std::weak_ptr<UDPLink> link, int descriptor, std::uint16_t port,
                          BatchHandler onReceive);

  const std::uint16_t port_;
  const int descriptor_;
  // Held while `closed_` is set and across `sendto`, so the receive thread never closes the
  // descriptor while a send is using it. Never held across poll or the handler.
  mutable std::mutex lock_;
  // Set once, under `lock_`; read without it by the receive thread, which only needs to
  // know whether to go on: once it reads true, no send runs or can start any more.
  std::atomic<bool> closed_ = false;
  // Only on a link opened for its owner's reads.
  std::unique_ptr<Reader> reader_;
};

}  // namespace bacnet
