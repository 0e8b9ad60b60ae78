/*
 * Tests the model's project commands (new, open, save as, load example) and its running engine,
 * with the window's file panels and its question answered by a CannedWindow that also records what
 * was asked. SetUp renames the first example object through replaceObject, so every replacing
 * command must ask first, and it writes a second project file for open to load. Files are read
 * back through SimulatorProject::fromJSONText, so tests compare parsed projects rather than raw
 * bytes. Tests that start the engine pick a free port, and TearDown stops it before detaching the
 * window.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "BACnetCore/NumberText.hpp"
#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/tests/EngineFrames.hpp"
#include "Korvane/Model/tests/ModelFixture.hpp"
#include "Localization/L10n.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using simulator::SimulatorEngine;

// Canned answers for the window's panels and question, and a record of what was asked.
struct CannedWindow : WindowServices {
  // A nullopt path acts as a cancelled panel; each call returns the same value until a test
  // changes it.
  std::optional<QString> openPath;
  std::optional<QString> savePath;
  // Cancel is the default answer, and in these tests it leaves the list as it was.
  ReplaceAnswer replaceAnswer = ReplaceAnswer::cancel;
  int questions = 0;
  // Each call to the save panel adds the name it proposed, so a test can check both that the panel
  // appeared and what it offered.
  std::vector<QString> proposedNames;

  std::optional<QString> chooseFileToOpen(FileKind) override { return openPath; }
  std::optional<QString> chooseFileToSave(FileKind, const QString& proposedName) override {
    proposedNames.push_back(proposedName);
    return savePath;
  }
  ReplaceAnswer askToSaveBeforeReplacing() override {
    ++questions;
    return replaceAnswer;
  }
};

// An unopenable file reads as an empty array, so a missing file compares equal before and after,
// as in the "folder that does not exist" case.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT here ends only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// Hands the bytes to the parser as a view over the QByteArray, without copying them into a
// std::string first.
SimulatorProject projectIn(const QString& path) {
  const QByteArray bytes = readFile(path);
  return SimulatorProject::fromJSONText(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::vector<std::string> objectNames(const std::vector<simulator::SimulatedObject>& objects) {
  std::vector<std::string> names;
  for (const auto& object : objects) names.push_back(object.name);
  return names;
}

// A model over the example list changed by the user (so replacing it asks first), with its
// window answered by a canned one, and a second project file to open.
class ProjectCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture_.folder.isValid());
    model = &fixture_.make();
    model->setWindowServices(&window);
    // The list is recorded after the rename, so tests compare against the user's version, not the
    // example's.
    auto first = model->objects().at(0);
    first.name = "Changed by the user";
    model->replaceObject(first);
    userList = objectNames(model->objects());

    // One object copied from the example's second and renamed, under a distinct device name, so a
    // test can tell that this file was loaded.
    SimulatorProject other = SimulatorProject::empty(ListenAddress::localhost, 47808);
    other.device.name = "Other device";
    other.objects = {model->objects().at(1)};
    other.objects[0].name = "The other file's object";
    otherPath = path("other.json");
    writeFile(otherPath, QByteArray::fromStdString(other.jsonText()));
  }
  void TearDown() override {
    // Only some tests start the engine, so it is stopped only when it runs; the window is detached
    // afterwards.
    if (model->isRunning()) model->stop();
    model->setWindowServices(nullptr);
  }

  QString path(const QString& name) const { return fixture_.folder.filePath(name); }
  QString autosavePath() const { return fixture_.projectPath(); }
  std::string errorMessage() const { return model->errorMessage().value_or(""); }

  void startOnAFreePort() {
    model->setPortText(bacnet::decimal(bacnet::test::freePort()));
    model->start();
    ASSERT_TRUE(model->isRunning()) << model->startProblem().value_or("");
  }

  testing::ModelFixture fixture_;
  SimulatorModel* model = nullptr;
  CannedWindow window;
  std::vector<std::string> userList;
  QString otherPath;
};

TEST_F(ProjectCommands, OpenRefusesAFileThatIsNoProjectByNameAndKeepsTheList) {
  struct Case {
    const char* file;
    QByteArray content;
  };
  const Case cases[] = {
      {"notes.txt", "just some text"},
      {"broken.json", R"({"device": {"instance": 5}, "objects": [)"},
      {"empty.json", ""},
      {"array.json", "[1, 2, 3]"},
      // A password hash with an iteration count, a slowly derived form that is not read.
      {"derived-password.json",
       R"({"listenAddress": "localhost", "port": 47809, "objects": [],
           "device": {"instance": 5, "name": "D", "passwordHash": {
             "salt": "000102030405060708090a0b0c0d0e0f",
             "digest": "f353b5100691ea4531a49c82821a088e2083178c2c6954a17a1ec53b3900da25",
             "iterations": 20000}}})"},
  };
  // With "don't save" the question passes straight on, so every case reaches the reading of the
  // file.
  window.replaceAnswer = WindowServices::ReplaceAnswer::dontSave;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The message is reset per case, so each check sees only the message of its own file; that
    // message names the bare file name, not the full path.
    model->setErrorMessage(std::nullopt);
    writeFile(path(c.file), c.content);
    window.openPath = path(c.file);
    model->openProject();
    EXPECT_EQ(errorMessage(), l10n::Project::notAProject(c.file));
    EXPECT_EQ(objectNames(model->objects()), userList);
  }
}

TEST_F(ProjectCommands, OpenWhileRunningStopsFirstAndNeverMakesTheFileTheAutosaveTarget) {
  startOnAFreePort();
  window.replaceAnswer = WindowServices::ReplaceAnswer::dontSave;
  window.openPath = otherPath;
  // The file's bytes are kept from before the open, so the last check can prove that the autosave
  // never wrote to it.
  const QByteArray opened = readFile(otherPath);
  model->openProject();
  EXPECT_FALSE(model->isRunning());
  EXPECT_EQ(model->device().name, "Other device");
  EXPECT_EQ(objectNames(model->objects()), std::vector<std::string>{"The other file's object"});

  // A later change is written a second later to the application's own file, not to the one opened.
  auto object = model->objects().at(0);
  object.name = "Edited after opening";
  model->replaceObject(object);
  // The autosave is delayed, so the test first waits for the file to exist and then for it to hold
  // the new name, up to 5 seconds each.
  ASSERT_TRUE(testing::spinUntil([&] { return QFileInfo::exists(autosavePath()); }, 5000));
  ASSERT_TRUE(testing::spinUntil(
      [&] { return objectNames(projectIn(autosavePath()).objects).at(0) == "Edited after opening"; }, 5000));
  EXPECT_EQ(readFile(otherPath), opened);
}

TEST_F(ProjectCommands, SaveAsWritesTheCurrentProjectWhereTheUserChose) {
  struct Case {
    const char* name;
    std::optional<QString> chosen;
    bool saved;
    bool failureShown;
  };
  const Case cases[] = {
      {"a new file", path("saved.json"), true, false},
      {"over the file opened before", otherPath, true, false},
      {"the panel cancelled", std::nullopt, false, false},
      {"a folder that does not exist", path("missing/folder/saved.json"), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model->setErrorMessage(std::nullopt);
    window.savePath = c.chosen;
    window.proposedNames.clear();
    // Only an existing chosen file has bytes to compare; a cancelled panel has no path to read.
    const QByteArray before = c.chosen ? readFile(*c.chosen) : QByteArray();
    EXPECT_EQ(model->saveProjectAs(), c.saved);
    // The panel proposes korvane.json in every case, including the cancelled and failing ones.
    EXPECT_EQ(window.proposedNames, std::vector<QString>{QStringLiteral("korvane.json")});
    if (c.saved) {
      const auto written = projectIn(*c.chosen);
      EXPECT_EQ(objectNames(written.objects), userList);
      EXPECT_EQ(written.device, model->device());
    } else if (c.chosen) {
      EXPECT_EQ(readFile(*c.chosen), before);
    }
    EXPECT_EQ(model->errorMessage().has_value(), c.failureShown) << errorMessage();
    // Deleting the autosave and saving at once shows that the autosave path is still the target
    // after Save As wrote elsewhere.
    QFile::remove(autosavePath());
    model->saveNow();
    EXPECT_TRUE(QFileInfo::exists(autosavePath())) << "saving elsewhere changes no autosave target";
  }
}

TEST_F(ProjectCommands, TheQuestionBeforeReplacingSavesSkipsOrCancels) {
  using Answer = WindowServices::ReplaceAnswer;
  enum class Command { newProject, openProject, loadExample };
  struct Case {
    const char* name;
    Answer answer;
    std::optional<QString> savePanel;
    bool replaced;
  };
  const Case cases[] = {
      {"save, then replace", Answer::save, path("kept.json"), true},
      {"save with the panel cancelled cancels", Answer::save, std::nullopt, false},
      {"don't save", Answer::dontSave, std::nullopt, true},
      {"cancel", Answer::cancel, path("kept.json"), false},
  };
  for (const auto command : {Command::newProject, Command::openProject, Command::loadExample}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " (command " + std::to_string(static_cast<int>(command)) + ")");
      fixture_.document().setObjects({});
      // Each case starts again from the example with its first object renamed, so the list counts
      // as changed and the command must ask.
      model->loadExampleProject();
      auto first = model->objects().at(0);
      first.name = "Changed by the user";
      model->replaceObject(first);
      QFile::remove(path("kept.json"));
      // A fresh window clears the question count and the recorded names left by the case before.
      window = CannedWindow{};
      window.replaceAnswer = c.answer;
      window.savePath = c.savePanel;
      window.openPath = otherPath;

      switch (command) {
        case Command::newProject:
          model->newProject();
          break;
        case Command::openProject:
          model->openProject();
          break;
        case Command::loadExample:
          model->loadExampleProject();
          break;
      }
      EXPECT_EQ(window.questions, 1);
      // The list counts as replaced when it is empty, after a new project, or when its first
      // object no longer carries the user's name.
      EXPECT_EQ(model->objects().empty() || model->objects().at(0).name != "Changed by the user", c.replaced);
      // Only "save" with a path from the panel writes kept.json; "save" with the panel cancelled
      // writes nothing and also keeps the list.
      const bool savedFirst = c.answer == Answer::save && c.savePanel.has_value();
      ASSERT_EQ(QFileInfo::exists(path("kept.json")), savedFirst);
      if (savedFirst) {
        EXPECT_EQ(projectIn(path("kept.json")).objects.at(0).name, "Changed by the user");
      }
    }
  }
}

TEST_F(ProjectCommands, TheDevicesManagementRequestsAreLoggedAsSystemLines) {
  startOnAFreePort();
  using Mode = bacnet::DeviceCommunicationControl::Mode;
  using Kind = bacnet::ReinitializeDevice::State;
  const bacnet::IPEndpoint client{0x7F000001, 50123};
  struct Case {
    SimulatorEngine::Event event;
    std::string line;
  };
  // The mode and restart words are the protocol's own, the same in every language.
  const auto system = [](const std::string& text) { return "--- " + text + " ---"; };
  const Case cases[] = {
      {SimulatorEngine::Event::Communication{Mode::disable}, system(l10n::Log::communication("disable"))},
      {SimulatorEngine::Event::Communication{Mode::disableInitiation},
       system(l10n::Log::communication("disable-initiation"))},
      {SimulatorEngine::Event::Communication{Mode::enable}, system(l10n::Log::communication("enable"))},
      {SimulatorEngine::Event::Restarted{Kind::warmstart, client},
       system(l10n::Log::restart("warmstart", "127.0.0.1:50123"))},
      {SimulatorEngine::Event::Restarted{Kind::coldstart, client},
       system(l10n::Log::restart("coldstart", "127.0.0.1:50123"))},
  };
  // Without timestamps the logged line is exactly the system text, so it can be compared whole.
  auto options = model->logOptions();
  options.timestamps = false;
  model->setLogOptions(options);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The log is cleared per case, so the trimmed output holds only this event's line.
    model->clearLog();
    // The event goes to the run as if the engine had reported it; no request goes over the
    // network.
    testing::deliver(fixture_.run(), c.event);
    EXPECT_EQ(model->output().plainText().trimmed().toStdString(), c.line);
  }
}

// The engine serves the list as it is after each change: what a client reads follows at once.
TEST_F(ProjectCommands, WhileRunningTheEngineServesEachChangeOfTheList) {
  startOnAFreePort();
  // The port is read back from the model's text, the same value startOnAFreePort set.
  const auto port = static_cast<std::uint16_t>(std::stoi(model->portText()));
  bacnet::test::UDPPeer client;
  // Raised before each request; as a uint8 it would wrap after 255 tries.
  std::uint8_t invokeID = 0;
  // The answer to a ReadProperty of the object's name, once it says what `expected` says.
  const auto nameAnswer = [&](bacnet::ObjectID object,
                              const std::function<bool(const bacnet::APDU&)>& expected) {
    // The send and receive are repeated until `expected` holds or 10 seconds pass, each try
    // waiting up to 2 seconds for its answer, so a change the engine has not yet taken up is tried
    // again.
    return bacnet::test::eventually(
        [&] {
          client.send(bacnet::test::readPropertyRequest(++invokeID, object, bacnet::PropertyID::objectName),
                      port);
          const auto datagram = client.receive(std::chrono::seconds(2));
          return datagram && expected(bacnet::test::Answer::decode(datagram->bytes).apdu);
        },
        std::chrono::seconds(10));
  };
  const auto named = [](const std::string& name) {
    return [name](const bacnet::APDU& apdu) {
      // The name is searched for as raw bytes anywhere in the acknowledgement's data, without
      // decoding the property value.
      const auto* ack = std::get_if<bacnet::APDU::ComplexACK>(&apdu.value);
      return ack &&
             std::search(ack->data.begin(), ack->data.end(), name.begin(), name.end()) != ack->data.end();
    };
  };
  const auto unknown = [](const bacnet::APDU& apdu) {
    const auto* error = std::get_if<bacnet::APDU::Error>(&apdu.value);
    return error && error->errorCode == 31;  // unknown-object
  };

  // The new object is looked up by its id to learn its object identifier and the name it was
  // given.
  const auto id = model->addObject(ObjectKind::analogValue);
  const auto added = *std::find_if(model->objects().begin(), model->objects().end(),
                                   [&](const auto& object) { return object.id == id; });
  EXPECT_TRUE(nameAnswer(added.objectID(), named(added.name))) << "an added object is not served";

  auto renamed = added;
  renamed.name = "Renamed while running";
  model->replaceObject(renamed);
  EXPECT_TRUE(nameAnswer(added.objectID(), named("Renamed while running"))) << "a new name is not served";

  // After deletion the same object identifier must be answered with an error rather than a name.
  model->deleteObjects({id});
  EXPECT_TRUE(nameAnswer(added.objectID(), unknown)) << "a deleted object is still served";
}

}  // namespace
}  // namespace korvane
