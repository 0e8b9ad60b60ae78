#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "Korvane/Model/ModelTypes.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

// Everything the user composes: where the device listens, its port, the device and its objects.
struct SimulatorProject {
  // BAC1: the port of a new project, and the one assumed while the typed port text names none.
  static constexpr std::uint16_t defaultPort = 47809;

  ListenAddress listenAddress = ListenAddress::localhost;
  std::uint16_t port = defaultPort;
  simulator::DeviceConfiguration device;
  std::vector<simulator::SimulatedObject> objects;

  friend bool operator==(const SimulatorProject&, const SimulatorProject&) = default;

  // The air handling unit every new installation starts with; new object ids at each call.
  static SimulatorProject example();
  // An empty device (instance 1234, named "Korvane") at the given address and port.
  static SimulatorProject empty(ListenAddress listenAddress, std::uint16_t port);

  // Pretty-printed JSON with every object's keys sorted by name.
  std::string jsonText() const;
  // Strict reading: a missing key, a wrong type or a bad device or object fails the whole file
  // (simulator::JSONReadError). Objects whose id an earlier object already has get fresh ids, so an
  // edit addressed by id always lands on one row.
  static SimulatorProject fromJSONText(std::string_view text);
};

// The port as the header shows it: "BAC0" to "BACF" for 47808 to 47823, else decimal.
std::string portText(std::uint16_t port);

std::ostream& operator<<(std::ostream& out, const SimulatorProject& project);

}  // namespace korvane
