#include <gtest/gtest.h>

#include "Korvane/Model/tests/ModelFixture.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::Simulation;

SimulatedObject object(ObjectKind kind, std::uint32_t instance, std::string name = "") {
  SimulatedObject o;
  o.kind = kind;
  o.instance = instance;
  o.name = name.empty() ? "Object " + std::to_string(instance) : std::move(name);
  return o;
}

class ObjectEditing : public ::testing::Test {
 protected:
  SimulatorModel& model() { return fixture_.model ? *fixture_.model : fixture_.make(); }
  SimulatorModel& withObjects(std::vector<SimulatedObject> objects) {
    auto& m = model();
    m.setObjects(std::move(objects));
    return m;
  }

 private:
  testing::ModelFixture fixture_;
};

TEST_F(ObjectEditing, AddingToAnEmptyListGivesTheDefaultsAndRaisesTheRevision) {
  auto& m = withObjects({});
  const auto revision = m.device().databaseRevision;
  const auto id = m.addObject(ObjectKind::analogInput);
  ASSERT_EQ(m.objects().size(), 1u);
  const auto& added = m.objects()[0];
  EXPECT_EQ(added.id, id);
  EXPECT_EQ(added.name, "AI 1");
  EXPECT_EQ(added.instance, 1u);
  EXPECT_EQ(added.value, 0);
  EXPECT_EQ(added.units, 95u);
  EXPECT_EQ(added.covIncrement, 0.1);
  EXPECT_EQ(added.simulation, Simulation{});
  EXPECT_EQ(m.device().databaseRevision, revision + 1);
  EXPECT_EQ(m.objects()[0].value, 0);
  m.addObject(ObjectKind::multiStateValue);
  EXPECT_EQ(m.objects()[1].name, "MSV 1");
  EXPECT_EQ(m.objects()[1].value, 1) << "multi-state objects start at state 1";
}

TEST_F(ObjectEditing, NextFreeInstanceFillsGapsPerKind) {
  auto& m = withObjects({object(ObjectKind::analogInput, 1), object(ObjectKind::analogInput, 2),
                         object(ObjectKind::analogInput, 4), object(ObjectKind::binaryValue, 1)});
  EXPECT_EQ(m.nextFreeInstance(ObjectKind::analogInput), 3u);
  EXPECT_EQ(m.nextFreeInstance(ObjectKind::binaryValue), 2u);
  EXPECT_EQ(m.nextFreeInstance(ObjectKind::analogValue), 1u);
  EXPECT_EQ(m.nextFreeInstance(ObjectKind::binaryValue, m.objects()[3].id), 1u) << "leaving the object out";
}

TEST_F(ObjectEditing, AddingAfterAMultiStateObjectCopiesItsKindStatesAndUnits) {
  auto mode = object(ObjectKind::multiStateValue, 1, "Mode");
  mode.stateTexts = {"Off", "Comfort", "Night"};
  mode.units = 98;
  auto& m = withObjects({object(ObjectKind::analogInput, 1), mode, object(ObjectKind::analogInput, 2)});
  const auto id = m.addObject(ObjectKind::analogInput, mode.id);
  ASSERT_EQ(m.objects().size(), 4u);
  const auto& added = m.objects()[2];
  EXPECT_EQ(added.id, id);
  EXPECT_EQ(added.kind, ObjectKind::multiStateValue);
  EXPECT_EQ(added.instance, 2u);
  EXPECT_EQ(added.stateTexts, mode.stateTexts);
  EXPECT_EQ(added.units, 98u);
  EXPECT_EQ(added.value, 1);

  m.addObject(ObjectKind::binaryInput, simulator::UUID::random());
  EXPECT_EQ(m.objects().back().kind, ObjectKind::binaryInput) << "an unknown id appends the asked kind";
}

TEST_F(ObjectEditing, DuplicateInsertsACopyWithTheNextFreeNumberRightAfterIt) {
  auto& m = withObjects(
      {object(ObjectKind::analogInput, 1, "Supply air temperature"), object(ObjectKind::analogInput, 2)});
  const auto original = m.objects()[0];
  m.duplicateObjects({original.id, simulator::UUID::random()});
  ASSERT_EQ(m.objects().size(), 3u);
  const auto& copy = m.objects()[1];
  EXPECT_NE(copy.id, original.id);
  EXPECT_EQ(copy.instance, 3u);
  EXPECT_EQ(copy.name, "Supply air temperature");
}

