#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "BACnetCore/PasswordMask.hpp"
#include "tests/support/Hex.hpp"

namespace bacnet {
namespace {

using test::hex;

// A whole BACnet/IP datagram (unicast, expecting a reply) around a confirmed request's service data.
std::string datagram(const std::string& service, const std::string& data) {
  const std::size_t length = 4 + 2 + 4 + hex(data).size();
  char header[64];
  std::snprintf(header, sizeof header, "81 0A %02zX %02zX 01 04 00 05 01 ", length >> 8, length & 0xFF);
  return header + service + " " + data;
}

TEST(MaskPasswords, ReplacesThePasswordText) {
  const std::pair<std::string, std::string> cases[] = {
      {datagram("11", "09 05 19 01 2D 07 00 73 65 63 72 65 74"),
       datagram("11", "09 05 19 01 2D 07 00 2A 2A 2A 2A 2A 2A")},
      {datagram("14", "09 01 1B 00 70 77"), datagram("14", "09 01 1B 00 2A 2A")},
      // Every occurrence, whatever the order of the fields.
      {datagram("11", "2A 00 41 19 01 2A 00 42"), datagram("11", "2A 00 2A 19 01 2A 00 2A")},
      // Character set and length stay; an empty text has nothing to mask.
      {datagram("11", "19 01 29 00"), datagram("11", "19 01 29 00")},
      {datagram("11", "19 01 2B 04 00 41"), datagram("11", "19 01 2B 04 2A 2A")},
      // Tag 2 is no password of ReinitializeDevice; lists are skipped whole.
      {datagram("14", "09 01 2A 00 41 3E 1A 00 41 3F"), datagram("14", "09 01 2A 00 41 3E 1A 00 41 3F")},
      // A password cut short by the end of the frame: masked from its header on.
      {datagram("11", "19 01 2D 07 00 73 65 63"), datagram("11", "19 01 2A 2A 2A 2A 2A 2A")},
      // Forwarded from another node.
      {"81 04 00 15 C0 A8 01 14 BA C0 01 04 00 05 01 11 19 01 2A 00 41",
       "81 04 00 15 C0 A8 01 14 BA C0 01 04 00 05 01 11 19 01 2A 00 2A"},
      // Octets after the frame's length are not part of it.
      {"81 0A 00 0F 01 04 00 05 01 11 19 01 2A 00 41 2A 00 41",
       "81 0A 00 0F 01 04 00 05 01 11 19 01 2A 00 2A 2A 00 41"},
      // A segment of a request cannot be walked: all of its data are masked.
      {"81 0A 00 11 01 04 08 05 01 00 04 11 19 01 2A 00 41",
       "81 0A 00 11 01 04 08 05 01 00 04 11 2A 2A 2A 2A 2A"},
  };
  for (const auto& [datagram, expected] : cases) {
    EXPECT_EQ(maskPasswords(hex(datagram)), hex(expected)) << datagram;
  }
}

TEST(MaskPasswords, LeavesEveryOtherDatagramUnchanged) {
  const std::string cases[] = {
      datagram("11", "09 05 19 01"),
      datagram("0C", "0C 00 80 00 03 19 55 2A 00 41"),  // ReadProperty
      "81 0A 00 0E 01 00 30 01 11 19 01 2A 00 41",      // ComplexACK with service choice 17
      "81 0B 00 0A 01 00 10 08 2A 00",                  // Who-Is
      "81 0A 00 0A 01 80 00 11 2A 00",                  // network-layer message
      "81 05 00 06 00 3C",                              // Register-Foreign-Device
      "81 0A 00 20 01 04",                              // length beyond the datagram
      "82 0A 00 04",
      "",
  };
  for (const std::string& datagram : cases) {
    EXPECT_EQ(maskPasswords(hex(datagram)), hex(datagram)) << datagram;
  }
}

}  // namespace
}  // namespace bacnet
