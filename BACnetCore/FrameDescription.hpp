#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

namespace bacnet {

// What a whole BACnet/IP datagram is, in one line for the log: decoded through every layer, with its
// service's details. Passwords of device-management requests are never shown, and texts that a peer
// chose are escaped to one line and cut when long.
struct FrameDescription {
  // The log colours lines by it; the model counts requests, responses and errors by it.
  enum class Kind { request, response, problem, other };

  Kind kind = Kind::other;
  std::string text;

  FrameDescription() = default;
  FrameDescription(Kind kind, std::string text) : kind(kind), text(std::move(text)) {}
  // Any octets at all; never throws.
  explicit FrameDescription(std::span<const std::uint8_t> datagram) noexcept;

  friend bool operator==(const FrameDescription&, const FrameDescription&) = default;
};

std::ostream& operator<<(std::ostream& os, FrameDescription::Kind kind);
std::ostream& operator<<(std::ostream& os, const FrameDescription& description);

}  // namespace bacnet
