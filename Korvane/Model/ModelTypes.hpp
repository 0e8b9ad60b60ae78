#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

// The small value types of the application model.
namespace korvane {

// Where the device listens: the loopback address only, or every IPv4 interface.
enum class ListenAddress { localhost, anyInterface };

// The JSON and settings form: "localhost" or "anyInterface".
std::string_view rawValue(ListenAddress address);
std::optional<ListenAddress> listenAddressFromRaw(std::string_view raw);

enum class SimulatorState { stopped, running };

// The frame counters of the footer.
struct SimulatorStatistics {
  std::int64_t requests = 0;
  std::int64_t responses = 0;
  std::int64_t errors = 0;

  friend bool operator==(const SimulatorStatistics&, const SimulatorStatistics&) = default;
};

std::ostream& operator<<(std::ostream& out, ListenAddress address);
std::ostream& operator<<(std::ostream& out, SimulatorState state);
std::ostream& operator<<(std::ostream& out, const SimulatorStatistics& statistics);

}  // namespace korvane
