#include "BACnetIP/UDPLink.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace bacnet {

namespace {

// strerror_r comes in two forms: GNU returns the text, XSI fills the buffer.
[[maybe_unused]] std::string errorTextFrom(const char* text, const char*) {
  return text;
}
[[maybe_unused]] std::string errorTextFrom(int result, const char* buffer) {
  return result == 0 ? std::string(buffer) : "Unknown error " + std::to_string(result);
}

// The system's text for an error number; strerror itself is not thread-safe.
std::string systemErrorText(int error) {
  char buffer[256] = {};
  return errorTextFrom(strerror_r(error, buffer, sizeof buffer), buffer);
}

sockaddr_in socketAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = htonl(address);
  return result;
}

void setOption(int descriptor, int option, int value = 1) {
  // A missing option only matters at a restart on the same port (the bind says so then), or
  // under a burst larger than the system's own room.
  (void)::setsockopt(descriptor, SOL_SOCKET, option, &value, sizeof value);
}

// Room in the socket for the bursts of several clients at once (every invoke id of each) while
// the owner is busy with other work; the system caps it at its own maximum.
constexpr int socketReceiveRoom = 1 << 20;

// The ports this process's links hold, one entry per open socket: the reuse options are meant
// for a restart, while the previous link's socket is still open, and for nobody else.
struct HeldPorts {
  std::mutex lock;
  std::multiset<std::uint16_t> ports;  // guarded by lock
};

// Never destroyed: a receive thread still winding down when the program exits releases its
// port after the static destructors have run.
HeldPorts& heldPorts() {
  static auto* held = new HeldPorts;
  return *held;
}

void releasePort(std::uint16_t port) {
  HeldPorts& held = heldPorts();
  std::lock_guard guard(held.lock);
  const auto entry = held.ports.find(port);
  if (entry != held.ports.end()) held.ports.erase(entry);
}

// Another program holding the port with the reuse options too (a second copy of this one)
// would otherwise share it, and the system would split the clients' requests between the two.
// A socket without the options cannot bind a port that any other socket holds.
void refuseIfAnotherProgramHolds(std::uint16_t port, const sockaddr_in& local) {
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (probe < 0) throw UDPLinkError::socketFailed(systemErrorText(errno));
  const bool bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
  const int error = errno;
  ::close(probe);
  if (!bound && error == EADDRINUSE) throw UDPLinkError::bindFailed(port, systemErrorText(error));
}

}  // namespace

