/*
 * Checks the one-line description that FrameDescription builds from a raw BACnet/IP datagram: a
 * Kind (problem, other, request or response) and a text. Helpers wrap hex NPDU or APDU octets in a
 * datagram header, so each case spells out only the layer under test. expectDescriptions compares
 * whole descriptions and reports the case name on failure. The tests go layer by layer, then check
 * that texts from the wire are escaped and cut, that passwords never reach the text, and that
 * every cut of a frame still yields one printable line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BACnetCore/FrameDescription.hpp"
#include "tests/support/Hex.hpp"

namespace bacnet {
namespace {

using Kind = FrameDescription::Kind;
using test::hex;

// An Original-Unicast-NPDU datagram around the NPDU octets.
Bytes unicast(std::span<const std::uint8_t> npdu) {
  // The length field counts the whole datagram, its 4 header octets included: a 6-octet NPDU gives
  // 10, written big-endian as 00 0A in octets 2 and 3.
  const std::size_t length = 4 + npdu.size();
  Bytes datagram(length);
  datagram[0] = 0x81;
  datagram[1] = 0x0A;
  datagram[2] = static_cast<std::uint8_t>(length >> 8);
  datagram[3] = static_cast<std::uint8_t>(length);
  std::copy(npdu.begin(), npdu.end(), datagram.begin() + 4);
  return datagram;
}

Bytes unicast(const std::string& npdu) {
  // The temporary from hex lives until the span overload returns, and that overload copies its
  // octets.
  return unicast(hex(npdu));
}

// A datagram carrying the APDU octets with a plain NPDU header.
Bytes apdu(const std::string& octets) {
  // A case below sets the first of these octets to 2 and gets an NPDU version error, so it is the
  // version. With these two octets, the APDU starts at the third NPDU octet.
  return unicast("01 00 " + octets);
}

std::string repeated(const std::string& octets, int times) {
  std::string text;
  // Zero or a negative count gives an empty string.
  for (int i = 0; i < times; ++i) text += octets;
  return text;
}

struct Case {
  const char* name;
  Bytes datagram;
  FrameDescription expected;
};

void expectDescriptions(std::initializer_list<Case> cases) {
  // Compares kind and text together through FrameDescription's equality.
  for (const auto& c : cases) EXPECT_EQ(FrameDescription(c.datagram), c.expected) << c.name;
}

// Opening service data shared by the COV notification cases, which append further values or only
// the closing octets. The trailing space lets the hex strings be joined.
const std::string kCOVData = "09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 09 55 2E 44 41 AC 00 00 2F ";
// Undecodable datagrams all get this one text, whichever layer failed.
const std::string kInvalid = "not a valid BACnet/IP message";

TEST(FrameDescription, UndecodableLayersAreProblems) {
  // A failure at any layer gives the same problem: a short or foreign header, a length past the
  // datagram's end, an NPDU of another version or cut in its address, an unknown APDU type or no
  // APDU at all.
  expectDescriptions({
      {"three octets", hex("81 0A 00"), {Kind::problem, kInvalid}},
      {"not BACnet/IP", hex("82 0A 00 04"), {Kind::problem, kInvalid}},
      {"length beyond the datagram", hex("81 0A 00 09 01 00"), {Kind::problem, kInvalid}},
      {"NPDU version 2", unicast("02 00 10 08"), {Kind::problem, kInvalid}},
      {"NPDU cut in its address", unicast("01 20 FF"), {Kind::problem, kInvalid}},
      {"APDU type 8", apdu("80 00 00"), {Kind::problem, kInvalid}},
      {"no APDU", apdu(""), {Kind::problem, kInvalid}},
      {"empty datagram", Bytes{}, {Kind::problem, kInvalid}},
  });
}

TEST(FrameDescription, LinkAndNetworkMessagesAreOther) {
  // A BVLC result reads OK when its code is zero or absent; otherwise it shows the code in hex, up
  // to 8 octets. A 9-octet result also reads OK. Other functions show their hex code, except
  // Register-Foreign-Device, and network messages show their type in decimal, 0x12 as 18.
  expectDescriptions({
      {"result with code", hex("81 00 00 06 00 30"), {Kind::other, "BVLC result: 0x0030"}},
      {"result zero", hex("81 00 00 06 00 00"), {Kind::other, "BVLC result: OK"}},
      {"result empty", hex("81 00 00 04"), {Kind::other, "BVLC result: OK"}},
      {"result of 8 octets",
       hex("81 00 00 0C 01 00 00 00 00 00 00 00"),
       {Kind::other, "BVLC result: 0x100000000000000"}},
      {"result of 9 octets", hex("81 00 00 0D 00 00 00 00 00 00 00 00 01"), {Kind::other, "BVLC result: OK"}},
      {"Read-BDT", hex("81 02 00 04"), {Kind::other, "BVLC function 0x02"}},
      {"unknown function", hex("81 AB 00 04"), {Kind::other, "BVLC function 0xAB"}},
      {"Register-Foreign-Device", hex("81 05 00 06 00 3C"), {Kind::other, "Register-Foreign-Device"}},
      {"network message", unicast("01 80 12 00 01"), {Kind::other, "network message 18"}},
  });
}

TEST(FrameDescription, UnconfirmedServices) {
  // Who-Is limits appear only when the low limit is not above the high one. An I-Am of no device,
  // or a COV notification cut short, falls back to the bare service name. An empty value list
  // keeps the space after the object.
  expectDescriptions({
      {"Who-Is", apdu("10 08"), {Kind::request, "Who-Is"}},
      {"Who-Is with limits", apdu("10 08 09 0A 19 14"), {Kind::request, "Who-Is 10…20"}},
      {"Who-Is with limits out of order", apdu("10 08 09 06 19 05"), {Kind::request, "Who-Is"}},
      {"Who-Is forwarded", hex("81 04 00 0E C0 A8 01 14 BA C0 01 00 10 08"), {Kind::request, "Who-Is"}},
      {"I-Am",
       apdu("10 00 C4 02 00 04 D2 22 05 C4 91 03 22 03 E7"),
       {Kind::response, "I-Am device 1234, max APDU 1476, no-segmentation, vendor 999"}},
      {"I-Am of no device", apdu("10 00 C4 00 00 00 01 22 05 C4 91 03 22 03 E7"), {Kind::response, "I-Am"}},
      {"Who-Has", apdu("10 07 3D 04 00 41 42 43"), {Kind::request, "Who-Has"}},
      {"unknown service", apdu("10 0A"), {Kind::request, "unconfirmed-service-10"}},
      {"COV notification",
       apdu("10 02 " + kCOVData + "09 6F 2E 82 04 40 2F 4F"),
       {Kind::request, "UnconfirmedCOVNotification AV 3 present-value = 21.5, status-flags = fault"}},
      {"COV notification without values",
       apdu("10 02 09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 4F"),
       {Kind::request, "UnconfirmedCOVNotification AV 3 "}},
      {"COV notification cut short",
       apdu("10 02 09 01 1C 02 00 04 D2"),
       {Kind::request, "UnconfirmedCOVNotification"}},
  });
}

// Routed frames append two spaces and "(via network:address)". A one-octet address prints in
// decimal; a six-octet one prints as its first four octets in dotted form.
TEST(FrameDescription, ConfirmedRequests) {
  // A request names its service and invoke ID after '#', then whatever the data decode to: object
  // and property with any array index, written values with '@' and the priority, a lifetime or
  // cancel, a range. Types without an abbreviation are spelled out. ReadPropertyMultiple spells
  // out a single property but only counts larger requests. Data cut short leave just the service
  // and ID, and a segmented request shows its sequence number instead.
  expectDescriptions({
      {"ReadProperty",
       apdu("00 05 07 0C 0C 00 00 00 01 19 55"),
       {Kind::request, "ReadProperty #7 AI 1 present-value"}},
      {"ReadProperty with index",
       apdu("00 05 07 0C 0C 00 80 00 03 19 57 29 08"),
       {Kind::request, "ReadProperty #7 AV 3 priority-array[8]"}},
      {"ReadProperty of a type without abbreviation",
       apdu("00 05 07 0C 0C 02 40 00 04 19 4D"),
       {Kind::request, "ReadProperty #7 event-enrollment 4 object-name"}},
      {"ReadProperty cut short", apdu("00 05 07 0C 0C 00"), {Kind::request, "ReadProperty #7"}},
      {"segmented request", apdu("08 05 07 02 04 0C 0C 00"), {Kind::request, "ReadProperty #7 segment 2"}},
      {"ReadPropertyMultiple of one property",
       apdu("00 05 05 0E 0C 00 80 00 03 1E 09 55 1F"),
       {Kind::request, "ReadPropertyMultiple #5 AV 3 present-value"}},
      {"ReadPropertyMultiple of two properties",
       apdu("00 05 05 0E 0C 00 80 00 03 1E 09 55 09 6F 1F"),
       {Kind::request, "ReadPropertyMultiple #5 1 objects, 2 properties"}},
      {"WriteProperty of a binary value",
       apdu("00 05 03 0F 0C 01 40 00 02 19 55 3E 91 01 3F 49 08"),
       {Kind::request, "WriteProperty #3 BV 2 present-value = active @8"}},
      {"WriteProperty of a real",
       apdu("00 05 03 0F 0C 00 80 00 03 19 55 3E 44 42 C8 00 00 3F 49 08"),
       {Kind::request, "WriteProperty #3 AV 3 present-value = 100 @8"}},
      {"WriteProperty of two values without priority",
       apdu("00 05 03 0F 0C 00 80 00 03 19 55 3E 21 01 10 3F"),
       {Kind::request, "WriteProperty #3 AV 3 present-value = 1, false"}},
      {"SubscribeCOV cancellation",
       apdu("00 05 04 05 09 01 1C 00 00 00 01"),
       {Kind::request, "SubscribeCOV #4 AI 1 cancel"}},
      {"SubscribeCOV for 300 s",
       apdu("00 05 04 05 09 01 1C 00 00 00 01 29 01 3A 01 2C"),
       {Kind::request, "SubscribeCOV #4 AI 1 for 300 s"}},
      {"SubscribeCOV without lifetime",
       apdu("00 05 04 05 09 01 1C 00 00 00 01 29 00"),
       {Kind::request, "SubscribeCOV #4 AI 1 for 0 s"}},
      {"ConfirmedCOVNotification",
       apdu("00 05 09 01 " + kCOVData + "4F"),
       {Kind::request, "ConfirmedCOVNotification #9 AV 3 present-value = 21.5"}},
      {"DeviceCommunicationControl",
       apdu("00 05 01 11 09 05 19 01"),
       {Kind::request, "DeviceCommunicationControl #1 disable for 5 min"}},
      {"DeviceCommunicationControl without duration",
       apdu("00 05 01 11 19 02"),
       {Kind::request, "DeviceCommunicationControl #1 disable-initiation"}},
      {"ReinitializeDevice", apdu("00 05 02 14 09 01"), {Kind::request, "ReinitializeDevice #2 warmstart"}},
      {"ReadRange",
       apdu("00 05 06 1A 0C 05 00 00 01 19 83 3E 21 01 31 0A 3F"),
       {Kind::request, "ReadRange #6 TL 1 log-buffer from 1, 10 records"}},
      {"ReadRange backwards",
       apdu("00 05 06 1A 0C 05 00 00 01 19 83 3E 21 14 31 F6 3F"),
       {Kind::request, "ReadRange #6 TL 1 log-buffer from 20, -10 records"}},
      {"GetEventInformation", apdu("00 05 0A 1D"), {Kind::request, "GetEventInformation #10"}},
      {"unknown service", apdu("00 05 07 03 09 00"), {Kind::request, "service-3 #7"}},
      {"routed from network 5",
       unicast("01 0C 00 05 01 0A 00 05 07 0C 0C 00 00 00 01 19 55"),
       {Kind::request, "ReadProperty #7 AI 1 present-value  (via 5:10)"}},
      {"routed from a BACnet/IP node",
       unicast("01 08 00 05 06 C0 A8 01 14 BA C0 10 08"),
       {Kind::request, "Who-Is  (via 5:192.168.1.20)"}},
  });
}

TEST(FrameDescription, Answers) {
  // Acknowledgements are responses that add "ack" and what decodes, and a SimpleACK reads "OK".
  // Errors, rejects, aborts and negative SegmentACKs are problems, with an unknown reject reason
  // shown by number. A plain SegmentACK counts as other. Segments show their number, plus "(last)"
  // when no more follow.
  expectDescriptions({
      {"SimpleACK", apdu("20 03 0F"), {Kind::response, "WriteProperty #3 OK"}},
      {"ReadProperty-ACK",
       apdu("30 07 0C 0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F"),
       {Kind::response, "ReadProperty #7 ack AI 1 present-value = 21.5"}},
      {"ReadProperty-ACK of status flags",
       apdu("30 07 0C 0C 00 80 00 03 19 6F 3E 82 04 00 3F"),
       {Kind::response, "ReadProperty #7 ack AV 3 status-flags = –"}},
      {"ReadProperty-ACK without its list",
       apdu("30 07 0C 0C 00 00 00 01 19 55"),
       {Kind::response, "ReadProperty #7 ack"}},
      {"segment with more to follow",
       apdu("3C 07 02 04 0C 0C"),
       {Kind::response, "ReadProperty #7 ack segment 2"}},
      {"last segment", apdu("38 07 03 04 0C 0C"), {Kind::response, "ReadProperty #7 ack segment 3 (last)"}},
      {"ReadPropertyMultiple-ACK",
       apdu("30 05 0E 0C 00 80 00 03 1E 29 55 4E 44 41 AC 00 00 4F 1F"),
       {Kind::response, "ReadPropertyMultiple #5 ack 1 objects, 1 properties"}},
      {"ReadRange-ACK",
       apdu("30 06 1A 0C 05 00 00 01 19 83 3A 05 C0 49 01 "
            "5E 0E A4 7C 03 05 02 B4 0A 1E 00 00 0F 1E 2C 41 AC 00 00 1F 5F"),
       {Kind::response, "ReadRange #6 ack 1 records"}},
      {"ReadRange-ACK with more",
       apdu("30 06 1A 0C 05 00 00 01 19 83 3A 05 20 49 00 5E 5F"),
       {Kind::response, "ReadRange #6 ack 0 records, more follow"}},
      {"GetEventInformation-ACK",
       apdu("30 0A 1D 0E 0C 00 00 00 01 19 01 2A 05 60 3E 19 00 19 00 19 00 3F 49 00 5A 05 E0 "
            "6E 21 03 21 03 21 03 6F 0F 19 01"),
       {Kind::response, "GetEventInformation #10 ack 1 events, more follow"}},
      {"ACK of a service without details", apdu("30 07 06 00"), {Kind::response, "AtomicReadFile #7 ack"}},
      {"Error",
       apdu("50 07 0C 91 02 91 20"),
       {Kind::problem, "ReadProperty #7 error: property, unknown-property"}},
      {"Reject", apdu("60 07 09"), {Kind::problem, "Reject #7: unrecognized-service"}},
      {"Reject with unknown reason", apdu("60 07 4D"), {Kind::problem, "Reject #7: reject-reason-77"}},
      {"Abort", apdu("70 07 04"), {Kind::problem, "Abort #7: segmentation-not-supported"}},
      {"Abort from the server", apdu("71 07 04"), {Kind::problem, "Abort #7: segmentation-not-supported"}},
      {"SegmentACK", apdu("40 07 02 04"), {Kind::other, "SegmentACK #7 sequence 2, window 4"}},
      {"negative SegmentACK", apdu("42 07 02 04"), {Kind::problem, "SegmentACK #7 NAK sequence 2, window 4"}},
  });
}

// Texts that a client chose arrive in the log as one line, and long ones are cut.
TEST(FrameDescription, ForeignTextsStayOnOneLine) {
  // A character string of 300 repeated octets, far past the 120 characters a description keeps.
  const std::string longText = "75 FE 01 2D 00 " + repeated("78 ", 300);
  expectDescriptions({
      {"line break and override in a written name",
       apdu("00 05 03 0F 0C 00 80 00 03 19 4D 3E 75 07 00 61 0A 62 E2 80 AE 3F"),
       {Kind::request, "WriteProperty #3 AV 3 object-name = a\\nb\\u{202E}"}},
      {"line separator in UTF-16",
       apdu("30 07 0C 0C 00 80 00 03 19 4D 3E 75 05 04 20 28 00 41 3F"),
       {Kind::response, "ReadProperty #7 ack AV 3 object-name = \\u{2028}A"}},
      {"C1 control in ISO 8859-1",
       apdu("30 07 0C 0C 00 80 00 03 19 1C 3E 74 05 85 41 42 3F"),
       {Kind::response, "ReadProperty #7 ack AV 3 description = \\u{0085}AB"}},
      {"long ReadProperty-ACK",
       apdu("30 07 0C 0C 00 80 00 03 19 1C 3E " + longText + "3F"),
       {Kind::response, "ReadProperty #7 ack AV 3 description = " + std::string(120, 'x') + "…"}},
      {"long written value",
       apdu("00 05 03 0F 0C 00 80 00 03 19 1C 3E " + longText + "3F"),
       {Kind::request, "WriteProperty #3 AV 3 description = " + std::string(120, 'x') + "…"}},
      {"long COV value",
       apdu("10 02 09 01 1C 02 00 04 D2 2C 00 80 00 03 39 00 4E 09 1C 2E " + longText + "2F 4F"),
       {Kind::request, "UnconfirmedCOVNotification AV 3 description = " + std::string(120, 'x') + "…"}},
  });
}

// The device-management password is a secret: whether the request decodes or not, it never shows.
TEST(FrameDescription, NeverShowsAPassword) {
  const std::string password = "Tr0ub4dor&3";
  // The same password octets under each service's own leading octet.
  const std::string dccField = "2D 0C 00 54 72 30 75 62 34 64 6F 72 26 33 ";
  const std::string rdField = "1D 0C 00 54 72 30 75 62 34 64 6F 72 26 33 ";
  // A decoded request says only ", with password". An invalid mode or state, a segment or an
  // acknowledgement gives no details past the name, ID and segment number.
  const Case cases[] = {
      {"DeviceCommunicationControl",
       apdu("00 05 01 11 09 05 19 01 " + dccField),
       {Kind::request, "DeviceCommunicationControl #1 disable for 5 min, with password"}},
      {"password first",
       apdu("00 05 01 11 " + dccField + "19 00"),
       {Kind::request, "DeviceCommunicationControl #1 enable, with password"}},
      {"invalid mode",
       apdu("00 05 01 11 19 03 " + dccField),
       {Kind::request, "DeviceCommunicationControl #1"}},
      {"segmented",
       apdu("08 05 01 00 04 11 19 01 " + dccField),
       {Kind::request, "DeviceCommunicationControl #1 segment 0"}},
      {"routed",
       unicast("01 0C 00 05 01 0A 00 05 01 11 19 01 " + dccField),
       {Kind::request, "DeviceCommunicationControl #1 disable, with password  (via 5:10)"}},
      {"as an acknowledgement",
       apdu("30 01 11 19 01 " + dccField),
       {Kind::response, "DeviceCommunicationControl #1 ack"}},
      {"ReinitializeDevice",
       apdu("00 05 02 14 09 00 " + rdField),
       {Kind::request, "ReinitializeDevice #2 coldstart, with password"}},
      {"ReinitializeDevice with invalid state",
       apdu("00 05 02 14 09 02 " + rdField),
       {Kind::request, "ReinitializeDevice #2"}},
  };
  for (const auto& c : cases) {
    const FrameDescription description(c.datagram);
    EXPECT_EQ(description, c.expected) << c.name;
    // Looking for just the first four characters also catches a shortened copy of the password.
    EXPECT_EQ(description.text.find(password.substr(0, 4)), std::string::npos) << c.name;
  }
}

// Every cut of a valid NPDU still gives one printable line (and, being noexcept, never throws).
TEST(FrameDescription, EveryCutOfAFrameGivesALine) {
  // Cuts fall inside escaped strings, value lists, a routing address and a password field.
  const Bytes npdus[] = {
      hex("01 00 00 05 03 0F 0C 00 80 00 03 19 4D 3E 75 07 00 61 0A 62 E2 80 AE 3F 49 08"),
      hex("01 00 10 02 " + kCOVData + "09 6F 2E 82 04 40 2F 4F"),
      hex("01 0C 00 05 01 0A 00 05 01 11 09 05 19 01 2D 0C 00 54 72 30 75 62 34 64 6F 72 26 33"),
  };
  for (const auto& npdu : npdus) {
    // Runs from 0 to the full size, so the empty NPDU and the whole frame are both covered.
    for (std::size_t length = 0; length <= npdu.size(); ++length) {
      // unicast sizes the header for each cut, so only the NPDU is short, not the BVLC length.
      const FrameDescription description(unicast(std::span(npdu).first(length)));
      EXPECT_FALSE(description.text.empty());
      // The cast makes UTF-8 octets, such as those of the ellipsis, count as 0x80 or above, so
      // only control characters below 0x20 fail.
      for (const char c : description.text) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << description;
    }
  }
}

}  // namespace
}  // namespace bacnet
