#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "BACnetCore/FrameDescription.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/ServiceRecords.hpp"
#include "Korvane/Model/LogSegment.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"

// The layout of every kind of log line. The model decides when a line is written; these functions
// only say what it holds, so they are pure and know nothing of the buffer.
namespace korvane::loglines {

// Whether lines begin with the time (the user's "timestamps" option).
enum class Timestamps { shown, hidden };

// "HH:mm:ss.SSS" in local time and two spaces, or none when timestamps are hidden.
std::optional<LogSegment> timestampSegment(std::chrono::system_clock::time_point date, Timestamps timestamps);

// An arrow (← received, → sent), the client's endpoint in 21 columns and the frame's description,
// stamped with the frame's own time.
LogLine frameLine(const simulator::SimulatorEngine::Frame& frame, const bacnet::FrameDescription& description,
                  Timestamps timestamps);

// The datagram's octets in hexadecimal, indented to the endpoint column of the frame line above.
// Device passwords are masked before they are written.
LogLine rawBytesLine(std::span<const std::uint8_t> datagram, Timestamps timestamps);

// What a client wrote: object, property, values, priority and the client's endpoint.
LogLine writtenLine(const bacnet::WriteRequest& request, const bacnet::IPEndpoint& from,
                    std::chrono::system_clock::time_point now, Timestamps timestamps);

// "--- text ---" for the start, the stop and the device-management events.
LogLine systemLine(std::string_view text, std::chrono::system_clock::time_point now, Timestamps timestamps);

}  // namespace korvane::loglines
