/*
 * Gives NetworkAddress its log text, its JSON object form and its hash.
 */
#include "BACnetCore/NetworkAddress.hpp"

#include <nlohmann/json.hpp>
#include <ostream>

#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/JSONNumber.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/TextUtils.hpp"

namespace bacnet {

std::string NetworkAddress::description() const {
  std::string text = decimal(network) + ':';
  if (const auto endpoint = IPEndpoint::fromBytes(mac)) return text + endpoint->description();
  if (mac.size() == 1) return text + decimal(mac[0]);
  return text + hexString(mac, "");
}

std::ostream& operator<<(std::ostream& os, const NetworkAddress& address) {
  return os << address.description();
}

void to_json(nlohmann::json& j, const NetworkAddress& address) {
  j = {{"network", address.network}, {"mac", address.mac}};
}

void from_json(const nlohmann::json& j, NetworkAddress& address) {
  const auto& mac = j.at("mac");
  if (!mac.is_array()) throw nlohmann::json::type_error::create(302, "mac must be an array", &mac);
  // The address is built in a local copy, so a failing field or octet leaves the target untouched;
  // each octet must be 0 to 255.
  NetworkAddress decoded{readUnsignedJSON<std::uint16_t>(j.at("network")), {}};
  for (const auto& octet : mac) decoded.mac.push_back(readUnsignedJSON<std::uint8_t>(octet));
  address = std::move(decoded);
}

}  // namespace bacnet

std::size_t std::hash<bacnet::NetworkAddress>::operator()(const bacnet::NetworkAddress& a) const noexcept {
  // The MAC length is mixed in through a constant multiplier, then each octet is folded in as h *
  // 31 + octet.
  std::size_t h = std::hash<std::uint32_t>{}(a.network) ^ (a.mac.size() * 0x9E3779B97F4A7C15ULL);
  for (const auto octet : a.mac) h = h * 31 + octet;
  return h;
}
