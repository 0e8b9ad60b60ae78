#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BACnetCore/ObjectID.hpp"
#include "SimulatorCore/PasswordHash.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace simulator {

// The settings of the simulated device itself.
struct DeviceConfiguration {
  // One row of the device's object list.
  struct Entry {
    bacnet::ObjectID id;
    std::string name;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  static constexpr std::array<std::uint32_t, 3> maxAPDUChoices{1476, 480, 206};
  static constexpr std::size_t maxPasswordLength = 20;
  // The highest number the settings offer: 4194303 is the wildcard that every device answers to.
  static constexpr std::uint32_t highestInstance = bacnet::ObjectID::maxInstance - 1;

  // Only the low 22 bits reach the object identifier; a device above 4194303 is never announced.
  std::uint32_t instance = 0;
  std::string name;
  std::string description;
  std::string location;
  // Unsigned so that no value outside what the device can report is ever held. Any value is safe:
  // a reply is held to the smaller of this and the client's own limit.
  std::uint32_t maxAPDU = 1476;
  bool supportsReadPropertyMultiple = true;
  bool supportsCOV = true;
  std::optional<PasswordHash> password;  // none: every protected request is accepted
  std::uint32_t databaseRevision = 1;

  bacnet::ObjectID objectID() const;

  // Empty text removes the password; other text is hashed with a fresh salt.
  void setPassword(std::string_view password);
  bool hasPassword() const { return password.has_value(); }
  // True when no password is set; false when one is set and the client sent none.
  bool passwordMatches(const std::optional<std::string>& sent) const;

  // The device first, then every object whose identifier no earlier object has.
  static std::vector<Entry> objectListEntries(const DeviceConfiguration& device,
                                              const std::vector<SimulatedObject>& objects);
  static bool objectListChanged(const DeviceConfiguration& oldDevice,
                                const std::vector<SimulatedObject>& oldObjects,
                                const DeviceConfiguration& newDevice,
                                const std::vector<SimulatedObject>& newObjects);

  friend bool operator==(const DeviceConfiguration&, const DeviceConfiguration&) = default;
};

std::ostream& operator<<(std::ostream& out, const DeviceConfiguration::Entry& entry);
// Tells only whether a password is set.
std::ostream& operator<<(std::ostream& out, const DeviceConfiguration& device);

// The password is written as salt and digest under "passwordHash", never as text.
void to_json(nlohmann::json& json, const DeviceConfiguration& device);
// Only "instance" and "name" are required. A plain "password" text (older files) is
// hashed on reading and wins over a stored hash. A "passwordHash" with an "iterations" key (a
// slowly derived form) is refused. Throws JSONReadError.
void from_json(const nlohmann::json& json, DeviceConfiguration& device);

}  // namespace simulator