// The buffers of one reader of the socket: maxBatch slots of receiveBufferSize, reused by
// every read, so that reading allocates nothing.
struct UDPLink::Reader {
  Reader() : buffer(maxBatch * receiveBufferSize), messages(maxBatch), slots(maxBatch), senders(maxBatch) {
    for (std::size_t i = 0; i < maxBatch; ++i) {
      slots[i] = {buffer.data() + i * receiveBufferSize, receiveBufferSize};
      messages[i].msg_hdr.msg_name = &senders[i];
      messages[i].msg_hdr.msg_iov = &slots[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    batch.reserve(maxBatch);
  }

  // Takes what waits in the socket without waiting, at most maxBatch datagrams, into
  // `batch`; returns how many the socket gave (empty ones included), 0 on an error.
  std::size_t read(int descriptor) {
    batch.clear();
    for (mmsghdr& message : messages) message.msg_hdr.msg_namelen = sizeof(sockaddr_in);
    const int count =
        ::recvmmsg(descriptor, messages.data(), static_cast<unsigned>(maxBatch), MSG_DONTWAIT, nullptr);
    if (count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
      // A longer datagram arrives cut to its slot; an empty one is not handed on.
      const std::size_t length = messages[i].msg_len;
      if (length == 0) continue;
      batch.push_back({{buffer.data() + static_cast<std::size_t>(i) * receiveBufferSize, length},
                       IPEndpoint{ntohl(senders[i].sin_addr.s_addr), ntohs(senders[i].sin_port)}});
    }
    return static_cast<std::size_t>(count);
  }

  Bytes buffer;
  std::vector<mmsghdr> messages;
  std::vector<iovec> slots;
  std::vector<sockaddr_in> senders;
  std::vector<Received> batch;
};

std::size_t UDPLink::receive(const BatchHandler& onReceive) {
  if (!reader_ || isClosed()) return 0;
  const std::size_t count = reader_->read(descriptor_);
  if (!reader_->batch.empty()) onReceive(reader_->batch);
  return count;
}

UDPLinkError::UDPLinkError(Kind kind, std::uint16_t port, std::string reason)
    : kind_(kind), port_(port), reason_(std::move(reason)) {
  switch (kind_) {
    case Kind::socketFailed:
      what_ = "socketFailed: " + reason_;
      break;
    case Kind::bindFailed:
      what_ = "bindFailed(port " + std::to_string(port_) + "): " + reason_;
      break;
    case Kind::sendFailed:
      what_ = "sendFailed: " + reason_;
      break;
    case Kind::closed:
      what_ = "closed";
      break;
  }
}

UDPLinkError UDPLinkError::socketFailed(std::string reason) {
  return UDPLinkError(Kind::socketFailed, 0, std::move(reason));
}

UDPLinkError UDPLinkError::bindFailed(std::uint16_t port, std::string reason) {
  return UDPLinkError(Kind::bindFailed, port, std::move(reason));
}

UDPLinkError UDPLinkError::sendFailed(std::string reason) {
  return UDPLinkError(Kind::sendFailed, 0, std::move(reason));
}

UDPLinkError UDPLinkError::closed() {
  return UDPLinkError(Kind::closed, 0, {});
}

std::ostream& operator<<(std::ostream& os, const UDPLinkError& error) {
  return os << error.description();
}

std::shared_ptr<UDPLink> UDPLink::open(std::uint16_t port, std::uint32_t address, Handler onReceive) {
  return openBatched(port, address, [onReceive = std::move(onReceive)](std::span<const Received> datagrams) {
    for (const Received& received : datagrams) {
      onReceive(Bytes(received.datagram.begin(), received.datagram.end()), received.sender);
    }
  });
}

// Opens and binds the socket; returns it with the port the system bound it to.
std::pair<int, std::uint16_t> UDPLink::openSocket(std::uint16_t port, std::uint32_t address,
                                                  Sharing sharing) {
  // Close-on-exec, so that a program the application starts never inherits the port.
  int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (descriptor < 0) throw UDPLinkError::socketFailed(systemErrorText(errno));

  // At a restart the previous link's socket stays open until its thread notices
  // the closed flag, so the new link must be able to bind the same port meanwhile.
  // When the system chooses the port, the options are set only after binding: with
  // them set before, the system may hand out a port that another reusing socket
  // already holds, and the two would split each other's traffic.
  const bool reusable = sharing == Sharing::withLaterLinks;
  const auto allowReuse = [descriptor, reusable] {
    if (!reusable) return;
    setOption(descriptor, SO_REUSEADDR);
    setOption(descriptor, SO_REUSEPORT);
  };
  if (port != 0) allowReuse();
  setOption(descriptor, SO_RCVBUF, socketReceiveRoom);
  // No SO_BROADCAST: the device answers and notifies single addresses only, so the
  // system refuses any send to a broadcast address that a request might name.

  const sockaddr_in local = socketAddress(address, port);
  HeldPorts& held = heldPorts();
  std::unique_lock heldGuard(held.lock);
  // A socket without the options needs no probe: its own bind fails on a port held by anyone.
  if (reusable && port != 0 && !held.ports.contains(port)) {
    try {
      refuseIfAnotherProgramHolds(port, local);
    } catch (...) {
      ::close(descriptor);
      throw;
    }
  }
  if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    std::string reason = systemErrorText(errno);
    ::close(descriptor);
    throw UDPLinkError::bindFailed(port, std::move(reason));
  }
  if (port == 0) allowReuse();

  sockaddr_in bound{};
  socklen_t boundLength = sizeof bound;
  if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
    std::string reason = systemErrorText(errno);
    ::close(descriptor);
    throw UDPLinkError::bindFailed(port, std::move(reason));
  }
  const std::uint16_t boundPort = ntohs(bound.sin_port);
  held.ports.insert(boundPort);
  return {descriptor, boundPort};
}

