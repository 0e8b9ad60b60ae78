#include "SimulatorCore/DeviceConfiguration.hpp"

#include <nlohmann/json.hpp>
#include <ostream>
#include <unordered_set>

#include "BACnetCore/TextUtils.hpp"
#include "SimulatorCore/JSONReading.hpp"

namespace simulator {

namespace {

constexpr std::string_view hashKey = "passwordHash";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly `length` octets as hexadecimal text in either case.
template <std::size_t length>
bacnet::Bytes octets(const nlohmann::json& value, std::string_view key) {
  const std::string text = jsonread::string(value, key);
  if (text.size() != length * 2) jsonread::fail(key, "expected " + std::to_string(length) + " octets in hex");
  bacnet::Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) {
    const int high = hexValue(text[2 * i]);
    const int low = hexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) jsonread::fail(key, "expected hexadecimal digits");
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return bytes;
}

std::optional<PasswordHash> readHash(const nlohmann::json& json) {
  namespace read = jsonread;
  read::object(json, hashKey);
  // An iteration count beside the digest marks a slowly derived hash, a form no release of the
  // program wrote. Its digest is not the salted one checked here: read as one, it would turn the
  // right password away for ever without a word. So it is refused like a hash that cannot be read,
  // whatever the count holds.
  if (json.contains("iterations"))
    read::fail("iterations", "a hash derived with an iteration count is not read");
  return PasswordHash{read::field(json, "salt", octets<PasswordHash::saltLength>),
                      read::field(json, "digest", octets<PasswordHash::digestLength>)};
}

}  // namespace

bacnet::ObjectID DeviceConfiguration::objectID() const {
  return bacnet::ObjectID(bacnet::ObjectType::device, instance);
}

void DeviceConfiguration::setPassword(std::string_view text) {
  if (text.empty()) {
    password.reset();
  } else {
    password = PasswordHash::make(text);
  }
}

bool DeviceConfiguration::passwordMatches(const std::optional<std::string>& sent) const {
  if (!password) return true;
  if (!sent) return false;
  return password->matches(*sent);
}

std::vector<DeviceConfiguration::Entry> DeviceConfiguration::objectListEntries(
    const DeviceConfiguration& device, const std::vector<SimulatedObject>& objects) {
  std::vector<Entry> entries{{device.objectID(), device.name}};
  std::unordered_set<bacnet::ObjectID> seen;
  for (const SimulatedObject& object : objects) {
    if (seen.insert(object.objectID()).second) entries.push_back({object.objectID(), object.name});
  }
  return entries;
}

bool DeviceConfiguration::objectListChanged(const DeviceConfiguration& oldDevice,
                                            const std::vector<SimulatedObject>& oldObjects,
                                            const DeviceConfiguration& newDevice,
                                            const std::vector<SimulatedObject>& newObjects) {
  return objectListEntries(oldDevice, oldObjects) != objectListEntries(newDevice, newObjects);
}

std::ostream& operator<<(std::ostream& out, const DeviceConfiguration::Entry& entry) {
  return out << entry.id << " \"" << entry.name << "\"";
}

std::ostream& operator<<(std::ostream& out, const DeviceConfiguration& device) {
  return out << "device " << device.instance << " \"" << device.name << "\" maxAPDU " << device.maxAPDU
             << (device.hasPassword() ? " with password" : " without password") << " revision "
             << device.databaseRevision;
}

void to_json(nlohmann::json& json, const DeviceConfiguration& device) {
  json = {{"instance", device.instance},
          {"name", device.name},
          {"description", device.description},
          {"location", device.location},
          {"maxAPDU", device.maxAPDU},
          {"supportsReadPropertyMultiple", device.supportsReadPropertyMultiple},
          {"supportsCOV", device.supportsCOV},
          {"databaseRevision", device.databaseRevision}};
  if (device.password) {
    json[hashKey] = {{"salt", bacnet::hexString(device.password->salt, "")},
                     {"digest", bacnet::hexString(device.password->digest, "")}};
  }
}

void from_json(const nlohmann::json& json, DeviceConfiguration& device) {
  namespace read = jsonread;
  read::object(json, "device");
  DeviceConfiguration result{
      // Any unsigned 32-bit number: one beyond the identifier's 22 bits loads and is never announced.
      read::field(json, "instance", read::uint32),
      read::field(json, "name", read::string),
      read::optionalField(json, "description", read::string, std::string()),
      read::optionalField(json, "location", read::string, std::string()),
      // The device reports it as an unsigned 32-bit number, so only what that holds is taken; a length
      // too short for an answer costs the client an abort, never the whole file.
      read::optionalField(json, "maxAPDU", read::uint32, std::uint32_t{1476}),
      read::optionalField(json, "supportsReadPropertyMultiple", read::boolean, true),
      read::optionalField(json, "supportsCOV", read::boolean, true),
      read::optionalField(json, hashKey, read::nested(hashKey, readHash), std::optional<PasswordHash>()),
      read::optionalField(json, "databaseRevision", read::uint32, std::uint32_t{1}),
  };
  // Older files kept the text itself; it is hashed now, so the next write holds only
  // the hash. Being the text the user last put in the file, it wins over a stored hash.
  if (const nlohmann::json* plain = read::member(json, "password")) {
    result.setPassword(read::string(*plain, "password"));
  }
  device = std::move(result);
}

}  // namespace simulator
