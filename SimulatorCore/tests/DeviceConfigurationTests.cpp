/*
 * Tests DeviceConfiguration: which entries its object list holds, which edits count as object-list
 * changes, the salted password hash and how it stays out of printed and JSON forms. It also covers
 * JSON reading with its defaults, the migration of a plain password and the inputs it refuses.
 * Local helpers build a configuration with a given instance and name, and a bare object of a given
 * kind, instance and name.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/JSONReading.hpp"

namespace simulator {
namespace {

using bacnet::ObjectID;
using bacnet::ObjectType;
using Entry = DeviceConfiguration::Entry;

// Kept in named constants so that no failure message spells a password out.
const std::string typedPassword = "correct horse";
const std::string otherPassword = "correct hors";

// Every other field keeps its default, so the tests change only what they check.
DeviceConfiguration device(std::uint32_t instance = 1234, std::string name = "Plant") {
  DeviceConfiguration result;
  result.instance = instance;
  result.name = std::move(name);
  return result;
}

SimulatedObject object(ObjectKind kind, std::uint32_t instance, std::string name) {
  SimulatedObject result;
  result.kind = kind;
  result.instance = instance;
  result.name = std::move(name);
  return result;
}

// Instance 4194304 lies past the 22-bit instance range and shows up as instance 0, so it collides
// with the later analog input 0. The first of the two keeps its place and name, and "Low" is left
// out. The device instance is reduced the same way: 4194304 + 9 gives 9.
TEST(DeviceConfigurationTest, EntriesListTheDeviceThenTheFirstOfEachIdentifier) {
  const std::vector<SimulatedObject> objects{
      object(ObjectKind::analogInput, 4194304, "High"),
      object(ObjectKind::analogValue, 0, "Value"),
      object(ObjectKind::analogInput, 0, "Low"),
  };
  const std::vector<Entry> expected{
      {ObjectID(ObjectType::device, 1234), "Plant"},
      {ObjectID(ObjectType::analogInput, 0), "High"},
      {ObjectID(ObjectType::analogValue, 0), "Value"},
  };
  EXPECT_EQ(DeviceConfiguration::objectListEntries(device(), objects), expected);
  EXPECT_EQ(device(4194304 + 9).objectID(), ObjectID(ObjectType::device, 9));
}

// Only what the object list shows counts: the device's identity, and each object's identifier,
// name and position. Other fields, and a duplicate identifier that never appears in the list,
// leave it unchanged.
TEST(DeviceConfigurationTest, ObjectListChanges) {
  const std::vector<SimulatedObject> objects{object(ObjectKind::analogInput, 1, "A"),
                                             object(ObjectKind::binaryValue, 2, "B")};
  struct Case {
    const char* what;
    void (*edit)(DeviceConfiguration&, std::vector<SimulatedObject>&);
    bool changed;
  };
  const Case cases[] = {
      {"rename the device", [](auto& d, auto&) { d.name = "Other"; }, true},
      {"change the device instance", [](auto& d, auto&) { d.instance = 99; }, true},
      {"change maxAPDU", [](auto& d, auto&) { d.maxAPDU = 480; }, false},
      {"set a password", [](auto& d, auto&) { d.setPassword("x"); }, false},
      {"add an object", [](auto&, auto& o) { o.push_back(object(ObjectKind::analogValue, 3, "C")); }, true},
      {"add a duplicate identifier",
       [](auto&, auto& o) { o.push_back(object(ObjectKind::analogInput, 1, "D")); }, false},
      {"remove an object", [](auto&, auto& o) { o.pop_back(); }, true},
      {"reorder objects", [](auto&, auto& o) { std::swap(o[0], o[1]); }, true},
      {"rename an object", [](auto&, auto& o) { o[0].name = "Renamed"; }, true},
      {"change an object's kind", [](auto&, auto& o) { o[0].kind = ObjectKind::analogOutput; }, true},
      {"change an object's instance", [](auto&, auto& o) { o[0].instance = 5; }, true},
      {"change a value", [](auto&, auto& o) { o[0].value = 42; }, false},
      {"change units, texts and simulation",
       [](auto&, auto& o) {
         o[0].units = 62;
         o[0].stateTexts = {"a", "b"};
         o[0].simulation.kind = Simulation::Kind::sine;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceConfiguration newDevice = device();
    std::vector<SimulatedObject> newObjects = objects;
    c.edit(newDevice, newObjects);
    EXPECT_EQ(DeviceConfiguration::objectListChanged(device(), objects, newDevice, newObjects), c.changed);
  }
}

// Without a password any text or none is accepted. With one, only the exact text matches, and an
// empty text or none is refused. Setting an empty password removes it.
TEST(DeviceConfigurationTest, Password) {
  DeviceConfiguration configuration = device();
  EXPECT_FALSE(configuration.hasPassword());
  EXPECT_TRUE(configuration.passwordMatches(std::nullopt));
  EXPECT_TRUE(configuration.passwordMatches(otherPassword));

  configuration.setPassword(typedPassword);
  ASSERT_TRUE(configuration.hasPassword());
  EXPECT_EQ(configuration.password->salt.size(), PasswordHash::saltLength);
  EXPECT_TRUE(configuration.passwordMatches(typedPassword));
  EXPECT_FALSE(configuration.passwordMatches(otherPassword));
  EXPECT_FALSE(configuration.passwordMatches(std::string()));
  EXPECT_FALSE(configuration.passwordMatches(std::nullopt));

  configuration.setPassword("");
  EXPECT_FALSE(configuration.hasPassword());
}

// Each setPassword draws a new salt, so equal passwords give different digests and unequal
// configurations, while each still accepts its password.
TEST(DeviceConfigurationTest, SamePasswordGetsDifferentSalts) {
  DeviceConfiguration first = device();
  DeviceConfiguration second = device();
  first.setPassword(typedPassword);
  second.setPassword(typedPassword);
  EXPECT_NE(first.password->salt, second.password->salt);
  EXPECT_NE(first.password->digest, second.password->digest);
  EXPECT_NE(first, second);
  EXPECT_TRUE(second.passwordMatches(typedPassword));
}

// Both streamed forms must leave out the password text and must still say that a password is set.
TEST(DeviceConfigurationTest, PrintedFormsHoldNoPassword) {
  DeviceConfiguration configuration = device();
  configuration.setPassword(typedPassword);
  std::ostringstream printed;
  printed << configuration << *configuration.password;
  EXPECT_EQ(printed.str().find(typedPassword), std::string::npos);
  EXPECT_NE(printed.str().find("with password"), std::string::npos);
}

// Only instance and name are required; a null location reads as empty text.
TEST(DeviceConfigurationTest, MinimalJSONReadsWithDefaults) {
  const auto read = parseJSON(R"({"instance": 7, "name": "D", "location": null})").get<DeviceConfiguration>();
  EXPECT_EQ(read.instance, 7u);
  EXPECT_EQ(read.name, "D");
  EXPECT_EQ(read.description, "");
  EXPECT_EQ(read.location, "");
  EXPECT_EQ(read.maxAPDU, 1476u);
  EXPECT_TRUE(read.supportsReadPropertyMultiple);
  EXPECT_TRUE(read.supportsCOV);
  EXPECT_FALSE(read.hasPassword());
  EXPECT_EQ(read.databaseRevision, 1u);
}

// Every field is set to an unusual value, including 32-bit maxima and non-ASCII text, then written
// and read back. The JSON holds passwordHash and no password, and the copy read back equals the
// original and still accepts the password. A configuration without a password writes no
// passwordHash.
TEST(DeviceConfigurationTest, JSONRoundTripKeepsTheHashOnly) {
  DeviceConfiguration original = device(4294967295u, "Plant ü");
  original.description = "Roof";
  original.location = "Hall 2";
  original.maxAPDU = 4294967295u;
  original.supportsReadPropertyMultiple = false;
  original.supportsCOV = false;
  original.databaseRevision = 4294967295u;
  original.setPassword(typedPassword);

  const std::string text = nlohmann::json(original).dump();
  EXPECT_EQ(text.find(typedPassword), std::string::npos);
  const nlohmann::json json = parseJSON(text);
  EXPECT_FALSE(json.contains("password"));
  EXPECT_TRUE(json.contains("passwordHash"));
  const auto read = json.get<DeviceConfiguration>();
  EXPECT_EQ(read, original);
  EXPECT_TRUE(read.passwordMatches(typedPassword));

  EXPECT_FALSE(nlohmann::json(device()).contains("passwordHash"));
}

// A salt fixed in its stored hexadecimal form, so that the stored digest below can be checked
// against a known password.
const std::string fixedSalt = "000102030405060708090a0b0c0d0e0f";

// The text with each letter changed by `change` (std::tolower or std::toupper).
std::string inCase(std::string text, int (*change)(int)) {
  // The cast to unsigned char keeps bytes above 127 from reaching toupper or tolower as negative
  // values, which those functions do not accept.
  for (char& c : text) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return text;
}

// A stored hash whose digest sha256sum computed over the salt's octets and the text: it accepts
// its password only (hexadecimal in either case), and is written back with the same octets.
TEST(DeviceConfigurationTest, AStoredHashAcceptsItsPasswordOnly) {
  const std::string digest = "4ac7628e73d357ef4e766280d83143f038aca73ee89a1c8a6bf9b0acd607e0fa";
  // The same hash is read with its digest in lower and in upper case; what is written back is
  // compared after lowering, so either case is accepted on output.
  for (const std::string& shown : {digest, inCase(digest, std::toupper)}) {
    SCOPED_TRACE(shown);
    const nlohmann::json stored = {
        {"instance", 1}, {"name", "D"}, {"passwordHash", {{"salt", fixedSalt}, {"digest", shown}}}};
    const auto read = parseJSON(stored.dump()).get<DeviceConfiguration>();
    ASSERT_TRUE(read.hasPassword());
    EXPECT_TRUE(read.passwordMatches(typedPassword));
    EXPECT_FALSE(read.passwordMatches(otherPassword));
    EXPECT_FALSE(read.passwordMatches(std::nullopt));
    const nlohmann::json written = read;
    // Only salt and digest are written back, with no third key.
    ASSERT_EQ(written["passwordHash"].size(), 2u) << written["passwordHash"];
    EXPECT_EQ(inCase(written["passwordHash"]["salt"].get<std::string>(), std::tolower), fixedSalt);
    EXPECT_EQ(inCase(written["passwordHash"]["digest"].get<std::string>(), std::tolower), digest);
  }
}

// A hash with an iteration count, derived slowly from the same password (PBKDF2-HMAC-SHA-256 by
// Python's hashlib): read as a salted digest, it would turn the right password away without a
// word, so it is refused whatever the count holds, even beside a plain password.
TEST(DeviceConfigurationTest, AHashWithAnIterationCountIsRefused) {
  const nlohmann::json derived = {
      {"salt", fixedSalt},
      {"digest", "f353b5100691ea4531a49c82821a088e2083178c2c6954a17a1ec53b3900da25"},
      {"iterations", 20000}};
  struct Case {
    const char* what;
    nlohmann::json device;
  };
  // The refusal holds even when the count is null and when a plain password is also present, which
  // would otherwise take precedence as PlainPasswordFromAnOlderFileIsHashed shows.
  const Case cases[] = {
      {"20000 iterations", {{"instance", 1}, {"name", "D"}, {"passwordHash", derived}}},
      {"a count of null",
       {{"instance", 1},
        {"name", "D"},
        {"passwordHash", {{"salt", fixedSalt}, {"digest", derived["digest"]}, {"iterations", nullptr}}}}},
      {"beside a plain password",
       {{"instance", 1}, {"name", "D"}, {"password", typedPassword}, {"passwordHash", derived}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The read must throw; getting past it records a failure, and the message must name the path
    // to the refused key.
    try {
      c.device.get<DeviceConfiguration>();
      ADD_FAILURE() << "read";
    } catch (const JSONReadError& error) {
      EXPECT_EQ(std::string(error.what()),
                "in \"passwordHash\", \"iterations\": a hash derived with an iteration count is not read");
    }
  }
}

// A plain password from an older file is hashed on reading, and an empty one means no password.
// The written form carries only the hash and reads back to the same check.
TEST(DeviceConfigurationTest, PlainPasswordFromAnOlderFileIsHashed) {
  nlohmann::json old = {{"instance", 1}, {"name", "D"}, {"password", ""}};
  EXPECT_FALSE(old.get<DeviceConfiguration>().hasPassword());

  old["password"] = typedPassword;
  const auto migrated = old.get<DeviceConfiguration>();
  ASSERT_TRUE(migrated.hasPassword());
  EXPECT_TRUE(migrated.passwordMatches(typedPassword));
  const std::string written = nlohmann::json(migrated).dump();
  EXPECT_EQ(written.find(typedPassword), std::string::npos);
  EXPECT_FALSE(parseJSON(written).contains("password"));
  EXPECT_TRUE(parseJSON(written).get<DeviceConfiguration>().passwordMatches(typedPassword));

  // The plain text, written into the file by hand after the hash, is what counts.
  nlohmann::json both = parseJSON(written);
  both["password"] = otherPassword;
  const auto edited = both.get<DeviceConfiguration>();
  EXPECT_TRUE(edited.passwordMatches(otherPassword));
  EXPECT_FALSE(edited.passwordMatches(typedPassword));
}

// Many JSON writers hold every number as a double and write 1234 as 1234.0 or 1.234e3.
TEST(DeviceConfigurationTest, IntegersWrittenWithADecimalPointOrAnExponentRead) {
  using Field = std::uint32_t DeviceConfiguration::*;
  // Pointers to members let one loop check the three 32-bit fields with the same three spellings
  // of 1234.
  const std::pair<const char*, Field> fields[] = {
      {"instance", &DeviceConfiguration::instance},
      {"maxAPDU", &DeviceConfiguration::maxAPDU},
      {"databaseRevision", &DeviceConfiguration::databaseRevision}};
  for (const auto& [key, field] : fields) {
    for (const char* number : {"1234.0", "1.234e3", "12340e-1"}) {
      SCOPED_TRACE(std::string(key) + ": " + number);
      // The configuration is converted to JSON and one field is then replaced by the parsed
      // number, which is stored as a floating value rather than an integer.
      nlohmann::json json = device(7);
      json[key] = parseJSON(number);
      EXPECT_EQ(json.get<DeviceConfiguration>().*field, 1234u);
    }
  }
}

// Each case edits a valid JSON form of a password-protected configuration at one pointer, either
// replacing the value or removing the key, and the read must throw. Refused inputs are missing
// required keys, negative, fractional, non-finite or over-32-bit numbers, wrong types, a malformed
// salt and a missing digest.
TEST(DeviceConfigurationTest, RefusedReads) {
  DeviceConfiguration withPassword = device();
  withPassword.setPassword(typedPassword);
  const nlohmann::json good = withPassword;
  // The bad salts are derived from this valid one, either by dropping its first two characters or
  // by replacing them with non-hex letters.
  const std::string salt = good["passwordHash"]["salt"];
  struct Case {
    const char* what;
    nlohmann::json::json_pointer pointer;
    nlohmann::json value;  // null removes the key
  };
  using Pointer = nlohmann::json::json_pointer;
  const Case cases[] = {
      {"missing instance", Pointer("/instance"), nullptr},
      {"missing name", Pointer("/name"), nullptr},
      {"negative instance", Pointer("/instance"), -1},
      {"instance beyond 32 bits", Pointer("/instance"), 4294967296},
      {"negative maxAPDU", Pointer("/maxAPDU"), -1},
      {"maxAPDU beyond 32 bits", Pointer("/maxAPDU"), 4294967296},
      {"maxAPDU far beyond 64 bits", Pointer("/maxAPDU"), 1e30},
      {"maxAPDU not finite", Pointer("/maxAPDU"), std::numeric_limits<double>::infinity()},
      {"databaseRevision beyond 32 bits", Pointer("/databaseRevision"), 4294967296},
      {"instance a fraction", Pointer("/instance"), 1234.5},
      {"maxAPDU a fraction", Pointer("/maxAPDU"), 1476.25},
      {"negative databaseRevision with a decimal point", Pointer("/databaseRevision"), -1.0},
      {"databaseRevision beyond 32 bits with a decimal point", Pointer("/databaseRevision"), 4294967296.0},
      {"supportsCOV as text", Pointer("/supportsCOV"), "true"},
      {"password not text", Pointer("/password"), 1234},
      {"short salt", Pointer("/passwordHash/salt"), salt.substr(2)},
      {"salt not hex", Pointer("/passwordHash/salt"), "zz" + salt.substr(2)},
      {"missing digest", Pointer("/passwordHash/digest"), nullptr},
      {"hash not an object", Pointer("/passwordHash"), "secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json json = good;
    if (c.value.is_null()) {
      // Erasing through the parent object removes the key; assigning null would keep the key with
      // a null value.
      json[c.pointer.parent_pointer()].erase(c.pointer.back());
    } else {
      json[c.pointer] = c.value;
    }
    EXPECT_THROW(json.get<DeviceConfiguration>(), JSONReadError);
  }
  // A JSON array in place of an object is refused as well.
  EXPECT_THROW(parseJSON("[]").get<DeviceConfiguration>(), JSONReadError);
}

// Every number the device can report is read as it stands: the wildcard and instances beyond the
// identifier's 22 bits (never announced), and lengths shorter than any answer (every ACK aborts).
TEST(DeviceConfigurationTest, NumbersThatFitTheirTypesReadAsTheyStand) {
  // Instances past 22 bits, up to the 32-bit maximum, are kept as they are; reading enforces no
  // range narrower than the field's type.
  for (const std::uint32_t instance : {0u, 4194303u, 4194304u, 5000000u, 4294967295u}) {
    const nlohmann::json json = {{"instance", instance}, {"name", "D"}};
    EXPECT_EQ(json.get<DeviceConfiguration>().instance, instance);
  }
  // The same holds for maxAPDU, from 0 up to the 32-bit maximum.
  for (const std::uint32_t maxAPDU : {0u, 13u, 49u, 50u, 206u, 4294967295u}) {
    const nlohmann::json json = {{"instance", 1}, {"name", "D"}, {"maxAPDU", maxAPDU}};
    EXPECT_EQ(json.get<DeviceConfiguration>().maxAPDU, maxAPDU);
  }
}

}  // namespace
}  // namespace simulator
