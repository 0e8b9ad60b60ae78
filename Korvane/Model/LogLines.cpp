/*
 * Builds the log's lines as lists of kinded segments: frames, their raw bytes, writes a client
 * made, and framed system lines, each optionally led by a local-time timestamp. Endpoints are
 * padded to one column width and raw bytes indented to start beneath them, so lines of different
 * kinds line up.
 */
#include "Korvane/Model/LogLines.hpp"

#include <array>
#include <ctime>

#include "BACnetCore/BACnetNames.hpp"
#include "BACnetCore/PasswordMask.hpp"
#include "BACnetCore/TextUtils.hpp"
#include "BACnetCore/ValueFormatter.hpp"

namespace korvane::loglines {

namespace {

using Kind = LogSegment::Kind;

// The longest endpoint text, "255.255.255.255:65535", fills the column exactly.
constexpr std::size_t endpointColumns = 21;
// The raw bytes start under the endpoint: after the timestamp (14) and the arrow with its space (2).
constexpr std::size_t rawIndentWithTimestamp = 16;
constexpr std::size_t rawIndentWithoutTimestamp = 2;

// Writes the lowest `digits` decimal digits with leading zeros, e.g. 7 with 2 gives "07" and 45
// with 3 gives "045"; the buffer holds three, so `digits` must not exceed 3.
void appendDigits(std::string& text, unsigned value, int digits) {
  std::array<char, 3> buffer{};
  for (int i = digits - 1; i >= 0; --i) {
    buffer[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.append(buffer.data(), static_cast<std::size_t>(digits));
}

std::string paddedEndpoint(const bacnet::IPEndpoint& endpoint) {
  std::string text = endpoint.description();
  // resize pads shorter text with spaces and cuts anything longer than the column.
  text.resize(endpointColumns, ' ');
  return text;
}

void prependTimestamp(LogLine& line, std::chrono::system_clock::time_point date, Timestamps timestamps) {
  if (auto stamp = timestampSegment(date, timestamps)) line.push_back(std::move(*stamp));
}

}  // namespace

std::optional<LogSegment> timestampSegment(std::chrono::system_clock::time_point date,
                                           Timestamps timestamps) {
  if (timestamps == Timestamps::hidden) return std::nullopt;
  using namespace std::chrono;
  // Splits the time into whole seconds and the millisecond remainder, e.g. 0.3456 s past a second
  // gives 345 ms. The seconds go through localtime_r, and the text is "HH:MM:SS.mmm" plus two
  // spaces, 14 characters in all.
  const auto seconds = floor<std::chrono::seconds>(date);
  const auto milliseconds =
      duration_cast<std::chrono::milliseconds>(floor<std::chrono::milliseconds>(date) - seconds);
  const std::time_t time = system_clock::to_time_t(seconds);
  std::tm local{};
  localtime_r(&time, &local);

  std::string text;
  text.reserve(14);
  appendDigits(text, static_cast<unsigned>(local.tm_hour), 2);
  text += ':';
  appendDigits(text, static_cast<unsigned>(local.tm_min), 2);
  text += ':';
  appendDigits(text, static_cast<unsigned>(local.tm_sec), 2);
  text += '.';
  appendDigits(text, static_cast<unsigned>(milliseconds.count()), 3);
  text += "  ";
  return LogSegment{Kind::timestamp, std::move(text)};
}

LogLine frameLine(const simulator::SimulatorEngine::Frame& frame, const bacnet::FrameDescription& description,
                  Timestamps timestamps) {
  // A problem frame is a warning in either direction; otherwise outgoing frames are responses and
  // incoming frames requests.
  const Kind kind = description.kind == bacnet::FrameDescription::Kind::problem ? Kind::warning
                    : frame.outgoing                                            ? Kind::response
                                                                                : Kind::request;
  LogLine line;
  line.reserve(4);
  prependTimestamp(line, frame.date, timestamps);
  line.push_back({kind, frame.outgoing ? "\u2192 " : "\u2190 "});
  line.push_back({Kind::meta, paddedEndpoint(frame.endpoint) + ' '});
  line.push_back({kind, description.text});
  return line;
}

LogLine rawBytesLine(std::span<const std::uint8_t> datagram, Timestamps timestamps) {
  // Passwords in the datagram are masked before the bytes become hex.
  const bacnet::Bytes masked = bacnet::maskPasswords(datagram);
  // 16 columns with a timestamp (14 for it, 2 for the arrow) and 2 without, so the hex starts
  // under the endpoint.
  std::string text(timestamps == Timestamps::shown ? rawIndentWithTimestamp : rawIndentWithoutTimestamp, ' ');
  text += bacnet::hexString(masked);
  return {LogSegment{Kind::meta, std::move(text)}};
}

LogLine writtenLine(const bacnet::WriteRequest& request, const bacnet::IPEndpoint& from,
                    std::chrono::system_clock::time_point now, Timestamps timestamps) {
  const auto property = request.reference.property.rawValue;
  const auto objectType = request.object.type.rawValue;
  std::string text = "\u270E ";
  text += bacnet::BACnetNames::objectShortText(request.object);
  text += ' ';
  text += bacnet::BACnetNames::propertyName(property);
  text += " = ";
  text += bacnet::ValueFormatter::describeList(request.values, property, objectType);
  // A request with priority 8 gets " @8"; without a priority nothing is appended.
  if (request.priority) {
    text += " @";
    text += std::to_string(*request.priority);
  }

  LogLine line;
  prependTimestamp(line, now, timestamps);
  line.push_back({Kind::text, std::move(text)});
  line.push_back({Kind::meta, "  " + from.description()});
  return line;
}

LogLine systemLine(std::string_view text, std::chrono::system_clock::time_point now, Timestamps timestamps) {
  LogLine line;
  prependTimestamp(line, now, timestamps);
  std::string framed = "--- ";
  framed += text;
  framed += " ---";
  line.push_back({Kind::system, std::move(framed)});
  return line;
}

}  // namespace korvane::loglines
