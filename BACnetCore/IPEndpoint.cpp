/*
 * Converts an IPEndpoint between its numeric fields and three outside forms: dotted text with an
 * optional port, the six big-endian octets that BACnet/IP uses in addresses, and a JSON object.
 * Text parsing splits on ':' and '.' with the local splitter, so extra or empty pieces are
 * rejected rather than guessed at.
 */
#include "BACnetCore/IPEndpoint.hpp"

#include <charconv>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "BACnetCore/BACnetPort.hpp"
#include "BACnetCore/JSONNumber.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/TextUtils.hpp"

namespace bacnet {
namespace {

// Every piece between separators, empty ones included ("a::b" has three pieces).
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  // When no separator is left, find gives npos and substr clamps the count to the text's end, so
  // the last piece is taken whole; an empty text yields one empty piece.
  for (std::size_t start = 0;;) {
    const auto end = text.find(separator, start);
    pieces.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

std::optional<std::uint32_t> parseDottedAddress(std::string_view text) {
  const auto octets = split(text, '.');
  if (octets.size() != 4) return std::nullopt;
  std::uint32_t address = 0;
  for (const auto octet : octets) {
    unsigned value = 0;
    const auto end = octet.data() + octet.size();
    const auto [ptr, ec] = std::from_chars(octet.data(), end, value);
    // Empty pieces, more than three digits, signs, trailing characters and values above 255 all
    // fail; leading zeros within three digits pass, so "010" reads as 10.
    if (octet.empty() || octet.size() > 3 || ec != std::errc{} || ptr != end || value > 255) {
      return std::nullopt;
    }
    address = address << 8 | value;
  }
  return address;
}

}  // namespace

std::string IPEndpoint::dottedAddress() const {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += decimal((address >> shift) & 0xFF);
  }
  return text;
}

std::string IPEndpoint::description() const {
  // The standard BACnet port is left out of the text; any other port follows a colon.
  if (port == BACnetPort::standard) return dottedAddress();
  return dottedAddress() + ':' + decimal(port);
}

Bytes IPEndpoint::bytes() const {
  return {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
          static_cast<std::uint8_t>(address >> 8),  static_cast<std::uint8_t>(address),
          static_cast<std::uint8_t>(port >> 8),     static_cast<std::uint8_t>(port)};
}

std::optional<IPEndpoint> IPEndpoint::fromBytes(std::span<const std::uint8_t> b) {
  if (b.size() != 6) return std::nullopt;
  return IPEndpoint{std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3],
                    static_cast<std::uint16_t>(b[4] << 8 | b[5])};
}

std::optional<IPEndpoint> IPEndpoint::fromText(std::string_view text, std::uint16_t defaultPort) {
  const auto pieces = split(trimmedSpacesAndTabs(text), ':');
  // More than one colon, as in "a::b" with its three pieces, cannot be an address and a port.
  if (pieces.size() > 2) return std::nullopt;
  const auto address = parseDottedAddress(pieces[0]);
  if (!address) return std::nullopt;
  const auto port = pieces.size() == 2 ? BACnetPort::parse(pieces[1]) : defaultPort;
  if (!port) return std::nullopt;
  return IPEndpoint{*address, *port};
}

std::ostream& operator<<(std::ostream& os, const IPEndpoint& endpoint) {
  return os << endpoint.description();
}

void to_json(nlohmann::json& j, const IPEndpoint& endpoint) {
  j = {{"address", endpoint.address}, {"port", endpoint.port}};
}

void from_json(const nlohmann::json& j, IPEndpoint& endpoint) {
  endpoint = {readUnsignedJSON<std::uint32_t>(j.at("address")),
              readUnsignedJSON<std::uint16_t>(j.at("port"))};
}

}  // namespace bacnet
