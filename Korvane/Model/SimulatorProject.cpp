/*
 * Builds and converts SimulatorProject values: the built-in example air handling unit, an empty
 * project, and the round trip through JSON text. Writing puts the listen address's stored name,
 * the port, the device and the objects into one nlohmann object and dumps it with two-space
 * indentation. Reading parses the text and requires every key. It checks the port's range and the
 * address name, and reads the device and the objects through the simulator's JSON readers. Object
 * ids are made unique while reading, so a file with repeated ids still loads, with fresh ids for
 * the repeats.
 */
#include "Korvane/Model/SimulatorProject.hpp"

#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include "BACnetCore/BACnetPort.hpp"
#include "BACnetCore/NumberText.hpp"
#include "SimulatorCore/JSONReading.hpp"

namespace korvane {

namespace {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::Simulation;

constexpr std::uint32_t degreesCelsius = 62;
constexpr std::uint32_t pascals = 53;
constexpr std::uint32_t percent = 98;
constexpr std::uint32_t noUnits = SimulatedObject::noUnits;

// One row of the example table; exampleObjects copies each field into a SimulatedObject.
struct ExampleRow {
  ObjectKind kind;
  std::uint32_t instance;
  const char* name;
  double value;
  std::uint32_t units;
  const char* description;
  double covIncrement;
  Simulation simulation;
};

// Sets only kind, range and period; any other Simulation field keeps its default.
Simulation simulation(Simulation::Kind kind, double minimum, double maximum, double period) {
  Simulation result;
  result.kind = kind;
  result.minimum = minimum;
  result.maximum = maximum;
  result.period = period;
  return result;
}

// Kind none: the simulation clock leaves objects with it out of its values.
const Simulation noSimulation = simulation(Simulation::Kind::none, 0, 100, 10);

std::vector<SimulatedObject> exampleObjects() {
  const ExampleRow rows[] = {
      {ObjectKind::analogInput, 1, "Supply air temperature", 18.4, degreesCelsius, "After the heating coil",
       0.1, simulation(Simulation::Kind::sine, 17.5, 19.5, 60)},
      {ObjectKind::analogInput, 2, "Return air temperature", 21.7, degreesCelsius, "", 0.1,
       simulation(Simulation::Kind::sine, 21, 22.5, 180)},
      {ObjectKind::analogInput, 3, "Outside air temperature", 6.2, degreesCelsius, "", 0.1, noSimulation},
      {ObjectKind::analogInput, 4, "Supply air pressure", 180, pascals, "", 2,
       simulation(Simulation::Kind::random, 170, 190, 5)},
      {ObjectKind::analogValue, 1, "Supply air setpoint", 18.5, degreesCelsius, "Operator setpoint", 0.1,
       noSimulation},
      {ObjectKind::analogOutput, 1, "Heating valve", 32, percent, "", 1, noSimulation},
      {ObjectKind::analogOutput, 2, "Supply fan speed", 65, percent, "", 1, noSimulation},
      {ObjectKind::binaryInput, 1, "Supply fan running", 1, noUnits, "", 0.1, noSimulation},
      {ObjectKind::binaryInput, 2, "Filter alarm", 0, noUnits, "", 0.1,
       simulation(Simulation::Kind::toggle, 0, 1, 30)},
      {ObjectKind::binaryOutput, 1, "Supply fan enable", 1, noUnits, "", 0.1, noSimulation},
      {ObjectKind::multiStateValue, 1, "Operating mode", 2, noUnits, "", 0.1, noSimulation},
  };
  std::vector<SimulatedObject> objects;
  for (const auto& row : rows) {
    SimulatedObject object;
    object.kind = row.kind;
    object.instance = row.instance;
    object.name = row.name;
    object.value = row.value;
    object.units = row.units;
    object.description = row.description;
    object.covIncrement = row.covIncrement;
    object.simulation = row.simulation;
    objects.push_back(std::move(object));
  }
  // The state texts go to the last row, the multi-state Operating mode, so that row must stay last
  // in the table.
  objects.back().stateTexts = {"Off", "Comfort", "Night"};
  return objects;
}

simulator::DeviceConfiguration makeDevice(std::uint32_t instance, std::string name, std::string description,
                                          std::string location) {
  simulator::DeviceConfiguration device;
  device.instance = instance;
  device.name = std::move(name);
  device.description = std::move(description);
  device.location = std::move(location);
  device.maxAPDU = 1476;
  device.supportsReadPropertyMultiple = true;
  device.supportsCOV = true;
  // Every device made here starts at revision 1; load then puts it above the current one.
  device.databaseRevision = 1;
  return device;
}

std::uint16_t readPort(const nlohmann::json& value, std::string_view key) {
  const std::uint32_t port = simulator::jsonread::uint32(value, key);
  // The value is read as a 32-bit unsigned number, so anything above 65535 is failed here, before
  // the narrowing cast.
  if (port > 65535) simulator::jsonread::fail(key, "expected an integer from 0 to 65535");
  return static_cast<std::uint16_t>(port);
}

ListenAddress readListenAddress(const nlohmann::json& value, std::string_view key) {
  const auto address = listenAddressFromStoredName(simulator::jsonread::string(value, key));
  // Any name other than the two stored ones is failed.
  if (!address) simulator::jsonread::fail(key, "expected \"localhost\" or \"anyInterface\"");
  return *address;
}

}  // namespace

SimulatorProject SimulatorProject::example() {
  SimulatorProject project;
  project.listenAddress = ListenAddress::localhost;
  project.port = defaultPort;
  project.device = makeDevice(1201, "AHU-01", "Air handling unit", "Roof plant room");
  project.objects = exampleObjects();
  return project;
}

SimulatorProject SimulatorProject::empty(ListenAddress listenAddress, std::uint16_t port) {
  SimulatorProject project;
  project.listenAddress = listenAddress;
  project.port = port;
  // The empty project keeps the caller's address and port but has no objects.
  project.device = makeDevice(1234, "Korvane", "", "");
  return project;
}

std::string SimulatorProject::jsonText() const {
  // nlohmann's object type keeps its keys sorted, so every level is written in name order.
  nlohmann::json json;
  json["listenAddress"] = std::string(storedName(listenAddress));
  json["port"] = port;
  json["device"] = device;
  json["objects"] = objects;
  // dump(2) indents each level by two spaces.
  return json.dump(2);
}

SimulatorProject SimulatorProject::fromJSONText(std::string_view text) {
  namespace read = simulator::jsonread;
  const nlohmann::json json = simulator::parseJSON(text);
  // The root must be a JSON object; errors about it are reported under the name project.
  const auto& root = read::object(json, "project");
  SimulatorProject project;
  project.listenAddress = read::field(root, "listenAddress", readListenAddress);
  project.port = read::field(root, "port", readPort);
  project.device = read::field(root, "device", read::nested("device", [](const nlohmann::json& value) {
                                 return value.get<simulator::DeviceConfiguration>();
                               }));
  const auto& objects = read::required(root, "objects");
  // objects must be an array; each item is read with its errors reported under objects.
  if (!objects.is_array()) read::fail("objects", "expected an array");
  std::set<simulator::UUID> seen;
  for (const auto& item : objects) {
    auto object = read::nested(
        "objects", [](const nlohmann::json& value) { return value.get<SimulatedObject>(); })(item, "objects");
    while (!seen.insert(object.id).second) object.id = simulator::UUID::random();
    project.objects.push_back(std::move(object));
  }
  return project;
}

std::string portText(std::uint16_t port) {
  // A port that BACnetPort can name is shown by that name; any other as its decimal digits.
  if (auto name = bacnet::BACnetPort::name(port)) return *name;
  return bacnet::decimal(port);
}

std::ostream& operator<<(std::ostream& out, const SimulatorProject& project) {
  // One line: address and port, the device, then the object count.
  return out << "project " << project.listenAddress << ":" << project.port << " " << project.device << ", "
             << project.objects.size() << " objects";
}

}  // namespace korvane
