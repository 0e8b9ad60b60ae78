/*
 * Number lookups, names and printing for the two device-management requests. Raw numbers become
 * modes and states by indexing allModes and allStates, so those arrays must list the cases in the
 * order of their numbers. The stream operators show only whether a password is present.
 */
#include "BACnetCore/DeviceManagement.hpp"

#include <ostream>

#include "BACnetCore/APDU.hpp"

namespace bacnet {

bool isDeviceManagement(std::uint8_t service) {
  // An unknown service number converts to none and so gives false.
  const auto known = confirmedService(service);
  return known == ConfirmedService::deviceCommunicationControl ||
         known == ConfirmedService::reinitializeDevice;
}

std::optional<DeviceCommunicationControl::Mode> DeviceCommunicationControl::modeFromRawValue(
    std::uint32_t rawValue) {
  // The mode's number is its position in allModes: 1 gives disable, and 3 gives none.
  if (rawValue >= allModes.size()) return std::nullopt;
  return allModes[rawValue];
}

std::string_view DeviceCommunicationControl::bacnetName(Mode mode) {
  switch (mode) {
    case Mode::enable:
      return "enable";
    case Mode::disable:
      return "disable";
    case Mode::disableInitiation:
      return "disable-initiation";
  }
  // Reached only for a value outside the enumeration, which gets an empty name.
  return {};
}

std::optional<ReinitializeDevice::State> ReinitializeDevice::stateFromRawValue(std::uint32_t rawValue) {
  // The same lookup by position: 0 gives coldstart, and 2 gives none.
  if (rawValue >= allStates.size()) return std::nullopt;
  return allStates[rawValue];
}

std::string_view ReinitializeDevice::bacnetName(State state) {
  switch (state) {
    case State::coldstart:
      return "coldstart";
    case State::warmstart:
      return "warmstart";
  }
  return {};
}

std::ostream& operator<<(std::ostream& os, DeviceCommunicationControl::Mode mode) {
  return os << DeviceCommunicationControl::bacnetName(mode);
}

std::ostream& operator<<(std::ostream& os, ReinitializeDevice::State state) {
  return os << ReinitializeDevice::bacnetName(state);
}

std::ostream& operator<<(std::ostream& os, const DeviceCommunicationControl& request) {
  os << "DeviceCommunicationControl{" << request.mode;
  if (request.minutes) os << ", " << *request.minutes << " min";
  // Only the presence of the password is printed, never its text.
  return os << (request.password ? ", <password set>" : "") << '}';
}

std::ostream& operator<<(std::ostream& os, const ReinitializeDevice& request) {
  return os << "ReinitializeDevice{" << request.state << (request.password ? ", <password set>" : "") << '}';
}

}  // namespace bacnet
