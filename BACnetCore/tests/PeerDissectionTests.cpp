// Frames from our encoders, read by a third-party BACnet dissector (tshark): each must dissect
// with the expected field values and without a malformed packet or an expert error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/TextUtils.hpp"

namespace bacnet {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Function = BVLL::Function;
using Fields = std::vector<std::pair<std::string, std::string>>;

// One frame for tshark to dissect, with the checks that apply to it. Fields a case does not list
// are still printed as columns for that packet but are not compared.
struct PeerCase {
  const char* name;
  Bytes datagram;
  Fields expected;  // tshark field name and its value as tshark prints it
};

// Builds the UDP payload from the inside out: the APDU octets go into an NPDU, and its octets go
// into a BVLL message. With the defaults the frame is an original unicast with no destination
// network and no reply expected. The source endpoint reaches only the BVLL, where the
// Forwarded-NPDU case needs it.
Bytes datagram(const APDU& apdu, std::optional<NetworkAddress> destination = {}, bool expectingReply = false,
               Function function = Function::originalUnicastNPDU, std::optional<IPEndpoint> source = {}) {
  return BVLL(function, source, NPDU(apdu.encoded(), std::move(destination), expectingReply).encoded())
      .encoded();
}

// ReadProperty of analog-input 5, present-value; the acknowledgement adds the value 21.5.
const Bytes kReadProperty{0x0C, 0x00, 0x00, 0x00, 0x05, 0x19, 0x55};
const Bytes kReadPropertyACK{0x0C, 0x00, 0x00, 0x00, 0x05, 0x19, 0x55,
                             0x3E, 0x44, 0x41, 0xAC, 0x00, 0x00, 0x3F};

// The order of this list is the order of the packets in the capture. The test pairs the Nth tshark
// output line with the Nth case, so a case can be inserted anywhere here without changing any
// index.
std::vector<PeerCase> peerCases() {
  // Shared by the broadcast, routed and forwarded cases, which differ only in how this same APDU
  // is wrapped.
  const APDU whoIs = APDU::UnconfirmedRequest{8, {}};
  return {
      {"Who-Is broadcast",
       datagram(whoIs, {}, false, Function::originalBroadcastNPDU),
       {{"bvlc.function", "0x0b"}, {"bacapp.type", "1"}, {"bacapp.unconfirmed_service", "8"}}},
      {"ReadProperty request",
       datagram(APDU::ConfirmedRequest{1, 12, kReadProperty, {}, false, 0x05}, {}, true),
       {{"bvlc.function", "0x0a"},
        {"bacnet.control_expect", "1"},
        {"bacapp.type", "0"},
        {"bacapp.max_adpu_size", "5"},
        {"bacapp.invoke_id", "1"},
        {"bacapp.confirmed_service", "12"},
        {"bacapp.instance_number", "5"},
        {"bacapp.property_identifier", "85"}}},
      {"ComplexACK",
       datagram(APDU::ComplexACK{1, 12, kReadPropertyACK, {}}),
       {{"bacapp.type", "3"},
        {"bacapp.invoke_id", "1"},
        {"bacapp.confirmed_service", "12"},
        {"bacapp.property_identifier", "85"}}},
      {"SimpleACK",
       datagram(APDU::SimpleACK{2, 15}),
       {{"bacapp.type", "2"}, {"bacapp.invoke_id", "2"}, {"bacapp.confirmed_service", "15"}}},
      {"Error",
       datagram(APDU::Error{3, 12, 2, 32}),
       {{"bacapp.type", "5"},
        {"bacapp.invoke_id", "3"},
        {"bacapp.confirmed_service", "12"},
        {"bacapp.error_class", "2"},
        {"bacapp.error_code", "32"}}},
      {"Reject",
       datagram(APDU::Reject{4, 9}),
       {{"bacapp.type", "6"}, {"bacapp.invoke_id", "4"}, {"bacapp.reject_reason", "9"}}},
      {"Abort from server",
       datagram(APDU::Abort{5, 4, true}),
       {{"bacapp.type", "7"}, {"bacapp.SRV", "1"}, {"bacapp.invoke_id", "5"}, {"bacapp.abort_reason", "4"}}},
      {"SegmentACK",
       datagram(APDU::SegmentACK{6, 2, 4, true, true}),
       {{"bacapp.type", "4"},
        {"bacapp.invoke_id", "6"},
        {"bacapp.sequence_number", "2"},
        {"bacapp.window_size", "4"}}},
      {"routed Who-Is to every network",
       datagram(whoIs, NetworkAddress::broadcast, false, Function::originalBroadcastNPDU),
       {{"bacnet.control_dest", "1"},
        {"bacnet.dnet", "65535"},
        {"bacnet.dlen", "0"},
        {"bacnet.hopc", "255"},
        {"bacapp.unconfirmed_service", "8"}}},
      {"routed reply to a remote node",
       datagram(APDU::ComplexACK{7, 12, kReadPropertyACK, {}}, NetworkAddress{5, {0x0A}}),
       {{"bacnet.dnet", "5"}, {"bacnet.dlen", "1"}, {"bacnet.hopc", "255"}, {"bacapp.type", "3"}}},
      {"Forwarded-NPDU",
       datagram(whoIs, {}, false, Function::forwardedNPDU, IPEndpoint{0xC0A80114, 47808}),
       {{"bvlc.function", "0x04"},
        {"bvlc.fwd_ip", "192.168.1.20"},
        {"bvlc.fwd_port", "47808"},
        {"bacapp.unconfirmed_service", "8"}}},
  };
}

// The shell's command -v exits with status 0 only when it finds the tool. Any other status,
// including a shell that could not start, reads as absent.
bool toolAvailable(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A private directory that goes away with the test.
struct TemporaryDirectory {
  // Set only after mkdtemp has succeeded, so the destructor never removes a directory this object
  // did not create.
  fs::path path;
  TemporaryDirectory() {
    // mkdtemp replaces the trailing XXXXXX in the buffer itself. That is why the pattern is a
    // mutable string passed through data() and then read back as the path.
    std::string pattern = (fs::temp_directory_path() / "korvane-dissect-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    path = pattern;
  }
  // Recursive, so the hex text, the capture and the tool logs written into the directory go with
  // it.
  ~TemporaryDirectory() { fs::remove_all(path); }
};

// text2pcap's input: every packet starts again at offset 000000.
std::string hexDump(const std::vector<PeerCase>& cases) {
  // Example for a 20-octet datagram: two lines, "000000" followed by 16 octets, then "000010"
  // followed by the last 4. The next case starts again at 000000, which is how text2pcap tells
  // where one packet ends.
  std::string text;
  for (const auto& c : cases) {
    for (std::size_t offset = 0; offset < c.datagram.size(); offset += 16) {
      const auto line =
          std::span(c.datagram).subspan(offset, std::min<std::size_t>(16, c.datagram.size() - offset));
      // The offset is printed as three octets, high first, joined with no separator, so it always
      // shows as six hex digits.
      const std::uint8_t offsetOctets[] = {static_cast<std::uint8_t>(offset >> 16),
                                           static_cast<std::uint8_t>(offset >> 8),
                                           static_cast<std::uint8_t>(offset)};
      text += hexString(offsetOctets, "") + "  " + hexString(line) + '\n';
    }
  }
  return text;
}

// Single quotes keep a temporary path that contains spaces as one shell argument.
std::string quoted(const fs::path& path) {
  return '\'' + path.string() + '\'';
}

// getline yields nothing for a trailing separator, so one empty piece is added by hand: "a\tb\t"
// gives three pieces, and a last empty tshark column still counts. Empty text gives no pieces at
// all.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::stringstream stream(text);
  for (std::string piece; std::getline(stream, piece, separator);) pieces.push_back(piece);
  if (!text.empty() && text.back() == separator) pieces.emplace_back();
  return pieces;
}

// Collects everything the command writes to standard output and returns its non-empty lines. The
// exit status is not looked at, and a failed popen gives an empty list, which the callers' size
// checks then report.
std::vector<std::string> outputLines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  std::string output;
  char buffer[4096];
  while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  for (auto& line : split(output, '\n')) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// Expert severity as tshark numbers it (comment, chat, note, warning, error).
constexpr unsigned long kExpertError = 0x00800000;

TEST(PeerDissection, TsharkReadsOurFramesAsIntended) {
  // Skipped rather than failed, so machines without these command-line tools still run the rest of
  // the suite.
  if (!toolAvailable("tshark") || !toolAvailable("text2pcap")) {
    GTEST_SKIP() << "tshark and text2pcap are not installed; the dissection check needs both";
  }
  const auto cases = peerCases();
  // Created before any file is written, so every exit path, including a failed ASSERT, removes the
  // directory.
  const TemporaryDirectory dir;
  // The unnamed stream is flushed and closed at the end of this statement, before text2pcap reads
  // the file.
  std::ofstream(dir.path / "frames.txt") << hexDump(cases);
  // text2pcap wraps each packet in IPv4 and UDP headers with these addresses and ports, so tshark
  // sees ordinary UDP datagrams. Its messages go to a log file rather than into the test output.
  const std::string convert = "text2pcap -q -4 127.0.0.1,127.0.0.1 -u 47809,47809 " +
                              quoted(dir.path / "frames.txt") + " " + quoted(dir.path / "frames.pcap") +
                              " 2>" + quoted(dir.path / "text2pcap.log");
  ASSERT_EQ(std::system(convert.c_str()), 0) << convert;

  // One column per field that any case checks, after the frame's problem columns.
  std::vector<std::string> columns{"_ws.malformed", "_ws.expert.severity", "_ws.expert.message"};
  for (const auto& c : cases) {
    for (const auto& [field, value] : c.expected) {
      // A field checked by several cases gets a single column; the same search later finds its
      // index.
      if (std::find(columns.begin(), columns.end(), field) == columns.end()) columns.push_back(field);
    }
  }
  // The -d option makes tshark dissect port 47809, the port given to text2pcap, as BVLC. With
  // occurrence=a, a field that appears several times prints all its values joined by commas, so an
  // expected value must match that whole joined text.
  std::string dissect = "tshark -r " + quoted(dir.path / "frames.pcap") +
                        " -d udp.port==47809,bvlc -T fields -E separator=/t -E occurrence=a -E aggregator=,";
  for (const auto& column : columns) dissect += " -e " + column;
  dissect += " 2>" + quoted(dir.path / "tshark.log");
  const auto lines = outputLines(dissect);
  // The tab separators keep each packet's line non-empty even when every column is blank, so there
  // is one line per packet.
  ASSERT_EQ(lines.size(), cases.size()) << dissect;

  // The BVLC length field shows up only in the verbose text: tshark marks one that disagrees with
  // the datagram as an "invalid length", without a malformed packet when it is too short.
  const auto verbose = outputLines("tshark -r " + quoted(dir.path / "frames.pcap") +
                                   " -d udp.port==47809,bvlc -V 2>/dev/null | grep BVLC-Length");
  ASSERT_EQ(verbose.size(), cases.size());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // The length field must state the datagram's own size in octets.
    EXPECT_THAT(verbose[i],
                HasSubstr("of " + std::to_string(c.datagram.size()) + " bytes BACnet packet length"))
        << c.name;
    const auto values = split(lines[i], '\t');
    ASSERT_EQ(values.size(), columns.size()) << c.name << ": " << lines[i];
    // tshark leaves the malformed column empty for a packet it did not flag. The expert messages
    // are printed to show why it failed.
    EXPECT_EQ(values[0], "") << c.name << " is malformed: " << values[2];
    // A packet may carry several expert items, joined by commas, and each must be below error
    // severity. An empty column splits into no pieces, so a packet without expert items passes.
    for (const auto& severity : split(values[1], ',')) {
      EXPECT_LT(std::stoul(severity), kExpertError) << c.name << ": " << values[2];
    }
    for (const auto& [field, value] : c.expected) {
      // The index of the field's column within the tab-separated values, found by the same search
      // that built the column list.
      const auto column = std::find(columns.begin(), columns.end(), field) - columns.begin();
      EXPECT_EQ(values[column], value) << c.name << ", " << field;
    }
  }
}

}  // namespace
}  // namespace bacnet