TEST_F(ObjectEditing, ChangingTheKindFitsValueUnitsAndSimulation) {
  struct Case {
    const char* name;
    ObjectKind from;
    double value;
    Simulation::Kind simulation;
    ObjectKind to;
    double expectedValue;
    std::uint32_t expectedUnits;
    Simulation::Kind expectedSimulation;
  };
  const Case cases[] = {
      {"analog to binary", ObjectKind::analogValue, 21.7, Simulation::Kind::sine, ObjectKind::binaryValue, 1,
       95, Simulation::Kind::none},
      {"analog to multi-state", ObjectKind::analogValue, 21.7, Simulation::Kind::sine,
       ObjectKind::multiStateValue, 3, 95, Simulation::Kind::none},
      {"binary 0 to multi-state", ObjectKind::binaryOutput, 0, Simulation::Kind::none,
       ObjectKind::multiStateOutput, 1, 95, Simulation::Kind::none},
      {"random stays", ObjectKind::analogInput, 5, Simulation::Kind::random, ObjectKind::binaryInput, 1, 95,
       Simulation::Kind::random},
      {"analog to analog keeps units", ObjectKind::analogInput, 5, Simulation::Kind::ramp,
       ObjectKind::analogValue, 5, 62, Simulation::Kind::ramp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = object(c.from, 1);
    o.value = c.value;
    o.units = 62;
    o.simulation.kind = c.simulation;
    auto& m = withObjects({o});
    m.changeKind(o.id, c.to);
    const auto& changed = m.objects()[0];
    EXPECT_EQ(changed.kind, c.to);
    EXPECT_EQ(changed.value, c.expectedValue);
    EXPECT_EQ(changed.units, c.expectedUnits);
    EXPECT_EQ(changed.simulation.kind, c.expectedSimulation);
    EXPECT_EQ(changed.name, o.name);
  }
  auto& m = withObjects({object(ObjectKind::analogInput, 5), object(ObjectKind::analogValue, 5),
                         object(ObjectKind::analogInput, 7)});
  m.changeKind(m.objects()[0].id, ObjectKind::binaryInput);
  EXPECT_EQ(m.objects()[0].instance, 5u) << "a number free in the new kind stays";
  m.changeKind(m.objects()[2].id, ObjectKind::analogValue);
  EXPECT_EQ(m.objects()[2].instance, 7u);
  m.changeKind(m.objects()[0].id, ObjectKind::analogValue);
  EXPECT_EQ(m.objects()[0].instance, 1u) << "taken in the new kind: the next free one";
}

TEST_F(ObjectEditing, SetValueFitsTheNumberToTheKind) {
  auto& m = withObjects({object(ObjectKind::binaryValue, 1), object(ObjectKind::analogValue, 1)});
  m.setValue(m.objects()[0].id, 0.7);
  EXPECT_EQ(m.objects()[0].value, 1);
  m.setValue(m.objects()[1].id, std::numeric_limits<double>::infinity());
  EXPECT_EQ(m.objects()[1].value, 0);
  m.setValue(simulator::UUID::random(), 5);  // nothing happens
  EXPECT_EQ(m.objects()[1].value, 0);
}

TEST_F(ObjectEditing, ConflictsAreTheLaterObjectsOfAnIdentifier) {
  auto& m = withObjects({object(ObjectKind::analogInput, 1), object(ObjectKind::analogInput, 1),
                         object(ObjectKind::analogInput, 1), object(ObjectKind::analogValue, 1)});
  EXPECT_EQ(m.conflictingObjectIDs(), (std::set<simulator::UUID>{m.objects()[1].id, m.objects()[2].id}));
  m.deleteObjects({m.objects()[0].id, m.objects()[1].id});
  EXPECT_TRUE(m.conflictingObjectIDs().empty());
}

TEST_F(ObjectEditing, RevisionRisesOnlyWhenTheServedListChanges) {
  auto& m = withObjects({object(ObjectKind::analogInput, 1)});
  const auto start = m.device().databaseRevision;
  auto device = m.device();
  device.location = "Elsewhere";
  m.setDevice(device);
  auto changed = m.objects()[0];
  changed.units = 62;
  m.replaceObject(changed);
  EXPECT_EQ(m.device().databaseRevision, start) << "location and units are not in the object list";
  device = m.device();
  device.name = "Renamed";
  m.setDevice(device);
  EXPECT_EQ(m.device().databaseRevision, start + 1);
  changed.name = "Renamed object";
  m.replaceObject(changed);
  EXPECT_EQ(m.device().databaseRevision, start + 2);

  device = m.device();
  device.databaseRevision = 4294967295u;
  m.setDevice(device);
  m.addObject(ObjectKind::analogInput);
  EXPECT_EQ(m.device().databaseRevision, 0u) << "the revision wraps";
}

TEST_F(ObjectEditing, DeletingNothingSchedulesNoSave) {
  auto& m = model();
  QCoreApplication::processEvents();
  m.deleteObjects({});
  EXPECT_FALSE(
      testing::spinUntil([&] { return m.projectFilePath() && QFile::exists(*m.projectFilePath()); }, 1500));
}

TEST_F(ObjectEditing, LoadingTakesTheLargerRevisionPlusOne) {
  for (const auto& [current, loaded] : {std::pair<std::uint32_t, std::uint32_t>{12, 7}, {7, 12}}) {
    auto& m = model();
    auto device = m.device();
    device.databaseRevision = current;
    m.setDevice(device);
    auto project = SimulatorProject::example();
    project.device.databaseRevision = loaded;
    m.load(project);
    EXPECT_EQ(m.device().databaseRevision, 13u);
    m.load(project);
    EXPECT_EQ(m.device().databaseRevision, 14u) << "loading the same file again raises it again";
  }
}

TEST_F(ObjectEditing, UnchangedExampleIsReplacedWithoutAQuestion) {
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
  EXPECT_TRUE(m.confirmDiscardChanges()) << "only the revision differs";
  m.newProject();
  EXPECT_EQ(answers.asked, 0);
  EXPECT_TRUE(m.objects().empty());
  EXPECT_EQ(m.portText(), "BAC1") << "new projects keep the port";

  m.loadExampleProject();
  auto edited = m.objects()[0];
  edited.description = "changed";
  m.replaceObject(edited);
  m.loadExampleProject();
  EXPECT_EQ(answers.asked, 1);
  EXPECT_EQ(m.objects()[0].description, "changed") << "cancel keeps the list";
  m.setWindowServices(nullptr);
}

}  // namespace
}  // namespace korvane
