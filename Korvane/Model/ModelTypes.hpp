#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "BACnetCore/FrameDescription.hpp"

class QObject;

// The small value types of the application model.
namespace korvane {

// Where the device listens: the loopback address only, or every IPv4 interface.
enum class ListenAddress { localhost, anyInterface };

// The JSON and settings form: "localhost" or "anyInterface".
std::string_view storedName(ListenAddress address);
std::optional<ListenAddress> listenAddressFromStoredName(std::string_view name);

enum class SimulatorState { stopped, running };

// Why the project file is written: after a change, or at the program's end, this copy's last chance
// to keep its project.
enum class SaveOccasion { change, quit };

// The frame counters of the footer.
struct SimulatorStatistics {
  std::int64_t requests = 0;
  std::int64_t responses = 0;
  std::int64_t errors = 0;

  // Counts one frame: every frame received is a request; a frame sent is a response or an error
  // by its kind, and is not counted otherwise (a notification, say). `kindOfSent` is asked only
  // for a frame sent, so a received one is never described for this. Gives whether it counted.
  template <typename KindOfSent>
  bool count(bool outgoing, KindOfSent kindOfSent) {
    if (!outgoing) {
      ++requests;
      return true;
    }
    const bacnet::FrameDescription::Kind kind = kindOfSent();
    if (kind == bacnet::FrameDescription::Kind::response) {
      ++responses;
      return true;
    }
    if (kind == bacnet::FrameDescription::Kind::problem) {
      ++errors;
      return true;
    }
    return false;
  }

  friend bool operator==(const SimulatorStatistics&, const SimulatorStatistics&) = default;
};

// How the log shows its lines, as one value: kept in the settings, followed by the log, shown by the
// menu's toggles and the footer's popover.
struct LogOptions {
  bool autoscroll = true;
  bool timestamps = true;
  bool showRaw = false;
  friend bool operator==(const LogOptions&, const LogOptions&) = default;
};

// Stops the program when called off the thread of `owner`: a programming error, so it stops every
// build, not only a debugging one.
void requireMainThread(const QObject& owner);

std::ostream& operator<<(std::ostream& out, ListenAddress address);
std::ostream& operator<<(std::ostream& out, SimulatorState state);
std::ostream& operator<<(std::ostream& out, const SimulatorStatistics& statistics);

}  // namespace korvane
