/*
 * Tests reading and writing a simulator project as JSON, then how the model keeps its project file
 * in the data folder across launches and saves. The SimulatorProject tests work on text alone. The
 * ProjectFile tests first prepare the disk, build a model through ModelFixture or through
 * ModelParts with an edited ModelEnvironment and DataFolderLock, drive saves with saveNow, and
 * then inspect files, the output log and errorMessage. Throughout, an unreadable entry is moved
 * aside rather than overwritten, a link is saved through, a failure is told once, and a copy never
 * writes over a project it did not read or into a folder it does not hold.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <cerrno>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "Korvane/Model/DataFolderLock.hpp"
#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/ProjectFile.hpp"
#include "Korvane/Model/SimulatorProject.hpp"
#include "Korvane/Model/tests/ModelFixture.hpp"
#include "Localization/L10n.hpp"
#include "SimulatorCore/JSONReading.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using simulator::Simulation;

// The smallest device these tests use; fromJSONText accepts it, as the anyInterface case below
// shows, so the other device members may be left out.
std::string minimalDevice() {
  return R"({"instance": 7, "name": "Box"})";
}

// The fragments are spliced in verbatim, so a case can put any JSON, valid or not, in each slot,
// and strings must bring their own quotes: projectText(R"("localhost")", "47809") gives
// {"listenAddress": "localhost", "port": 47809, ...}.
std::string projectText(const std::string& listen, const std::string& port,
                        const std::string& objects = "[]") {
  return R"({"listenAddress": )" + listen + R"(, "port": )" + port + R"(, "device": )" + minimalDevice() +
         R"(, "objects": )" + objects + "}";
}

TEST(SimulatorProject, RoundTripsAndWritesItsKeysInNameOrder) {
  const SimulatorProject example = SimulatorProject::example();
  // Writing and reading back must give an equal project, so every member survives the round trip.
  const std::string text = example.jsonText();
  EXPECT_EQ(SimulatorProject::fromJSONText(text), example);

  // A missing key yields npos, the largest size_t, so it would also break the ordering checks
  // below.
  const auto device = text.find("\"device\"");
  const auto listen = text.find("\"listenAddress\"");
  const auto objects = text.find("\"objects\"");
  const auto port = text.find("\"port\"");
  // device, listenAddress, objects, port is plain alphabetical order, the order the writer must
  // keep.
  EXPECT_LT(device, listen);
  EXPECT_LT(listen, objects);
  EXPECT_LT(objects, port);
  // Two spaces before the key on a fresh line show a member on its own line, indented by two.
  EXPECT_NE(text.find("\n  \"device\""), std::string::npos) << "pretty-printed, one member per line";
}

TEST(SimulatorProject, RefusesFilesThatAreNotProjects) {
  // A complete, valid object: accepted as it stands in the last check, and rejected once its UUID
  // is spoiled.
  const std::string object =
      R"({"id":"6F0E2D8B-5B8A-4E5B-9B9E-2C1F3A4B5C6D","kind":"analogInput","instance":1,"name":"A",
    "value":1,"units":95,"description":"","stateTexts":[],"outOfService":false,"covIncrement":0.1,
    "simulation":{"kind":"none","minimum":0,"maximum":100,"period":10}})";
  struct Case {
    const char* name;
    std::string text;
  };
  // Each case must fail with JSONReadError. The port must be a whole number from 0 to 65535, given
  // as a number and not as text; 65536.0 is whole but out of range, 1.5 is not whole. Replacing
  // five characters from index 7 overwrites the start of the UUID, just past {"id":".
  const Case cases[] = {
      {"listen address any other text", projectText(R"("everywhere")", "47809")},
      {"listen address not a string", projectText("1", "47809")},
      {"objects missing",
       R"({"listenAddress": "localhost", "port": 47809, "device": )" + minimalDevice() + "}"},
      {"device missing", R"({"listenAddress": "localhost", "port": 47809, "objects": []})"},
      {"port 70000", projectText(R"("localhost")", "70000")},
      {"port -1", projectText(R"("localhost")", "-1")},
      {"port 1.5", projectText(R"("localhost")", "1.5")},
      {"port 65536.0", projectText(R"("localhost")", "65536.0")},
      {"port -1.0", projectText(R"("localhost")", "-1.0")},
      {"port as text", projectText(R"("localhost")", R"("47809")")},
      {"non-finite number", projectText(R"("localhost")", "1e999")},
      {"object with a bad UUID",
       projectText(R"("localhost")", "47809", "[" + std::string(object).replace(7, 5, "XXXXX") + "]")},
      {"not JSON", "{"},
      {"an array", "[]"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(SimulatorProject::fromJSONText(c.text), simulator::JSONReadError) << c.name;
  }
  // Port 0 and the anyInterface address are accepted, with a full object in the list.
  EXPECT_NO_THROW(SimulatorProject::fromJSONText(projectText(R"("anyInterface")", "0", "[" + object + "]")));
}

TEST(SimulatorProject, GivesLaterCopiesOfAnIdFreshIds) {
  const auto example = SimulatorProject::example();
  auto json = nlohmann::json::parse(example.jsonText());
  // Objects 2 and 5 take object 0's id, so three objects share one id.
  json["objects"][2]["id"] = json["objects"][0]["id"];
  json["objects"][5]["id"] = json["objects"][0]["id"];
  const auto read = SimulatorProject::fromJSONText(json.dump());
  // The first holder keeps the id; each later copy gets a fresh one, different from every other.
  EXPECT_EQ(read.objects[0].id, example.objects[0].id);
  EXPECT_NE(read.objects[2].id, read.objects[0].id);
  EXPECT_NE(read.objects[5].id, read.objects[0].id);
  EXPECT_NE(read.objects[5].id, read.objects[2].id);
  EXPECT_EQ(read.objects[2].name, example.objects[2].name) << "only the id changes";
}

// A device given a plain "password" is read into a form that still matches that password.
TEST(SimulatorProject, ReadsAPlainPasswordAndWritesItBackHashed) {
  const std::string text = R"({"listenAddress": "localhost", "port": 47809, "objects": [],
    "device": {"instance": 7, "name": "Box", "password": "secret"}})";
  const auto project = SimulatorProject::fromJSONText(text);
  EXPECT_TRUE(project.device.passwordMatches(std::string("secret")));
  EXPECT_FALSE(project.device.passwordMatches(std::string("other")));
  const std::string written = project.jsonText();
  // The written text holds neither the password nor a "password" key, yet reading it back still
  // matches.
  EXPECT_EQ(written.find("secret"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(written)["device"].count("password"), 0u);
  EXPECT_TRUE(SimulatorProject::fromJSONText(written).device.passwordMatches(std::string("secret")));
}

TEST(SimulatorProject, ExampleIsTheAirHandlingUnit) {
  const auto example = SimulatorProject::example();
  EXPECT_EQ(example.listenAddress, ListenAddress::localhost);
  EXPECT_EQ(example.port, 47809);
  EXPECT_EQ(example.device.instance, 1201u);
  EXPECT_EQ(example.device.name, "AHU-01");
  EXPECT_EQ(example.device.description, "Air handling unit");
  EXPECT_EQ(example.device.location, "Roof plant room");
  EXPECT_EQ(example.device.maxAPDU, 1476u);
  EXPECT_TRUE(example.device.supportsReadPropertyMultiple);
  EXPECT_TRUE(example.device.supportsCOV);
  EXPECT_FALSE(example.device.hasPassword());
  EXPECT_EQ(example.device.databaseRevision, 1u);

  // One expected row per example object, in the order the example lists them.
  struct Row {
    ObjectKind kind;
    std::uint32_t instance;
    std::string name;
    double value;
    std::uint32_t units;
    std::string description;
    double cov;
    Simulation::Kind simulation;
    double minimum, maximum, period;
  };
  const Row rows[] = {
      {ObjectKind::analogInput, 1, "Supply air temperature", 18.4, 62, "After the heating coil", 0.1,
       Simulation::Kind::sine, 17.5, 19.5, 60},
      {ObjectKind::analogInput, 2, "Return air temperature", 21.7, 62, "", 0.1, Simulation::Kind::sine, 21,
       22.5, 180},
      {ObjectKind::analogInput, 3, "Outside air temperature", 6.2, 62, "", 0.1, Simulation::Kind::none, 0,
       100, 10},
      {ObjectKind::analogInput, 4, "Supply air pressure", 180, 53, "", 2, Simulation::Kind::random, 170, 190,
       5},
      {ObjectKind::analogValue, 1, "Supply air setpoint", 18.5, 62, "Operator setpoint", 0.1,
       Simulation::Kind::none, 0, 100, 10},
      {ObjectKind::analogOutput, 1, "Heating valve", 32, 98, "", 1, Simulation::Kind::none, 0, 100, 10},
      {ObjectKind::analogOutput, 2, "Supply fan speed", 65, 98, "", 1, Simulation::Kind::none, 0, 100, 10},
      {ObjectKind::binaryInput, 1, "Supply fan running", 1, 95, "", 0.1, Simulation::Kind::none, 0, 100, 10},
      {ObjectKind::binaryInput, 2, "Filter alarm", 0, 95, "", 0.1, Simulation::Kind::toggle, 0, 1, 30},
      {ObjectKind::binaryOutput, 1, "Supply fan enable", 1, 95, "", 0.1, Simulation::Kind::none, 0, 100, 10},
      {ObjectKind::multiStateValue, 1, "Operating mode", 2, 95, "", 0.1, Simulation::Kind::none, 0, 100, 10},
  };
  ASSERT_EQ(example.objects.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const auto& o = example.objects[i];
    const auto& r = rows[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(o.kind, r.kind);
    EXPECT_EQ(o.instance, r.instance);
    EXPECT_EQ(o.name, r.name);
    EXPECT_EQ(o.value, r.value);
    EXPECT_EQ(o.units, r.units);
    EXPECT_EQ(o.description, r.description);
    EXPECT_EQ(o.covIncrement, r.cov);
    EXPECT_EQ(o.simulation.kind, r.simulation);
    EXPECT_EQ(o.simulation.minimum, r.minimum);
    EXPECT_EQ(o.simulation.maximum, r.maximum);
    EXPECT_EQ(o.simulation.period, r.period);
    EXPECT_FALSE(o.outOfService);
    // Only the eleventh object, the multi-state operating mode, has state texts.
    const std::vector<std::string> states =
        i == 10 ? std::vector<std::string>{"Off", "Comfort", "Night"} : std::vector<std::string>{};
    EXPECT_EQ(o.stateTexts, states);
  }
  // Each call to example() makes new ids, so two examples differ in their ids.
  EXPECT_NE(SimulatorProject::example().objects[0].id, example.objects[0].id) << "new ids at each use";
}

// Ports 47808 to 47823 are named BAC plus their offset as one hex digit: 47810 is offset 2, BAC2,
// and 47823 is offset 15, BACF. 47824, offset 16, falls outside and is written in decimal.
TEST(SimulatorProject, PortTextUsesTheBACnetNamesOnlyForTheirRange) {
  EXPECT_EQ(portText(47808), "BAC0");
  EXPECT_EQ(portText(47810), "BAC2");
  EXPECT_EQ(portText(47823), "BACF");
  EXPECT_EQ(portText(47824), "47824");
  EXPECT_EQ(portText(0), "0");
}

// The application's own file.

void writeFile(const QString& path, const std::string& text) {
  // Parent folders are made first, so a file can be planted deep inside a folder that is not there
  // yet.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // An ASSERT in a helper only leaves the helper; the calling test keeps running.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), static_cast<qint64>(text.size()));
}

std::string readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty text, the same as an empty file.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// With no project file at first launch the model shows the example, on port 47809, written BAC1.
TEST(ProjectFile, FirstLaunchShowsTheExampleAndWritesNothingUntilAChange) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  EXPECT_TRUE(fixture.document().isUnchangedExample());
  EXPECT_EQ(model.portText(), "BAC1");
  // Queued events get their chance to run, and still no file is written for the untouched example.
  QCoreApplication::processEvents();
  EXPECT_FALSE(QFile::exists(fixture.projectPath()));

  // The first real edit leads to a save after a delay, so the test waits for the file to appear.
  model.setPortText("47810");
  ASSERT_TRUE(testing::spinUntil([&] { return QFile::exists(fixture.projectPath()); }));
  const auto json = nlohmann::json::parse(readFile(fixture.projectPath()));
  EXPECT_EQ(json["port"], 47810);
}

TEST(ProjectFile, TenQuickEditsWriteOnceAfterTheLast) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  // Each edit restarts the wait, so ten quick ones lead to a single write.
  for (int i = 0; i < 10; ++i) {
    auto device = model.device();
    device.location = "Room " + std::to_string(i);
    model.setDevice(device);
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(QFile::exists(fixture.projectPath())) << "the write waits for a second after the last edit";
  ASSERT_TRUE(testing::spinUntil([&] { return QFile::exists(fixture.projectPath()); }));
  // The one write holds the last edit, Room 9.
  EXPECT_EQ(SimulatorProject::fromJSONText(readFile(fixture.projectPath())).device.location, "Room 9");
}

TEST(ProjectFile, ReadsTheSavedProjectAtLaunch) {
  testing::ModelFixture fixture;
  auto project = SimulatorProject::example();
  // 47810 is offset 2 from 47808, so the port is shown as BAC2.
  project.port = 47810;
  project.device.databaseRevision = 7;
  writeFile(fixture.projectPath(), project.jsonText());
  auto& model = fixture.make();
  EXPECT_EQ(model.portText(), "BAC2");
  // The file's databaseRevision 7 is taken as it is, not raised, when the project is read at
  // launch.
  EXPECT_EQ(model.device().databaseRevision, 7u) << "the revision of a read file stays";
  EXPECT_EQ(model.objects(), project.objects);
}

// Numbers the device defines but the window never writes: an object instance beyond the identifier's
// 22 bits (analog-input 3 again, after the example's own), a device that is never announced and a
// maximum APDU shorter than any answer.
TEST(ProjectFile, NumbersBeyondWhatTheWindowWritesLoadAndAreSavedBackAsRead) {
  testing::ModelFixture fixture;
  auto json = nlohmann::json::parse(SimulatorProject::example().jsonText());
  // 4194307 is 2^22 + 3; kept to the identifier's 22 bits it becomes 3, the same object identifier
  // as the example's third object, analog input 3.
  json["objects"][0]["instance"] = 4194307;
  // 5000000 lies above 4194303, the largest instance that 22 bits can hold.
  json["device"]["instance"] = 5000000;
  json["device"]["maxAPDU"] = 13;
  writeFile(fixture.projectPath(), json.dump());
  auto& model = fixture.make();
  // The odd numbers do not send the file to the fallback: it is read and nothing is told.
  EXPECT_FALSE(fixture.document().isUnchangedExample()) << "the file is read, not refused";
  EXPECT_TRUE(model.outputIsEmpty()) << model.output().plainText().toStdString();
  ASSERT_FALSE(model.objects().empty());
  EXPECT_EQ(model.objects()[0].instance, 4194307u);
  EXPECT_EQ(model.objects()[0].objectID(), model.objects()[2].objectID());
  EXPECT_EQ(model.device().instance, 5000000u);

  // saveNow writes at once; each number must come back exactly as it was read.
  model.saveNow();
  const auto saved = nlohmann::json::parse(readFile(fixture.projectPath()));
  EXPECT_EQ(saved["objects"][0]["instance"], 4194307);
  EXPECT_EQ(saved["device"]["instance"], 5000000);
  EXPECT_EQ(saved["device"]["maxAPDU"], 13);
}

// As a JSON writer that holds every number as a double puts them: 47810.0, 1.201e3.
TEST(ProjectFile, WholeNumbersWithADecimalPointLoadAndAreSavedBackAsIntegers) {
  testing::ModelFixture fixture;
  std::string text = SimulatorProject::example().jsonText();
  // Each replacement hits the first match only, and fails the test if the text is not found.
  const auto replace = [&](const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace(R"("port": 47809)", R"("port": 47810.0)");
  // 1.201e3 is 1201, written as a double in exponent form.
  replace(R"("instance": 1201)", R"("instance": 1.201e3)");
  replace(R"("maxAPDU": 1476)", R"("maxAPDU": 480.0)");
  replace(R"("databaseRevision": 1)", R"("databaseRevision": 7.0)");
  // The trailing comma keeps this from matching the device's 1201, so it changes the first
  // object's instance.
  replace(R"("instance": 1,)", R"("instance": 5.0,)");
  // 6.2e1 is 62, the first object's units.
  replace(R"("units": 62)", R"("units": 6.2e1)");
  writeFile(fixture.projectPath(), text);
  auto& model = fixture.make();
  EXPECT_TRUE(model.outputIsEmpty()) << model.output().plainText().toStdString();
  EXPECT_EQ(model.portText(), "BAC2");
  EXPECT_EQ(model.device().instance, 1201u);
  EXPECT_EQ(model.device().maxAPDU, 480u);
  EXPECT_EQ(model.device().databaseRevision, 7u);
  ASSERT_FALSE(model.objects().empty());
  EXPECT_EQ(model.objects()[0].instance, 5u);
  EXPECT_EQ(model.objects()[0].units, 62u);

  model.saveNow();
  const auto saved = nlohmann::json::parse(readFile(fixture.projectPath()));
  // The port comes back as an unsigned integer, 47810 and not 47810.0.
  EXPECT_TRUE(saved["port"].is_number_unsigned());
  EXPECT_EQ(saved["port"], 47810);
  EXPECT_EQ(saved["device"]["instance"], 1201);
  EXPECT_EQ(saved["objects"][0]["instance"], 5);
}

TEST(ProjectFile, KeepsAnUnreadableFileBeforeTheFirstWriteAndNeverOverwritesTheCopy) {
  testing::ModelFixture fixture;
  // The file is not JSON, so the model must fall back to the example.
  writeFile(fixture.projectPath(), "{ this is not json");
  {
    auto& model = fixture.make();
    EXPECT_TRUE(fixture.document().isUnchangedExample()) << "the example stands in";
    // The first save must keep the unreadable original before writing the example in its place.
    model.saveNow();
  }
  const QDir folder(fixture.dataFolder());
  // Exactly one kept copy, holding the original bytes unchanged.
  auto copies = folder.entryList({QStringLiteral("project.unreadable-*.json")}, QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(readFile(folder.filePath(copies[0])), "{ this is not json");
  // The project path now holds a readable project, the example.
  EXPECT_NO_THROW(SimulatorProject::fromJSONText(readFile(fixture.projectPath())));

  // A second broken file at a later launch is kept too, beside the first copy.
  writeFile(fixture.projectPath(), "second broken file");
  // A second launch over a new broken file keeps it beside the first copy; the count of two shows
  // the first copy was not overwritten.
  fixture.make().saveNow();
  copies = folder.entryList({QStringLiteral("project.unreadable-*.json")}, QDir::Files);
  ASSERT_EQ(copies.size(), 2);
  std::vector<std::string> contents;
  for (const auto& copy : copies) contents.push_back(readFile(folder.filePath(copy)));
  EXPECT_NE(std::find(contents.begin(), contents.end(), "{ this is not json"), contents.end());
  EXPECT_NE(std::find(contents.begin(), contents.end(), "second broken file"), contents.end());
}

// What the data folder holds where the project file should be, made by each case.
struct HostileProjectFile {
  const char* name;
  std::function<void(const QString& path)> make;
};

// The entry itself (a link is not followed): what it is and which inode, so a kept entry can be
// told from a copy.
std::pair<mode_t, ino_t> entry(const QString& path) {
  struct stat info {};
  // lstat describes the link itself, not its target; a missing entry gives {0, 0}. S_IFMT keeps
  // only the file-type bits of the mode.
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return {0, 0};
  return {info.st_mode & S_IFMT, info.st_ino};
}

// A project whose password hash carries an iteration count: a slowly derived form (the digest of
// "correct horse" by Python's hashlib, PBKDF2-HMAC-SHA-256), which no release wrote. Read as a salted
// digest, it would turn the right password away without a word.
constexpr const char* iterationCountedProject = R"({
  "device": {
    "instance": 77,
    "name": "Plant",
    "passwordHash": {
      "digest": "f353b5100691ea4531a49c82821a088e2083178c2c6954a17a1ec53b3900da25",
      "iterations": 20000,
      "salt": "000102030405060708090a0b0c0d0e0f"
    }
  },
  "listenAddress": "localhost",
  "objects": [],
  "port": 47810
})";

TEST(ProjectFile, WhatCannotBeReadAsAProjectIsToldOnceKeptAsItIsAndReplacedByTheExample) {
  // Each case puts at the project path something that must not be read as a project: a hash form
  // the reader refuses, a FIFO whose read would wait for a writer, an endless device, a folder,
  // and a file one byte over the size limit.
  const HostileProjectFile cases[] = {
      {"a project whose password hash has an iteration count",
       [](const QString& path) { writeFile(path, iterationCountedProject); }},
      {"a FIFO",
       [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
      {"a link to an endless device",
       [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
      {"a folder",
       [](const QString& path) {
         ASSERT_TRUE(QDir().mkpath(path));
         writeFile(path + "/inside.txt", "kept");
       }},
      {"a file larger than any project",
       [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // maxBytes + 1 is just over the largest size read; the file is sparse, so no data is
         // written.
         ASSERT_TRUE(file.resize(ProjectBytes::maxBytes + 1));  // sparse: costs no disk
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ModelFixture fixture;
    // The folder is made first because each case plants its entry inside it.
    ASSERT_TRUE(QDir().mkpath(fixture.dataFolder()));
    c.make(fixture.projectPath());
    // The entry's type and inode are captured before launch, to tell a move from a copy
    // afterwards.
    const auto original = entry(fixture.projectPath());
    auto& model = fixture.make();
    EXPECT_TRUE(fixture.document().isUnchangedExample()) << "the example stands in";
    const QString told = QString::fromStdString(
        l10n::Project::notAProject(QDir::toNativeSeparators(fixture.projectPath()).toStdString()));
    // The notice naming the path in native separators appears exactly once.
    EXPECT_EQ(model.output().plainText().count(told), 1) << model.output().plainText().toStdString();

    model.saveNow();
    // Two saves still leave a single line: after the first, saving writes nothing to the log.
    model.saveNow();
    EXPECT_EQ(model.output().plainText().count(QLatin1Char('\n')), 1) << "told once, saved silently";
    const auto kept = QDir(fixture.dataFolder())
                          .entryList({QStringLiteral("project.unreadable-*.json")},
                                     QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    ASSERT_EQ(kept.size(), 1);
    // The same type and inode show the entry itself was moved aside under the new name.
    EXPECT_EQ(entry(QDir(fixture.dataFolder()).filePath(kept[0])), original) << "moved aside, not copied";
    // The project path now holds a regular file with the model's device.
    EXPECT_EQ(entry(fixture.projectPath()).first, S_IFREG);
    EXPECT_EQ(SimulatorProject::fromJSONText(readFile(fixture.projectPath())).device, model.device());
  }
}

// A project file that is a link to a file not there (yet): on a drive that is not mounted, say.
struct DanglingProjectLink {
  // The link points at drive/project.json under the fixture's folder, which the constructor does
  // not make.
  explicit DanglingProjectLink(testing::ModelFixture& fixture)
      : target(fixture.folder.filePath(QStringLiteral("drive/project.json"))) {
    EXPECT_TRUE(QDir().mkpath(fixture.dataFolder()));
    EXPECT_TRUE(QFile::link(target, fixture.projectPath()));
  }
  QString target;
};

TEST(ProjectFile, ADanglingLinkIsSavedThroughWhenTheTargetsFolderExists) {
  testing::ModelFixture fixture;
  const DanglingProjectLink link(fixture);
  // The target's folder exists, so the file itself is the only thing missing.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(link.target).path()));
  auto& model = fixture.make();
  EXPECT_TRUE(fixture.document().isUnchangedExample());
  EXPECT_TRUE(model.outputIsEmpty()) << "a link to nothing is a missing file, nothing to tell";
  model.setPortText("47810");
  model.saveNow();
  // The save goes through the link: the link stays a link, and its target becomes a regular file
  // with the new port.
  EXPECT_EQ(QFileInfo(fixture.projectPath()).symLinkTarget(), link.target) << "the link is kept";
  EXPECT_EQ(entry(link.target).first, S_IFREG);
  EXPECT_EQ(SimulatorProject::fromJSONText(readFile(link.target)).port, 47810);
  EXPECT_TRUE(model.outputIsEmpty());
}

TEST(ProjectFile, ADanglingLinkWhoseTargetsFolderIsMissingIsKeptAndTheFailureToldOnce) {
  testing::ModelFixture fixture;
  const DanglingProjectLink link(fixture);
  auto& model = fixture.make();
  // The target's folder is missing here, so this save cannot go through.
  model.setPortText("47810");
  model.saveNow();
  model.saveNow();  // as at quit, after a failed autosave
  // The link is neither replaced nor removed, and no folder is made on the way to the target.
  EXPECT_EQ(entry(fixture.projectPath()).first, S_IFLNK);
  EXPECT_EQ(QFileInfo(fixture.projectPath()).symLinkTarget(), link.target);
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(link.target).path()))
      << "nothing is made on the way to the target";
  const QStringList lines = model.output().plainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1);
  // The line holds the failure's wording and the target's path in native separators.
  EXPECT_TRUE(lines[0].contains(QString::fromStdString(l10n::Errors::saveFailed(""))));
  EXPECT_TRUE(lines[0].contains(QDir::toNativeSeparators(link.target))) << lines[0].toStdString();

  // The drive is back: the next save goes through the link.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(link.target).path()));
  model.saveNow();
  EXPECT_EQ(entry(fixture.projectPath()).first, S_IFLNK);
  EXPECT_EQ(SimulatorProject::fromJSONText(readFile(link.target)).port, 47810);
}

TEST(ProjectFile, ASaveThatFailsSaysWhyOnceUntilOneSucceeds) {
  testing::ModelFixture fixture;
  // The data folder's place is taken by a file, so neither the folder nor the project can be made.
  writeFile(fixture.dataFolder(), "in the way");
  auto& model = fixture.make();
  model.saveNow();
  // Two failed saves give a single line.
  model.saveNow();
  const QStringList lines = model.output().plainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1);
  const std::string prefix = l10n::Errors::saveFailed("");
  EXPECT_TRUE(lines[0].contains(QString::fromStdString(prefix))) << lines[0].toStdString();
  // Eight characters more than the wording alone show that a reason follows it.
  EXPECT_GT(lines[0].size(), static_cast<qsizetype>(prefix.size()) + 8) << "with the reason";

  // Once the file in the way is gone, the save succeeds and adds no line.
  QFile::remove(fixture.dataFolder());
  model.saveNow();
  EXPECT_TRUE(QFile::exists(fixture.projectPath()));
  EXPECT_EQ(model.output().plainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1);
}

// The data folder cannot be made: the line says why the folder failed, not that the project file
// has nowhere to go.
TEST(ProjectFile, AFolderThatCannotBeMadeIsToldWithItsOwnReason) {
  struct Case {
    const char* name;
    // Where the data folder is, in the fixture's folder; `file` is made as a file first.
    const char* folder;
    const char* file;
    // The errno whose text must appear in the notice: EEXIST when the folder's own place is a
    // file, ENOTDIR when a file sits on the way to it.
    int error;
  };
  const Case cases[] = {
      {"its place taken by a file", "data", "data", EEXIST},
      {"a file on the way", "data/Korvane", "data", ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ModelFixture fixture;
    writeFile(fixture.folder.filePath(QString::fromLatin1(c.file)), "in the way");
    // The model is built from parts with this data folder instead of through fixture.make, so the
    // failing path is the one used.
    ModelEnvironment environment = fixture.environment();
    environment.dataFolder = fixture.folder.filePath(QString::fromLatin1(c.folder));
    ModelParts parts(environment);
    SimulatorModel model(parts);
    model.saveNow();
    const QStringList lines = model.output().plainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    // The expected line names the data folder and the system's text for the errno, not the project
    // file.
    const QString expected = QString::fromStdString(l10n::Errors::saveFailed(
        QDir::toNativeSeparators(*environment.dataFolder).toStdString() + ": " + std::strerror(c.error)));
    EXPECT_TRUE(lines[0].contains(expected)) << lines[0].toStdString();
  }
}

// A save cut short (a crash, a kill) leaves its temporary file beside the project; the next launch
// that holds the data folder removes it, and nothing else. A launch that does not hold the folder
// removes nothing: another copy may be in the middle of a save.
TEST(ProjectFile, TheNextLaunchRemovesTheTemporaryFilesOfASaveCutShort) {
  // Run once with this launch holding the folder and once with another lock holding it.
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "the launch holds the folder" : "another copy holds the folder");
    testing::ModelFixture fixture;
    ASSERT_TRUE(QDir().mkpath(fixture.dataFolder()));
    const QDir data(fixture.dataFolder());
    const QString elsewhere = fixture.folder.filePath(QStringLiteral("elsewhere.json"));
    writeFile(elsewhere, "the user's");
    struct Entry {
      const char* name;
      bool removed;
    };
    // Only .project.json followed by exactly eight lowercase hex digits counts as the writer's
    // temporary file; each other name differs from that pattern in one respect and must stay.
    const Entry entries[] = {
        {".project.json.0a1b2c3d", true},   {".project.json.ffffffff", true},
        {".project.json.0A1B2C3D", false},                                      // not a name the writer makes
        {".project.json.0a1b2c3", false},                                       // one digit short
        {".project.json.0a1b2c3d4", false},                                     // one digit more
        {".project.json.0a1b2c3g", false},  {".korvane.json.0a1b2c3d", false},  // another file's
        {"project.json.0a1b2c3d", false},
    };
    // Every entry is written as a regular file in the data folder before launch.
    for (const Entry& entry : entries) writeFile(data.filePath(QString::fromLatin1(entry.name)), "cut short");
    // A link of the writer's name leads elsewhere: neither it nor what it leads to is touched.
    const QString link = data.filePath(QStringLiteral(".project.json.deadbeef"));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    // A folder of that name is no file of the writer's either.
    ASSERT_TRUE(data.mkdir(QStringLiteral(".project.json.12345678")));

    DataFolderLock other(fixture.dataFolder());
    ModelEnvironment environment = fixture.environment();
    environment.folderLock = std::make_shared<DataFolderLock>(fixture.dataFolder());
    // Exactly one of the two locks takes the folder: this launch's own, or the other one.
    ASSERT_EQ((held ? *environment.folderLock : other).take(), DataFolderLock::Claim::taken);
    // Building the parts is enough: the entries are checked straight after, with no save.
    ModelParts parts(environment);
    for (const Entry& entry : entries) {
      SCOPED_TRACE(entry.name);
      // An entry is gone only when this launch holds the folder and the name is one the writer
      // makes.
      EXPECT_EQ(QFileInfo::exists(data.filePath(QString::fromLatin1(entry.name))), !(held && entry.removed));
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The link was not followed: the file it leads to is untouched.
    EXPECT_EQ(readFile(elsewhere), "the user's");
    EXPECT_TRUE(QFileInfo(data.filePath(QStringLiteral(".project.json.12345678"))).isDir());
  }
}

// A launch that could not make its data folder (a full disk) runs without it; the save that makes the
// folder later takes it, so a later launch finds it held. Where another copy took the folder first, the
// save leaves that copy's project alone and says why.
TEST(ProjectFile, TheSaveThatMakesTheFolderTakesIt) {
  for (const bool takenFirst : {false, true}) {
    SCOPED_TRACE(takenFirst ? "another copy took the folder first" : "the folder is free");
    testing::ModelFixture fixture;
    ModelEnvironment environment = fixture.environment();
    environment.folderLock = std::make_shared<DataFolderLock>(fixture.dataFolder());
    // The folder does not exist yet, so the launch holds nothing.
    ASSERT_EQ(environment.folderLock->take(), DataFolderLock::Claim::noFolder);
    // Counts how often this launch's lock reports that it took the folder.
    const QSignalSpy taken(environment.folderLock.get(), &DataFolderLock::taken);
    ModelParts parts(environment);
    SimulatorModel model(parts);

    DataFolderLock other(fixture.dataFolder());
    if (takenFirst) {
      ASSERT_TRUE(QDir().mkpath(fixture.dataFolder()));
      ASSERT_EQ(other.take(), DataFolderLock::Claim::taken);
      // In the taken case the other copy makes the folder first, takes it and writes its own
      // project.
      writeFile(fixture.projectPath(), "the other copy's");
    }
    // An emptied object list differs from the example, so the save has a change to write.
    parts.document().setObjects({});
    model.saveNow();

    if (takenFirst) {
      EXPECT_FALSE(environment.folderLock->isHeld());
      // The save does not take the folder and leaves the other copy's project byte for byte, with
      // a line naming the folder and the reason.
      EXPECT_EQ(readFile(fixture.projectPath()), "the other copy's");
      const QString expected = QString::fromStdString(
          l10n::Errors::saveFailed(QDir::toNativeSeparators(fixture.dataFolder()).toStdString() + ": " +
                                   l10n::Project::alreadyRunning()));
      EXPECT_TRUE(model.output().plainText().contains(expected)) << model.output().plainText().toStdString();
    } else {
      // Here the save made the folder and took it, exactly once.
      EXPECT_TRUE(environment.folderLock->isHeld());
      EXPECT_EQ(taken.count(), 1);
      // A fresh lock finds the folder held, which shows the lock was taken on the real folder.
      EXPECT_EQ(DataFolderLock(fixture.dataFolder()).take(), DataFolderLock::Claim::heldElsewhere);
      EXPECT_TRUE(QFileInfo(fixture.projectPath()).size() > 0);
    }
  }
}

// A copy writes only into the folder it holds, through the folder itself, and never replaces a
// project file that it neither read nor wrote last: such a file stays, this copy's project goes beside
// it, every later save of the run too, and the user is told where, once.
TEST(ProjectFile, ACopyWritesOnlyIntoTheFolderItHoldsAndNeverOverAProjectItDidNotRead) {
  // Where this copy's save must end up: in the folder it holds, now moved, or in a new file beside
  // the project it did not read.
  enum class Lands { inTheMovedFolder, besideTheOtherProject };
  // What "project.json" is at launch: the project itself, or a link to it beside it in the folder.
  enum class Entry { file, linkInTheFolder };
  struct Case {
    const char* name;
    // Whether the folder, with a project in it, is there at launch.
    bool folderAtLaunch;
    // What happens to the folder while the copy runs; `other` is a project this copy never read.
    std::function<void(const testing::ModelFixture&, const std::string& other)> meanwhile;
    Lands lands;
    Entry entry = Entry::file;
  };
  // The name the folder is moved to, inside the fixture's folder.
  const QString moved = QStringLiteral("data.old");
  const Case cases[] = {
      {"the folder moved away and a new one made in its place (a restore)", true,
       [&](const testing::ModelFixture& fixture, const std::string& other) {
         // The folder this copy holds moves to data.old; writing the other project makes a new
         // data folder in its place.
         ASSERT_TRUE(QDir(fixture.folder.path()).rename(QStringLiteral("data"), moved));
         writeFile(fixture.projectPath(), other);
       },
       Lands::inTheMovedFolder},
      {"the folder moved away and a new one made in its place, the project a link in it", true,
       [&](const testing::ModelFixture& fixture, const std::string& other) {
         ASSERT_TRUE(QDir(fixture.folder.path()).rename(QStringLiteral("data"), moved));
         writeFile(fixture.projectPath(), other);
       },
       Lands::inTheMovedFolder, Entry::linkInTheFolder},
      {"the project file replaced by another one (a sync tool)", true,
       [](const testing::ModelFixture& fixture, const std::string& other) {
         // The other project is written to a new file and renamed over project.json, so the entry
         // gets another inode.
         writeFile(fixture.projectPath() + QStringLiteral(".new"), other);
         ASSERT_EQ(::rename(QFile::encodeName(fixture.projectPath() + QStringLiteral(".new")).constData(),
                            QFile::encodeName(fixture.projectPath()).constData()),
                   0);
       },
       Lands::besideTheOtherProject},
      {"another project copied over the file in place (the same inode, a restore by copying)", true,
       [](const testing::ModelFixture& fixture, const std::string& other) {
         // Writing over the file in place keeps its inode, so a matching inode alone cannot show
         // the file is the one read.
         const ino_t before = entry(fixture.projectPath()).second;
         writeFile(fixture.projectPath(), other);
         ASSERT_EQ(entry(fixture.projectPath()).second, before);
       },
       Lands::besideTheOtherProject},
      {"the file removed and another project copied in its place (the inode may come back)", true,
       [](const testing::ModelFixture& fixture, const std::string& other) {
         // After the removal the new file may get the old inode back.
         ASSERT_TRUE(QFile::remove(fixture.projectPath()));
         writeFile(fixture.projectPath(), other);
       },
       Lands::besideTheOtherProject},
      {"the folder made only later, with another copy's project (a full disk, a drive mounted late)", false,
       [](const testing::ModelFixture& fixture, const std::string& other) {
         // No folder existed at launch; another copy's project shows up there before this copy
         // saves.
         writeFile(fixture.projectPath(), other);
       },
       Lands::besideTheOtherProject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ModelFixture fixture;
    SimulatorProject read = SimulatorProject::example();
    // Three objects in what is read and five in the other project tell the two apart.
    read.objects.resize(3);
    const QString linked = QStringLiteral("linked.json");
    if (c.entry == Entry::linkInTheFolder) {
      writeFile(QDir(fixture.dataFolder()).filePath(linked), read.jsonText());
      // project.json is a relative link to linked.json beside it in the data folder.
      ASSERT_TRUE(QFile::link(linked, fixture.projectPath()));
    } else if (c.folderAtLaunch) {
      writeFile(fixture.projectPath(), read.jsonText());
    }
    SimulatorProject other = SimulatorProject::example();
    other.objects.resize(5);
    ModelEnvironment environment = fixture.environment();
    environment.folderLock = std::make_shared<DataFolderLock>(fixture.dataFolder());
    // The lock is taken when the folder existed at launch and reports noFolder otherwise.
    ASSERT_EQ(environment.folderLock->take(),
              c.folderAtLaunch ? DataFolderLock::Claim::taken : DataFolderLock::Claim::noFolder);
    ModelParts parts(environment);
    SimulatorModel model(parts);
    // At launch the model reads the three-object file, or shows the full example when there was no
    // folder.
    EXPECT_EQ(model.objects().size(), c.folderAtLaunch ? 3u : SimulatorProject::example().objects.size());

    // The disk changes only after launch and before the first save.
    c.meanwhile(fixture, other.jsonText());
    model.setPortText("47810");
    model.saveNow();

    // In every case the project path keeps the other project untouched.
    EXPECT_EQ(readFile(fixture.projectPath()), other.jsonText()) << "the project this copy did not read";
    const QDir data(fixture.dataFolder());
    const QStringList beside =
        data.entryList({QStringLiteral("project.conflicted-copy-*.json")}, QDir::Files);
    if (c.lands == Lands::inTheMovedFolder) {
      EXPECT_EQ(beside, QStringList());
      // In the held folder, now data.old, the save lands in the file it read: linked.json through
      // the link, or project.json.
      const QString held = fixture.folder.filePath(
          moved + QLatin1Char('/') +
          (c.entry == Entry::linkInTheFolder ? linked : QStringLiteral("project.json")));
      EXPECT_EQ(SimulatorProject::fromJSONText(readFile(held)).port, 47810) << "written into the held folder";
      EXPECT_EQ(model.errorMessage(), std::nullopt);
      continue;
    }
    // Otherwise exactly one conflicted copy stands beside the other project, with this copy's
    // port, and the message names its path.
    ASSERT_EQ(beside.size(), 1) << beside.join(QLatin1Char(' ')).toStdString();
    const QString ours = data.filePath(beside[0]);
    EXPECT_EQ(SimulatorProject::fromJSONText(readFile(ours)).port, 47810);
    EXPECT_EQ(model.errorMessage(), l10n::Project::keptBeside(QDir::toNativeSeparators(ours).toStdString()));

    // Later saves of the run go to the same file, without a word.
    model.setErrorMessage(std::nullopt);
    model.setPortText("47811");
    model.saveNow();
    EXPECT_EQ(readFile(fixture.projectPath()), other.jsonText());
    // The later save rewrites the same conflicted copy; no second one is made and nothing is told.
    EXPECT_EQ(data.entryList({QStringLiteral("project.conflicted-copy-*.json")}, QDir::Files), beside);
    EXPECT_EQ(SimulatorProject::fromJSONText(readFile(ours)).port, 47811);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
  }
}

// A folder moved away while the copy runs (to be moved back later, or restored) is not made again at
// its old path by the copy's saves: they go into the folder it holds, and the old path stays free, so
// that moving the folder back puts it in its place rather than into an empty folder of that name.
TEST(ProjectFile, AFolderMovedAwayIsNotMadeAgainWhereItWas) {
  testing::ModelFixture fixture;
  writeFile(fixture.projectPath(), SimulatorProject::example().jsonText());
  ModelEnvironment environment = fixture.environment();
  environment.folderLock = std::make_shared<DataFolderLock>(fixture.dataFolder());
  ASSERT_EQ(environment.folderLock->take(), DataFolderLock::Claim::taken);
  ModelParts parts(environment);
  SimulatorModel model(parts);

  const QString moved = fixture.folder.filePath(QStringLiteral("data.old"));
  // The held folder is moved while the model runs; the save must follow it.
  ASSERT_TRUE(QDir().rename(fixture.dataFolder(), moved));
  model.setPortText("47810");
  model.saveNow();

  // The old path must stay free, so the folder can be moved back into its place.
  EXPECT_FALSE(QFileInfo::exists(fixture.dataFolder())) << "made again where it was";
  EXPECT_EQ(
      SimulatorProject::fromJSONText(readFile(QDir(moved).filePath(QStringLiteral("project.json")))).port,
      47810);
  EXPECT_EQ(model.errorMessage(), std::nullopt);
}

// A project file that is a link is saved through, wherever the link leads: a relative link is
// followed from the folder it stands in (up out of it too), as is each link of a chain, while the copy
// holds its folder.
TEST(ProjectFile, ALinkIsFollowedFromTheFolderItStandsIn) {
  struct Link {
    // In the fixture's folder: where the link is, and what it says.
    const char* at;
    const char* to;
  };
  struct Case {
    const char* name;
    // Each link's text is written exactly as given; the OS resolves a relative one from the folder
    // the link stands in.
    std::vector<Link> links;  // the first is "data/project.json"
  };
  const Case cases[] = {
      {"relative, up out of the folder", {{"data/project.json", "../sync/deep/project.json"}}},
      {"relative, up and down again", {{"data/project.json", "../data/../sync/deep/project.json"}}},
      {"absolute", {{"data/project.json", "@/sync/deep/project.json"}}},
      {"a chain, each relative to its own folder",
       {{"data/project.json", "hop.json"},
        {"data/hop.json", "../sync/hop.json"},
        {"sync/hop.json", "deep/project.json"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ModelFixture fixture;
    const QString target = fixture.folder.filePath(QStringLiteral("sync/deep/project.json"));
    SimulatorProject read = SimulatorProject::example();
    read.objects.resize(2);
    writeFile(target, read.jsonText());
    ASSERT_TRUE(QDir().mkpath(fixture.dataFolder()));
    for (const Link& link : c.links) {
      QString to = QString::fromLatin1(link.to);
      // A leading @ marks an absolute link and is replaced by the fixture's folder path, which is
      // only known at run time.
      if (to.startsWith(QLatin1Char('@'))) to = fixture.folder.path() + to.mid(1);
      ASSERT_EQ(
          ::symlink(QFile::encodeName(to).constData(),
                    QFile::encodeName(fixture.folder.filePath(QString::fromLatin1(link.at))).constData()),
          0);
    }
    ModelEnvironment environment = fixture.environment();
    environment.folderLock = std::make_shared<DataFolderLock>(fixture.dataFolder());
    ASSERT_EQ(environment.folderLock->take(), DataFolderLock::Claim::taken);
    ModelParts parts(environment);
    SimulatorModel model(parts);
    // Two objects show the project was read at the end of the links.
    EXPECT_EQ(model.objects().size(), 2u);

    // The target's inode, to see whether the save put a new file in its place.
    const ino_t before = entry(target).second;
    model.setPortText("47810");
    // Saving at quit also goes through the link without a conflicted copy or a line.
    model.saveNow(SaveOccasion::quit);
    EXPECT_EQ(SimulatorProject::fromJSONText(readFile(target)).port, 47810);
    EXPECT_NE(entry(target).second, before) << "replaced by a new file";
    EXPECT_EQ(entry(fixture.projectPath()).first, S_IFLNK) << "the link is kept";
    EXPECT_EQ(
        QDir(fixture.dataFolder()).entryList({QStringLiteral("project.conflicted-copy-*")}, QDir::AllEntries),
        QStringList());
    EXPECT_TRUE(model.outputIsEmpty()) << model.output().plainText().toStdString();

    // A later save replaces what this copy wrote through the link, and only that.
    model.setPortText("47811");
    model.saveNow();
    EXPECT_EQ(SimulatorProject::fromJSONText(readFile(target)).port, 47811);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
  }
}

// A copy that cannot hold its folder (another copy took it first) saves nothing there while it runs
// and says so in the window, once; at its quit its changes are kept beside the other copy's project,
// never over it, and only when there are changes to keep.
TEST(ProjectFile, ACopyThatCannotHoldItsFolderSaysSoAndKeepsItsChangesBesideAtQuit) {
  // Once with edits made while the folder is held elsewhere, and once with none.
  for (const bool changed : {true, false}) {
    SCOPED_TRACE(changed ? "with changes" : "without changes");
    testing::ModelFixture fixture;
    ModelEnvironment environment = fixture.environment();
    environment.folderLock = std::make_shared<DataFolderLock>(fixture.dataFolder());
    // The folder is missing at launch, so this copy holds nothing while it runs.
    ASSERT_EQ(environment.folderLock->take(), DataFolderLock::Claim::noFolder);
    ModelParts parts(environment);
    SimulatorModel model(parts);

    // Another copy makes the folder, takes it and writes its own four-object project there.
    ASSERT_TRUE(QDir().mkpath(fixture.dataFolder()));
    DataFolderLock other(fixture.dataFolder());
    ASSERT_EQ(other.take(), DataFolderLock::Claim::taken);
    SimulatorProject others = SimulatorProject::example();
    others.objects.resize(4);
    writeFile(fixture.projectPath(), others.jsonText());
    const QDir data(fixture.dataFolder());
    // A listing including hidden entries, so that any temporary file would show up as a
    // difference.
    const QStringList before = data.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    if (changed) {
      model.setPortText("47810");
      model.saveNow();
      const std::string why = QDir::toNativeSeparators(fixture.dataFolder()).toStdString() + ": " +
                              l10n::Project::alreadyRunning();
      // The first save that cannot be kept sets a message naming the folder and the reason; the
      // second sets none, and the folder is unchanged.
      EXPECT_EQ(model.errorMessage(), l10n::Project::changesNotSaved(why));
      model.setErrorMessage(std::nullopt);
      model.setPortText("47811");
      model.saveNow();
      EXPECT_EQ(model.errorMessage(), std::nullopt) << "told once";
      EXPECT_EQ(data.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
    // At quit the changes, if any, are kept in a conflicted copy; the other project stays
    // untouched.
    model.saveNow(SaveOccasion::quit);

    EXPECT_EQ(readFile(fixture.projectPath()), others.jsonText()) << "the other copy's project";
    const QStringList beside =
        data.entryList({QStringLiteral("project.conflicted-copy-*.json")}, QDir::Files);
    if (!changed) {
      // With no changes, quitting adds nothing at all to the folder.
      EXPECT_EQ(data.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
      continue;
    }
    ASSERT_EQ(beside.size(), 1);
    // The conflicted copy holds the last edit, port 47811, and the folder is still not held by
    // this copy.
    EXPECT_EQ(SimulatorProject::fromJSONText(readFile(data.filePath(beside[0]))).port, 47811);
    EXPECT_FALSE(environment.folderLock->isHeld());
  }
}

TEST(ProjectFile, WithoutADataFolderNothingIsWritten) {
  testing::ModelFixture fixture;
  ModelEnvironment environment;
  // The environment is given only a settings file and no data folder.
  environment.settings = AppSettings::inFile(fixture.folder.filePath(QStringLiteral("settings.ini")));
  ModelParts parts(std::move(environment));
  SimulatorModel model(parts);
  EXPECT_TRUE(parts.document().isUnchangedExample());
  model.saveNow();
  // With no data folder, a save makes no folder and writes nothing.
  EXPECT_FALSE(QDir(fixture.dataFolder()).exists());
}

}  // namespace
}  // namespace korvane
