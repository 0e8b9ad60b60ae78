/*
 * Checks IPEndpoint's text, six-octet, JSON and hash forms, and NetworkAddress's description,
 * broadcast constant, JSON form and hashing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/NetworkAddress.hpp"

namespace bacnet {
namespace {

// Packs four octets big-endian: ip(192, 168, 1, 20) is 0xC0A80114, which is 3232235796, the
// address number the JSON test expects.
constexpr std::uint32_t ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return std::uint32_t{a} << 24 | std::uint32_t{b} << 16 | std::uint32_t{c} << 8 | d;
}

// Only port 47808 is left out of the text; any other port follows a colon.
TEST(IPEndpoint, DescriptionOmitsOnlyTheStandardPort) {
  EXPECT_EQ((IPEndpoint{ip(127, 0, 0, 1), 47808}).description(), "127.0.0.1");
  EXPECT_EQ((IPEndpoint{ip(127, 0, 0, 1), 47809}).description(), "127.0.0.1:47809");
  EXPECT_EQ((IPEndpoint{ip(255, 10, 0, 200), 80}).description(), "255.10.0.200:80");
}

// Four address octets, then the port big-endian: 0xBAC0 is 47808. Five or seven octets give no
// endpoint.
TEST(IPEndpoint, SixOctetFormIsAddressThenPortBigEndian) {
  const Bytes octets{0xC0, 0xA8, 0x01, 0x14, 0xBA, 0xC0};
  const IPEndpoint endpoint{ip(192, 168, 1, 20), 47808};
  EXPECT_EQ(endpoint.bytes(), octets);
  EXPECT_EQ(IPEndpoint::fromBytes(octets), endpoint);
  EXPECT_EQ(IPEndpoint::fromBytes(Bytes(5)), std::nullopt);
  EXPECT_EQ(IPEndpoint::fromBytes(Bytes(7)), std::nullopt);
}

// The default port applies when none is typed, and surrounding tabs and spaces are dropped. "BAC1"
// reads as port 47809 and "0x50" as 80. Port 0, an empty port, a space before the colon and octet
// texts such as "00001", "-1" and "+1" are refused.
TEST(IPEndpoint, ParsesText) {
  EXPECT_EQ(IPEndpoint::fromText("10.0.0.1", 47808), (IPEndpoint{ip(10, 0, 0, 1), 47808}));
  EXPECT_EQ(IPEndpoint::fromText("\t10.0.0.1:BAC1 ", 47808), (IPEndpoint{ip(10, 0, 0, 1), 47809}));
  EXPECT_EQ(IPEndpoint::fromText("192.168.001.2:0x50", 1), (IPEndpoint{ip(192, 168, 1, 2), 80}));
  for (const char* text : {"10.0.0.256", "10.0.0", "10.0.0.1:", "10.0.0.1:1:2", "10.00001.0.1", "10.0.0.-1",
                           "10.0.0.+1", "10..0.1", "10.0.0.1.", "", ":47808", "10.0.0.1:0", "10.0.0.1 :1"}) {
    EXPECT_EQ(IPEndpoint::fromText(text, 47808), std::nullopt) << text;
  }
}

// The address is one number. Out-of-range, negative or fractional numbers and a missing port must
// throw rather than yield an endpoint.
TEST(IPEndpoint, JSONIsAddressNumberAndPort) {
  const IPEndpoint endpoint{ip(192, 168, 1, 20), 47809};
  const auto j = nlohmann::json(endpoint);
  EXPECT_EQ(j, nlohmann::json::parse(R"({"address": 3232235796, "port": 47809})"));
  EXPECT_EQ(j.get<IPEndpoint>(), endpoint);
  // Out-of-range numbers must not wrap into a different endpoint.
  for (const char* text :
       {R"({"address": 4294967296, "port": 1})", R"({"address": 1, "port": 65536})",
        R"({"address": -1, "port": 1})", R"({"address": 1.5, "port": 1})", R"({"address": 1})"}) {
    EXPECT_THROW(nlohmann::json::parse(text).get<IPEndpoint>(), nlohmann::json::exception) << text;
  }
}

// The two {1, 2} entries collapse, leaving three distinct endpoints.
TEST(IPEndpoint, HashesMemberWise) {
  std::unordered_set<IPEndpoint> set{{1, 2}, {1, 2}, {1, 3}, {2, 2}};
  EXPECT_EQ(set.size(), 3u);
}

// The text is the network, then the MAC by its length. One octet is shown in decimal, six octets
// as an IP endpoint with 47808 omitted, and any other length as unseparated hex. An empty MAC
// leaves nothing after the colon.
TEST(NetworkAddress, DescriptionByMACLength) {
  const std::pair<NetworkAddress, std::string> cases[] = {
      {{5, {0x0A}}, "5:10"},
      {{5, {0x0A, 0x0B}}, "5:0A0B"},
      {{5, {}}, "5:"},
      {{5, {0xC0, 0xA8, 0x01, 0x14, 0xBA, 0xC0}}, "5:192.168.1.20"},
      {{5, {0xC0, 0xA8, 0x01, 0x14, 0xBA, 0xC1}}, "5:192.168.1.20:47809"},
      {{65535, {0xC0, 0xA8, 0x01, 0x14, 0xBA, 0xC0, 0x01}}, "65535:C0A80114BAC001"},
  };
  for (const auto& [address, text] : cases) EXPECT_EQ(address.description(), text);
}

TEST(NetworkAddress, BroadcastIsNetwork65535WithoutMAC) {
  EXPECT_EQ(NetworkAddress::broadcast, (NetworkAddress{0xFFFF, {}}));
}

// The MAC is a JSON array of numbers. A network or octet out of range, a non-array MAC or a
// missing MAC must throw. The duplicate of address collapses in the set, leaving four.
TEST(NetworkAddress, JSONAndHashing) {
  const NetworkAddress address{7, {0x0A, 0xFF}};
  EXPECT_EQ(nlohmann::json(address), nlohmann::json::parse(R"({"network": 7, "mac": [10, 255]})"));
  EXPECT_EQ(nlohmann::json(address).get<NetworkAddress>(), address);
  for (const char* text : {R"({"network": 65536, "mac": []})", R"({"network": 1, "mac": [256]})",
                           R"({"network": 1, "mac": 5})", R"({"network": 1})"}) {
    EXPECT_THROW(nlohmann::json::parse(text).get<NetworkAddress>(), nlohmann::json::exception) << text;
  }
  std::unordered_set<NetworkAddress> set{
      address, address, {7, {0x0A}}, {7, {0x0A, 0xFF, 0x00}}, {8, {0x0A, 0xFF}}};
  EXPECT_EQ(set.size(), 4u);
}

}  // namespace
}  // namespace bacnet
