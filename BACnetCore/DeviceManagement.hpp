#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "BACnetCore/RequestFailure.hpp"

namespace bacnet {

// The two requests by which a client manages the device. Their password is a
// secret: it is handed to the device for comparison only, and no text form of
// these records (operator<<, test output, frame texts) ever shows it.

// Switches the device's communication on, off, or off for its own initiatives,
// optionally for a number of minutes.
struct DeviceCommunicationControl {
  enum class Mode : std::uint32_t { enable = 0, disable = 1, disableInitiation = 2 };
  static constexpr std::array<Mode, 3> allModes{Mode::enable, Mode::disable, Mode::disableInitiation};

  // The context tag of the password in the service data.
  static constexpr std::uint8_t passwordTag = 2;

  Mode mode = Mode::enable;
  std::optional<std::uint16_t> minutes;  // none: no time limit
  std::optional<std::string> password;

  // The mode with this number; none for 3 and above.
  static std::optional<Mode> modeFromRawValue(std::uint32_t rawValue);
  // "enable", "disable", "disable-initiation".
  static std::string_view bacnetName(Mode mode);

  friend bool operator==(const DeviceCommunicationControl&, const DeviceCommunicationControl&) = default;
};

// Restarts the device.
struct ReinitializeDevice {
  enum class State : std::uint32_t { coldstart = 0, warmstart = 1 };
  static constexpr std::array<State, 2> allStates{State::coldstart, State::warmstart};

  // The context tag of the password in the service data.
  static constexpr std::uint8_t passwordTag = 1;

  State state = State::coldstart;
  std::optional<std::string> password;

  // The state with this number; none for any other.
  static std::optional<State> stateFromRawValue(std::uint32_t rawValue);
  // "coldstart", "warmstart".
  static std::string_view bacnetName(State state);

  friend bool operator==(const ReinitializeDevice&, const ReinitializeDevice&) = default;
};

// Whether a confirmed service choice is one of the two above: the requests that carry the device's
// password, and the only ones a device answers while its communication is disabled.
bool isDeviceManagement(std::uint8_t service);

// The answer to a request whose password does not match: error class security, code password-failure.
inline const RequestFailure passwordFailure{
    RequestFailure::Error{RequestFailure::ErrorClass::security, RequestFailure::ErrorCode::passwordFailure}};

// Print the mode or state, the minutes and whether a password is set; never the password.
std::ostream& operator<<(std::ostream& os, DeviceCommunicationControl::Mode mode);
std::ostream& operator<<(std::ostream& os, ReinitializeDevice::State state);
std::ostream& operator<<(std::ostream& os, const DeviceCommunicationControl& request);
std::ostream& operator<<(std::ostream& os, const ReinitializeDevice& request);

}  // namespace bacnet
