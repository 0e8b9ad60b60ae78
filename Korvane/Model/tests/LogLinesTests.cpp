/*
 * Tests the log line builders, which turn frames, raw bytes, write requests and system messages
 * into kinded LogSegments. Each builder is checked with timestamps hidden and shown. Shown inserts
 * one 14-character timestamp segment at the front and otherwise leaves the line as it is.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "BACnetCore/ObjectID.hpp"
#include "Korvane/Model/LogLines.hpp"
#include "tests/support/Hex.hpp"

namespace korvane::loglines {
namespace {

using Kind = LogSegment::Kind;
using Frame = simulator::SimulatorEngine::Frame;
using bacnet::FrameDescription;
using bacnet::IPEndpoint;
using std::chrono::system_clock;

// A moment given in local time, so the expected text does not depend on the machine's time zone.
system_clock::time_point localTime(int hour, int minute, int second, int millisecond) {
  // Built through mktime, so the expected clock text holds in any time zone.
  std::tm parts{};
  parts.tm_year = 2024 - 1900;
  // tm_mon counts from zero, so 2 is March.
  parts.tm_mon = 2;
  parts.tm_mday = 5;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // -1 lets mktime decide whether daylight saving time applies.
  parts.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&parts)) + std::chrono::milliseconds(millisecond);
}

const auto moment = localTime(21, 4, 9, 45);
// The clock text plus two spaces, 14 characters, shared by the shown-timestamp cases.
const LogSegment stamp{Kind::timestamp, "21:04:09.045  "};

IPEndpoint endpoint(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint16_t port) {
  return {a << 24 | b << 16 | c << 8 | d, port};
}

TEST(LogTimestamp, IsLocalTimeWithMillisecondsAndTwoSpaces) {
  struct Case {
    system_clock::time_point date;
    std::string text;
  };
  // Midnight and the last millisecond of the day check the zero padding and the width.
  for (const Case& c : {Case{moment, "21:04:09.045  "}, Case{localTime(0, 0, 0, 0), "00:00:00.000  "},
                        Case{localTime(23, 59, 59, 999), "23:59:59.999  "}}) {
    EXPECT_EQ(timestampSegment(c.date, Timestamps::shown), (LogSegment{Kind::timestamp, c.text}));
    EXPECT_EQ(c.text.size(), 14u);
  }
  EXPECT_EQ(timestampSegment(moment, Timestamps::hidden), std::nullopt);
}

TEST(LogFrameLine, ArrowKindEndpointAndDescription) {
  const auto client = endpoint(192, 168, 1, 20, 47808);
  struct Case {
    const char* name;
    bool outgoing;
    FrameDescription::Kind described;
    Kind kind;
    const char* arrow;
  };
  // Problem frames get the warning kind in both directions. Other frames follow the direction:
  // outgoing as response, incoming as request.
  const Case cases[] = {
      {"incoming request", false, FrameDescription::Kind::request, Kind::request, "\u2190 "},
      {"outgoing ComplexACK", true, FrameDescription::Kind::response, Kind::response, "\u2192 "},
      {"outgoing Error", true, FrameDescription::Kind::problem, Kind::warning, "\u2192 "},
      {"incoming Reject", false, FrameDescription::Kind::problem, Kind::warning, "\u2190 "},
      {"outgoing other", true, FrameDescription::Kind::other, Kind::response, "\u2192 "},
      {"incoming other", false, FrameDescription::Kind::other, Kind::request, "\u2190 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame frame{.outgoing = c.outgoing, .endpoint = client, .bytes = {}, .date = moment};
    const FrameDescription description(c.described, "Description");
    const LogLine withoutTime{
        {c.kind, c.arrow}, {Kind::meta, "192.168.1.20          "}, {c.kind, "Description"}};
    EXPECT_EQ(frameLine(frame, description, Timestamps::hidden), withoutTime);

    LogLine withTime = withoutTime;
    withTime.insert(withTime.begin(), stamp);
    EXPECT_EQ(frameLine(frame, description, Timestamps::shown), withTime);
  }
}

TEST(LogFrameLine, EndpointFillsTwentyOneColumns) {
  struct Case {
    IPEndpoint endpoint;
    std::string column;
  };
  // The longest endpoint takes 21 characters, so exactly one space follows it.
  const Case cases[] = {
      {endpoint(10, 0, 0, 1, 47808), "10.0.0.1              "},
      {endpoint(10, 0, 0, 1, 47809), "10.0.0.1:47809        "},
      {endpoint(255, 255, 255, 255, 65535), "255.255.255.255:65535 "},
  };
  for (const Case& c : cases) {
    const Frame frame{.outgoing = false, .endpoint = c.endpoint, .bytes = {}, .date = moment};
    const LogLine line =
        frameLine(frame, FrameDescription(FrameDescription::Kind::request, "x"), Timestamps::hidden);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[1], (LogSegment{Kind::meta, c.column}));
  }
}

TEST(LogRawBytesLine, UpperCaseHexIndentedUnderTheEndpoint) {
  const bacnet::Bytes whoIs = bacnet::test::hex("81 0b 00 0c 01 20 ff ff 00 ff 10 08");
  // The indent is 16 spaces with timestamps and 2 without, which puts the bytes under the endpoint
  // column.
  EXPECT_EQ(rawBytesLine(whoIs, Timestamps::shown),
            (LogLine{{Kind::meta, std::string(16, ' ') + "81 0B 00 0C 01 20 FF FF 00 FF 10 08"}}));
  EXPECT_EQ(rawBytesLine(whoIs, Timestamps::hidden),
            (LogLine{{Kind::meta, "  81 0B 00 0C 01 20 FF FF 00 FF 10 08"}}));
  // Empty bytes still give the indent.
  EXPECT_EQ(rawBytesLine({}, Timestamps::hidden), (LogLine{{Kind::meta, "  "}}));
}

TEST(LogRawBytesLine, NeverShowsTheDevicePassword) {
  // DeviceCommunicationControl, enable, password "secret" (73 65 63 72 65 74).
  const bacnet::Bytes request =
      bacnet::test::hex("81 0A 00 15 01 04 00 05 01 11 19 00 2D 07 00 73 65 63 72 65 74");
  const LogLine line = rawBytesLine(request, Timestamps::hidden);
  ASSERT_EQ(line.size(), 1u);
  // Each password byte becomes 2A, so the dump keeps its length.
  EXPECT_EQ(line[0].text, "  81 0A 00 15 01 04 00 05 01 11 19 00 2D 07 00 2A 2A 2A 2A 2A 2A");
  EXPECT_EQ(line[0].text.find("73 65 63"), std::string::npos);
}

TEST(LogWrittenLine, ObjectPropertyValuesPriorityAndClient) {
  using bacnet::BACnetValue;
  const auto client = endpoint(192, 168, 1, 20, 47809);
  struct Case {
    const char* name;
    bacnet::WriteRequest request;
    std::string text;
  };
  // The object type is abbreviated and the priority written as "@8". The enumerated 1 on a binary
  // output reads "active", and the array index is left out.
  const Case cases[] = {
      {"with priority",
       {.object = {bacnet::ObjectType::analogValue, 3},
        .reference = {bacnet::PropertyID::presentValue, std::nullopt},
        .values = {BACnetValue::makeReal(21.5f)},
        .priority = 8},
       "\u270E AV 3 present-value = 21.5 @8"},
      {"without priority, array index not shown",
       {.object = {bacnet::ObjectType::binaryOutput, 7},
        .reference = {bacnet::PropertyID::presentValue, 2},
        .values = {BACnetValue::makeEnumerated(1)},
        .priority = std::nullopt},
       "\u270E BO 7 present-value = active"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The client follows the text with its port, even the default 47809 shown here.
    const LogLine withoutTime{{Kind::text, c.text}, {Kind::meta, "  192.168.1.20:47809"}};
    EXPECT_EQ(writtenLine(c.request, client, moment, Timestamps::hidden), withoutTime);
    LogLine withTime = withoutTime;
    withTime.insert(withTime.begin(), stamp);
    EXPECT_EQ(writtenLine(c.request, client, moment, Timestamps::shown), withTime);
  }
}

TEST(LogSystemLine, FramedTextOfKindSystem) {
  // The text sits between "--- " and " ---" as one system segment.
  EXPECT_EQ(systemLine("Stopped", moment, Timestamps::hidden), (LogLine{{Kind::system, "--- Stopped ---"}}));
  EXPECT_EQ(systemLine("Stopped", moment, Timestamps::shown),
            (LogLine{stamp, {Kind::system, "--- Stopped ---"}}));
}

}  // namespace
}  // namespace korvane::loglines
