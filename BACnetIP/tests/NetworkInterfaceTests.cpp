/*
 * Checks NetworkInterface::broadcastCapable, which narrows the system's interface address records
 * to those a broadcast can leave through. One test feeds single records, each marked kept or not:
 * loopback, down, point-to-point, non-IPv4, a zero address and a missing broadcast address are all
 * dropped. Another feeds a mixed list and checks order and duplicates.
 */
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "BACnetIP/NetworkInterface.hpp"

namespace bacnet {
namespace {

using Record = NetworkInterface::Record;

// An up, running, broadcast-capable interface; the cases add or remove flags from it.
constexpr unsigned int upBroadcast = IFF_UP | IFF_BROADCAST | IFF_RUNNING | IFF_MULTICAST;

TEST(NetworkInterface, KeepsOnlyUpBroadcastIPv4AddressesOffLoopback) {
  struct Case {
    const char* what;
    Record record;
    bool kept;
  };
  // The loopback flag rules a record out even when it also claims broadcast and carries a
  // broadcast address.
  const std::vector<Case> cases = {
      {"ethernet", {"eth0", upBroadcast, AF_INET, 0xC0A8010A, 0xC0A801FF}, true},
      {"loopback", {"lo", IFF_UP | IFF_LOOPBACK | IFF_RUNNING, AF_INET, 0x7F000001, std::nullopt}, false},
      {"loopback claiming broadcast",
       {"lo", upBroadcast | IFF_LOOPBACK, AF_INET, 0x7F000001, 0x7FFFFFFF},
       false},
      {"down", {"eth1", IFF_BROADCAST | IFF_MULTICAST, AF_INET, 0x0A000005, 0x0A0000FF}, false},
      {"point-to-point",
       {"ppp0", IFF_UP | IFF_POINTOPOINT | IFF_RUNNING, AF_INET, 0x0A400001, 0x0A400002},
       false},
      {"IPv6", {"eth0", upBroadcast, AF_INET6, 0, std::nullopt}, false},
      {"link layer", {"eth0", upBroadcast, AF_PACKET, 0, std::nullopt}, false},
      {"no address", {"eth2", upBroadcast, AF_UNSPEC, 0, std::nullopt}, false},
      {"0.0.0.0", {"eth3", upBroadcast, AF_INET, 0, 0xFFFFFFFF}, false},
      {"no broadcast address", {"eth4", upBroadcast, AF_INET, 0x0A000105, std::nullopt}, false},
  };
  for (const Case& c : cases) {
    std::vector<NetworkInterface> expected;
    // Kept records come back as name, address and broadcast; only the kept case is dereferenced,
    // and it has a broadcast address.
    if (c.kept) expected.push_back({c.record.name, c.record.address, *c.record.broadcast});
    // Each record goes in alone, so the result is empty or that one record; the label names the
    // failing case.
    EXPECT_EQ(NetworkInterface::broadcastCapable(std::vector{c.record}), expected) << c.what;
  }
}

TEST(NetworkInterface, KeepsTheSystemsOrderAndEveryAddressOnceEvenOnOneInterface) {
  const std::vector<Record> records = {
      {"eth0", upBroadcast, AF_PACKET, 0, std::nullopt},
      {"wlan0", upBroadcast, AF_INET, 0xC0A8B20C, 0xC0A8B2FF},
      {"eth0", upBroadcast, AF_INET, 0xC0A8010A, 0xC0A801FF},
      {"eth0", upBroadcast, AF_INET, 0x0A000105, 0x0A0001FF},
      {"wlan0", upBroadcast, AF_INET, 0xC0A8B20C, 0xC0A8B2FF},
  };
  // The repeated wlan0 record is dropped, while eth0's two IPv4 addresses both stay, in the order
  // the records give them.
  const std::vector<NetworkInterface> expected = {
      {"wlan0", 0xC0A8B20C, 0xC0A8B2FF},
      {"eth0", 0xC0A8010A, 0xC0A801FF},
      {"eth0", 0x0A000105, 0x0A0001FF},
  };
  EXPECT_EQ(NetworkInterface::broadcastCapable(records), expected);
}

}  // namespace
}  // namespace bacnet
