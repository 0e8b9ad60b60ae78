#pragma once

// A minimal BACnet/IP client on a loopback UDP socket, for driving the engine in tests and
// benchmarks: it builds request datagrams and reads the answers back layer by layer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/ServiceCodec.hpp"

namespace bacnet::test {

constexpr std::uint32_t loopback = 0x7F000001;

inline sockaddr_in socketAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_addr.s_addr = htonl(address);
  result.sin_port = htons(port);
  return result;
}

// A UDP socket bound to 127.0.0.1 on a port the system chooses.
class UDPPeer {
 public:
  struct Datagram {
    Bytes bytes;
    IPEndpoint from;
  };

  UDPPeer() : descriptor_(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    if (descriptor_ < 0) throw std::runtime_error("socket");
    sockaddr_in local = socketAddress(loopback, 0);
    if (::bind(descriptor_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      ::close(descriptor_);
      throw std::runtime_error("bind");
    }
    socklen_t length = sizeof local;
    ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
  }
  ~UDPPeer() { ::close(descriptor_); }
  UDPPeer(const UDPPeer&) = delete;
  UDPPeer& operator=(const UDPPeer&) = delete;

  std::uint16_t port() const { return port_; }
  IPEndpoint endpoint() const { return {loopback, port_}; }
  int descriptor() const { return descriptor_; }

  bool send(std::span<const std::uint8_t> datagram, std::uint16_t port) const {
    const sockaddr_in remote = socketAddress(loopback, port);
    return ::sendto(descriptor_, datagram.data(), datagram.size(), 0,
                    reinterpret_cast<const sockaddr*>(&remote),
                    sizeof remote) == static_cast<ssize_t>(datagram.size());
  }

  // The next datagram, or none when nothing arrives in time.
  std::optional<Datagram> receive(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    pollfd readable{descriptor_, POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
    Bytes buffer(65536);
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t n = ::recvfrom(descriptor_, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&sender), &length);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return Datagram{std::move(buffer), {ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)}};
  }

 private:
  int descriptor_;
  std::uint16_t port_ = 0;
};

// The loopback UDP sockets bound to `port`, the octets waiting in them and the datagrams the
// kernel dropped for want of room in them, as the kernel lists them.
struct PortUse {
  int sockets = 0;
  long queued = 0;
  long drops = 0;
};

inline PortUse portUse(std::uint16_t port) {
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);
  PortUse use;
  char local[16];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, address, remote, state, queues;
    fields >> slot >> address >> remote >> state >> queues;
    if (address != local) continue;
    ++use.sockets;
    use.queued += std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
    std::string field, last;
    while (fields >> field) last = field;  // the drop count ends the line
    if (!last.empty()) use.drops += std::stol(last);
  }
  return use;
}

// Waits for a condition with a bound that only keeps a broken build from hanging.
template <typename Condition>
bool eventually(Condition condition, std::chrono::seconds patience = std::chrono::seconds(10)) {
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A loopback port that no socket holds now, for tests that must name the port themselves. It is
// free only until someone binds it, and every socket bound to port 0 (the peers of the tests that
// run beside this one) gets a port of the kernel's ephemeral range: so it is drawn at random from
// below that range, where only another such draw could take it before the caller binds it.
inline std::uint16_t freePort() {
  const auto bindsTo = [](std::uint16_t wanted) -> std::optional<std::uint16_t> {
    const int probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local = socketAddress(loopback, wanted);
    socklen_t length = sizeof local;
    const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                       ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    ::close(probe);
    if (!bound) return std::nullopt;
    return ntohs(local.sin_port);
  };
  constexpr int lowest = 10000;
  int ephemeralStart = 32768;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeralStart;
  if (ephemeralStart - 1 > lowest) {
    std::mt19937 draw(std::random_device{}());
    std::uniform_int_distribution<int> below(lowest, ephemeralStart - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (const auto port = bindsTo(static_cast<std::uint16_t>(below(draw)))) return *port;
    }
  }
  if (const auto port = bindsTo(0)) return *port;
  throw std::runtime_error("no free port");
}

// An APDU as a client sends it: Original-Unicast-NPDU, optionally with an NPDU source
// (as a router would add) or a destination.
inline Bytes requestFrame(const APDU& apdu, std::optional<NetworkAddress> source = std::nullopt,
                          std::optional<NetworkAddress> destination = std::nullopt) {
  NPDU npdu(apdu.encoded(), std::move(destination), apdu.is<APDU::ConfirmedRequest>());
  npdu.source = std::move(source);
  return BVLL(BVLL::Function::originalUnicastNPDU, std::nullopt, npdu.encoded()).encoded();
}

inline APDU confirmed(std::uint8_t invokeID, std::uint8_t service, Bytes data,
                      std::uint8_t max = APDU::defaultMax) {
  APDU::ConfirmedRequest request;
  request.invokeID = invokeID;
  request.service = service;
  request.data = std::move(data);
  request.max = max;
  return request;
}

inline Bytes readPropertyRequest(std::uint8_t invokeID, ObjectID object, PropertyID property,
                                 std::optional<std::uint32_t> arrayIndex = std::nullopt,
                                 std::uint8_t max = APDU::defaultMax) {
  return requestFrame(
      confirmed(invokeID, 12, ServiceCodec::encodeReadProperty(object, {property, arrayIndex}), max));
}

// A received datagram taken apart; throws BACnetDecodingError.
struct Answer {
  BVLL bvll;
  NPDU npdu;
  APDU apdu;

  static Answer decode(std::span<const std::uint8_t> datagram) {
    auto bvll = BVLL::decode(datagram);
    auto npdu = NPDU::decode(bvll.payload);
    auto apdu = APDU::decode(npdu.apdu);
    return {std::move(bvll), std::move(npdu), std::move(apdu)};
  }
};

}  // namespace bacnet::test
