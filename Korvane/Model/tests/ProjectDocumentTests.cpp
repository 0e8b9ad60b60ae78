// The project document on its own: no device runs, a recording link stands in for one.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

#include "Korvane/Model/ProjectCommands.hpp"
#include "Korvane/Model/ProjectDocument.hpp"
#include "Korvane/Model/tests/TestObjects.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using Origin = DocumentChange::Origin;
using Revision = DocumentChange::Revision;

// What the document told the running device, in order.
struct RecordingLink : DocumentLink {
  struct Change {
    Origin origin;
    Revision revision;
    std::uint32_t databaseRevision;
    std::size_t previousCount;
    std::size_t count;
  };
  std::vector<std::string> calls;
  std::vector<Change> changes;
  std::vector<std::pair<bacnet::ObjectID, double>> values;

  void replacingProject() override { calls.push_back("replacing"); }
  void documentChanged(const DocumentChange& change) override {
    calls.push_back("changed");
    changes.push_back({change.origin, change.revision, change.device.databaseRevision,
                       change.previousObjects.size(), change.objects.size()});
  }
  void userSetValue(bacnet::ObjectID object, double value) override {
    calls.push_back("value");
    values.emplace_back(object, value);
  }
};

struct Document {
  std::vector<std::string> told;
  RecordingLink link;
  ProjectDocument document{std::nullopt, nullptr, [this](const std::string& line) { told.push_back(line); }};

  Document() {
    document.setObjects(
        {testing::object(ObjectKind::analogValue, 1), testing::object(ObjectKind::binaryValue, 1)});
    link = {};
    document.setLink(&link);
  }
};

TEST(ProjectDocument, EachChangeIsCommittedOnceWithItsRevisionAndTold) {
  Document d;
  QSignalSpy devices(&d.document, &ProjectDocument::deviceChanged);
  QSignalSpy lists(&d.document, &ProjectDocument::objectsChanged);
  const std::uint32_t revision = d.document.device().databaseRevision;

  // A new object changes the served list: the revision moves once, in the same step.
  d.document.addObject(ObjectKind::analogInput);
  EXPECT_EQ(lists.count(), 1);
  EXPECT_EQ(devices.count(), 1);
  ASSERT_EQ(d.link.changes.size(), 1u);
  EXPECT_EQ(d.link.changes[0].origin, Origin::user);
  EXPECT_EQ(d.link.changes[0].revision, Revision::raised);
  EXPECT_EQ(d.link.changes[0].databaseRevision, revision + 1);
  EXPECT_EQ(d.link.changes[0].previousCount, 2u);
  EXPECT_EQ(d.link.changes[0].count, 3u);

  // The device's location is not in the served list: told, the revision kept.
  auto device = d.document.device();
  device.location = "Basement";
  d.document.setDevice(device);
  ASSERT_EQ(d.link.changes.size(), 2u);
  EXPECT_EQ(d.link.changes[1].revision, Revision::kept);
  EXPECT_EQ(d.document.device().databaseRevision, revision + 1);

  // An assignment that changes nothing notifies but commits nothing.
  d.document.setDevice(d.document.device());
  d.document.setObjects(d.document.objects());
  EXPECT_EQ(devices.count(), 3);
  EXPECT_EQ(lists.count(), 2);
  EXPECT_EQ(d.link.changes.size(), 2u);
}

TEST(ProjectDocument, AReportedFlagIsStoredAsTheEnginesAndAValueAsTheUsers) {
  Document d;
  const bacnet::ObjectID binary = d.document.objects()[1].objectID();
  d.document.takeOutOfServiceReport(binary, true);
  EXPECT_TRUE(d.document.objects()[1].outOfService);
  ASSERT_EQ(d.link.changes.size(), 1u);
  EXPECT_EQ(d.link.changes[0].origin, Origin::engineReport);

  // The value is fitted to the kind before the engine hears of it.
  d.document.setValue(d.document.objects()[1].id, 0.7);
  EXPECT_EQ(d.link.calls, (std::vector<std::string>{"changed", "changed", "value"}));
  ASSERT_EQ(d.link.values.size(), 1u);
  EXPECT_EQ(d.link.values[0].first, binary);
  EXPECT_EQ(d.link.values[0].second, 1);
  EXPECT_EQ(d.document.objects()[1].value, 1);

  // No object has the id: nothing is stored or told.
  d.document.setValue(simulator::UUID::random(), 5);
  EXPECT_EQ(d.link.values.size(), 1u);
}

TEST(ProjectDocument, ALoadedProjectStopsTheDeviceFirstAndMovesPastBothRevisions) {
  Document d;
  SimulatorProject project = SimulatorProject::example();
  project.device.databaseRevision = d.document.device().databaseRevision + 10;
  project.port = 50000;
  d.document.load(project);
  // Replacing, not editing: the running device is stopped and hears of nothing else.
  EXPECT_EQ(d.link.calls, (std::vector<std::string>{"replacing"}));
  EXPECT_EQ(d.document.device().databaseRevision, project.device.databaseRevision + 1);
  EXPECT_EQ(d.document.portText(), "50000");
  EXPECT_EQ(d.document.objects(), project.objects);
  EXPECT_TRUE(d.document.isUnchangedExample());
  EXPECT_EQ(d.document.currentProject().port, 50000);
}

// The window's answers, canned.
struct CannedWindow : WindowServices {
  std::optional<QString> chooseFileToOpen(FileKind) override { return std::nullopt; }
  std::optional<QString> chooseFileToSave(FileKind, const QString&) override { return std::nullopt; }
  ReplaceAnswer askToSaveBeforeReplacing() override {
    ++asked;
    return ReplaceAnswer::dontSave;
  }
  int asked = 0;
};

TEST(ProjectDocument, TheProjectCommandsNeedNothingButTheDocument) {
  Document d;
  ProjectCommands commands(d.document);
  // Without the window's question a changed list is never replaced.
  commands.newProject();
  EXPECT_EQ(d.document.objects().size(), 2u);
  CannedWindow window;
  commands.setWindowServices(&window);
  commands.newProject();
  EXPECT_EQ(window.asked, 1);
  EXPECT_TRUE(d.document.objects().empty());
  // The example replaces an empty list without a question.
  commands.loadExampleProject();
  EXPECT_EQ(window.asked, 1);
  EXPECT_TRUE(d.document.isUnchangedExample());
  EXPECT_EQ(d.link.calls, (std::vector<std::string>{"replacing", "replacing"}));
}

}  // namespace
}  // namespace korvane