std::shared_ptr<UDPLink> UDPLink::openBatched(std::uint16_t port, std::uint32_t address,
                                              BatchHandler onReceive) {
  const auto [descriptor, boundPort] = openSocket(port, address, Sharing::withLaterLinks);
  auto link = std::make_shared<UDPLink>(Passkey{}, boundPort, descriptor);
  try {
    std::thread(receiveLoop, std::weak_ptr<UDPLink>(link), descriptor, boundPort, std::move(onReceive))
        .detach();
  } catch (const std::system_error& error) {
    releasePort(boundPort);
    ::close(descriptor);
    throw UDPLinkError::socketFailed(systemErrorText(error.code().value()));
  }
  return link;
}

std::shared_ptr<UDPLink> UDPLink::openForOwnerReads(std::uint16_t port, std::uint32_t address) {
  // The socket closes with the link, so a later link on the same port needs no reuse option,
  // and without one no other socket can bind the port and take the requests meant for it.
  const auto [descriptor, boundPort] = openSocket(port, address, Sharing::exclusive);
  try {
    auto link = std::make_shared<UDPLink>(Passkey{}, boundPort, descriptor);
    link->reader_ = std::make_unique<Reader>();
    return link;
  } catch (...) {
    releasePort(boundPort);
    ::close(descriptor);
    throw;
  }
}

UDPLink::UDPLink(Passkey, std::uint16_t port, int descriptor) : port_(port), descriptor_(descriptor) {}

UDPLink::~UDPLink() {
  close();
  // Without a receive thread nobody else reads or sends through the descriptor any more.
  if (reader_) {
    ::close(descriptor_);
    releasePort(port_);
  }
}

void UDPLink::close() noexcept {
  std::lock_guard guard(lock_);
  closed_ = true;
}

bool UDPLink::isClosed() const {
  return closed_.load();
}

void UDPLink::send(std::span<const std::uint8_t> datagram, const IPEndpoint& to) {
  const sockaddr_in remote = socketAddress(to.address, to.port);
  ssize_t sent = 0;
  int error = 0;
  {
    // The flag stays held while sending: the receive thread closes the descriptor only
    // after the flag is set, so a send never races the close onto a recycled descriptor.
    std::lock_guard guard(lock_);
    if (closed_) throw UDPLinkError::closed();
    sent = ::sendto(descriptor_, datagram.data(), datagram.size(), 0,
                    reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    error = errno;
  }
  if (sent < 0 || static_cast<std::size_t>(sent) != datagram.size()) {
    throw UDPLinkError::sendFailed(systemErrorText(error));
  }
}

void UDPLink::receiveLoop(std::weak_ptr<UDPLink> weakLink, int descriptor, std::uint16_t port,
                          BatchHandler onReceive) {
  pthread_setname_np(pthread_self(), threadName);

  // The owner may drop the link at any time: hold it only long enough to read the flag.
  auto isOpen = [&weakLink] {
    auto link = weakLink.lock();
    return link && !link->isClosed();
  };

  Reader reader;
  bool pollFailed = false;
  bool more = false;  // the last read filled every slot: more may be waiting
  while (isOpen()) {
    if (!more) {
      pollfd readable{descriptor, POLLIN, 0};
      int ready = ::poll(&readable, 1, pollMilliseconds);
      if (ready < 0) {
        if (errno == EINTR) continue;
        pollFailed = true;
        break;
      }
      if (ready == 0 || (readable.revents & POLLIN) == 0) continue;
    }

    const std::size_t count = reader.read(descriptor);
    more = count == maxBatch;
    if (count == 0) continue;
    // The flag may have been set while these datagrams were on their way in.
    if (!isOpen()) break;
    if (!reader.batch.empty()) onReceive(reader.batch);
  }

  // A link whose thread gave up must not send through a descriptor that is
  // about to be closed and whose number the system may hand out again.
  if (pollFailed) {
    if (auto link = weakLink.lock()) link->close();
  }
  ::close(descriptor);
  releasePort(port);
}

}  // namespace bacnet
