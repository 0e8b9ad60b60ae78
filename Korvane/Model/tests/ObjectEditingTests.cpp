/*
 * Checks that edits made through SimulatorModel reach the project's object list and device, using
 * a model built over a temporary folder by ModelFixture. The ObjectEditing fixture makes the model
 * on first use, and tests then seed objects through the document. They observe three things: the
 * objectsChanged signal count, the device's database revision, and whether a project file appears.
 * Loading goes through the document. The replace-the-example flow uses a stub WindowServices that
 * counts its questions and always cancels.
 */
#include <gtest/gtest.h>

#include "Korvane/Model/tests/ModelFixture.hpp"
#include "Korvane/Model/tests/TestObjects.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::Simulation;

using testing::object;

class ObjectEditing : public ::testing::Test {
 protected:
  // The model and its parts are made on the first call and reused afterwards. document() and
  // commands() dereference fixture_.parts, which stays null until then.
  SimulatorModel& model() { return fixture_.model ? *fixture_.model : fixture_.make(); }
  // model() must run before document(): the parts the document lives in exist only once the model
  // has been made.
  SimulatorModel& withObjects(std::vector<SimulatedObject> objects) {
    auto& m = model();
    fixture_.document().setObjects(std::move(objects));
    return m;
  }
  QString projectPath() const { return fixture_.projectPath(); }
  ProjectDocument& document() { return fixture_.document(); }
  ProjectCommands& commands() { return fixture_.parts->commands(); }

 private:
  testing::ModelFixture fixture_;
};

// The editing rules themselves are the list's (ObjectListTests); here, that the model's edits reach
// the list, each as one assignment that runs the change rule.
TEST_F(ObjectEditing, EditsThroughTheModelRunTheChangeRuleOncePerAssignment) {
  // One analog input numbered 1, so the next free analog input number is 2.
  auto& m = withObjects({object(ObjectKind::analogInput, 1)});
  int assignments = 0;
  QObject::connect(&m, &SimulatorModel::objectsChanged, &m, [&] { ++assignments; });
  const auto start = m.device().databaseRevision;

  // Adding is one assignment and raises the revision by one. It also counts toward the three
  // assignments checked below.
  const auto added = m.addObject(ObjectKind::analogInput);
  EXPECT_EQ(m.object(added)->instance, 2u);
  EXPECT_EQ(m.device().databaseRevision, start + 1);
  // Three ids: the added object, a random id no object has, and the first object. Only the two
  // known ids are copied, each with its own revision raise, so the revision ends at start + 3.
  m.duplicateObjects({added, simulator::UUID::random(), m.objects()[0].id});
  EXPECT_EQ(assignments, 3) << "one assignment per copy, none for an unknown id";
  // AI 1, its copy AI 4, AI 2 (added), its copy AI 3: the copies in the order asked.
  EXPECT_EQ(m.objects()[3].instance, 3u);
  EXPECT_EQ(m.objects()[1].instance, 4u) << "the second copy takes the number after the first";
  EXPECT_EQ(m.device().databaseRevision, start + 3);
  EXPECT_EQ(m.conflictingObjectIDs(), std::set<simulator::UUID>{});
  EXPECT_EQ(document().list().nextFreeInstance(ObjectKind::analogInput), 5u);

  // A value write neither raises the revision nor runs as a kind change. Changing the kind to
  // binary turns 7.5 into 1 and raises the revision once more.
  m.setValue(added, 7.5);
  EXPECT_EQ(m.object(added)->value, 7.5);
  m.changeKind(added, ObjectKind::binaryValue);
  EXPECT_EQ(m.object(added)->value, 1);
  EXPECT_EQ(m.device().databaseRevision, start + 4) << "a value does not raise it, a kind does";

  // Through the model's own assignments too: a device rename and an object rename.
  auto device = m.device();
  // A location change alone leaves the revision as it was; a name change raises it.
  device.location = "Elsewhere";
  m.setDevice(device);
  EXPECT_EQ(m.device().databaseRevision, start + 4);
  device = m.device();
  device.name = "Renamed";
  m.setDevice(device);
  EXPECT_EQ(m.device().databaseRevision, start + 5);
  auto renamed = m.objects()[0];
  renamed.name = "Renamed object";
  m.replaceObject(renamed);
  EXPECT_EQ(m.device().databaseRevision, start + 6);

  device = m.device();
  // Revision set to the largest 32-bit value, so the raise that deleting the object causes wraps
  // to 0.
  device.databaseRevision = 4294967295u;
  m.setDevice(device);
  m.deleteObjects({added});
  EXPECT_EQ(m.device().databaseRevision, 0u) << "the revision wraps";
}

TEST_F(ObjectEditing, DeletingNothingSchedulesNoSave) {
  auto& m = model();
  // Runs pending events first, so anything queued while the model was built has happened before
  // the empty delete.
  QCoreApplication::processEvents();
  m.deleteObjects({});
  // Waits up to 1500 for the project file to appear and expects it never does.
  EXPECT_FALSE(testing::spinUntil([&] { return QFile::exists(projectPath()); }, 1500));
}

TEST_F(ObjectEditing, LoadingTakesTheLargerRevisionPlusOne) {
  // Each pass sets the current revision and loads a project with the other one. max(12, 7) + 1 and
  // max(7, 12) + 1 both give 13. Loading again gives max(13, 12) + 1 = 14. The second pass reuses
  // the model made by the first.
  for (const auto& [current, loaded] : {std::pair<std::uint32_t, std::uint32_t>{12, 7}, {7, 12}}) {
    auto& m = model();
    auto device = m.device();
    device.databaseRevision = current;
    m.setDevice(device);
    auto project = SimulatorProject::example();
    project.device.databaseRevision = loaded;
    document().load(project);
    EXPECT_EQ(m.device().databaseRevision, 13u);
    document().load(project);
    EXPECT_EQ(m.device().databaseRevision, 14u) << "loading the same file again raises it again";
  }
}

TEST_F(ObjectEditing, UnchangedExampleIsReplacedWithoutAQuestion) {
  // Stub window services that offer no file and cancel every replace question, counting how often
  // that question is asked.
  struct Answers : WindowServices {
    int asked = 0;
    std::optional<QString> chooseFileToOpen(FileKind) override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(FileKind, const QString&) override { return std::nullopt; }
    ReplaceAnswer askToSaveBeforeReplacing() override {
      ++asked;
      return ReplaceAnswer::cancel;
    }
  } answers;
  auto& m = model();
  m.setWindowServices(&answers);
  auto device = m.device();
  device.databaseRevision = 99;
  m.setDevice(device);
  // A device whose only difference is its revision still counts as unchanged, so discarding needs
  // no confirmation.
  EXPECT_TRUE(commands().confirmDiscardChanges()) << "only the revision differs";
  m.newProject();
  EXPECT_EQ(answers.asked, 0);
  EXPECT_TRUE(m.objects().empty());
  EXPECT_EQ(m.portText(), "BAC1") << "new projects keep the port";

  m.loadExampleProject();
  auto edited = m.objects()[0];
  edited.description = "changed";
  m.replaceObject(edited);
  // The example now holds an edited description, so replacing it asks once. The cancel answer
  // leaves the edited list in place.
  m.loadExampleProject();
  EXPECT_EQ(answers.asked, 1);
  EXPECT_EQ(m.objects()[0].description, "changed") << "cancel keeps the list";
  // The stub is local to the test body while the model lives in the fixture until after it, so the
  // model's pointer to the stub is cleared here.
  m.setWindowServices(nullptr);
}

}  // namespace
}  // namespace korvane
