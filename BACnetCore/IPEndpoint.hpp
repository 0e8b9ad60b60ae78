#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "BACnetCore/Bytes.hpp"

namespace bacnet {

// A BACnet/IP node: IPv4 address (a.b.c.d as a << 24 | b << 16 | c << 8 | d) and UDP port.
struct IPEndpoint {
  // 127.0.0.1, the address a device listening on this computer only binds.
  static constexpr std::uint32_t loopbackAddress = 0x7F000001;

  std::uint32_t address = 0;
  std::uint16_t port = 0;

  friend bool operator==(const IPEndpoint&, const IPEndpoint&) = default;

  std::string dottedAddress() const;
  std::string description() const;
  // The 6-octet BACnet/IP address form: address then port, big-endian.
  Bytes bytes() const;
  static std::optional<IPEndpoint> fromBytes(std::span<const std::uint8_t> bytes);
  static std::optional<IPEndpoint> fromText(std::string_view text, std::uint16_t defaultPort);
};

std::ostream& operator<<(std::ostream& os, const IPEndpoint& endpoint);
void to_json(nlohmann::json& j, const IPEndpoint& endpoint);
void from_json(const nlohmann::json& j, IPEndpoint& endpoint);

}  // namespace bacnet

template <>
struct std::hash<bacnet::IPEndpoint> {
  std::size_t operator()(const bacnet::IPEndpoint& e) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{e.address} << 16) | e.port);
  }
};
