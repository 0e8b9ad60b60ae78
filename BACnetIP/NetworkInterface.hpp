#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bacnet {

// A broadcast-capable IPv4 interface of this machine.
struct NetworkInterface {
  std::string name;             // the system's name, such as eth0
  std::uint32_t address = 0;    // host order
  std::uint32_t broadcast = 0;  // host order

  friend bool operator==(const NetworkInterface&, const NetworkInterface&) = default;

  // One entry of the system's interface address list, as the filter sees it.
  struct Record {
    std::string name;
    unsigned int flags = 0;                  // IFF_* bits
    int family = AF_UNSPEC;                  // family of the entry's address; AF_UNSPEC when it has none
    std::uint32_t address = 0;               // host order, meaningful for AF_INET only
    std::optional<std::uint32_t> broadcast;  // host order, when the entry has one
  };

  // The machine's up, broadcast-capable, non-loopback IPv4 interfaces in the
  // system's order, without duplicates. Never fails: no list gives an empty one.
  static std::vector<NetworkInterface> all();

  // The filter behind all(), over any list of records.
  static std::vector<NetworkInterface> broadcastCapable(std::span<const Record> records);
};

std::ostream& operator<<(std::ostream& os, const NetworkInterface& interface);

}  // namespace bacnet

template <>
struct std::hash<bacnet::NetworkInterface> {
  std::size_t operator()(const bacnet::NetworkInterface& i) const noexcept {
    std::size_t h = std::hash<std::string>{}(i.name);
    h ^= std::hash<std::uint64_t>{}((std::uint64_t{i.address} << 32) | i.broadcast) + 0x9e3779b97f4a7c15ULL +
         (h << 6) + (h >> 2);
    return h;
  }
};
