// The device run on its own: a plain object list stands in for the project document.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>
#include <vector>

#include "BACnetCore/NumberText.hpp"
#include "Korvane/Model/DeviceRun.hpp"
#include "Korvane/Model/EngineEventInbox.hpp"
#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/tests/EngineFrames.hpp"
#include "Korvane/Model/tests/SpinUntil.hpp"
#include "Korvane/Model/tests/TestObjects.hpp"
#include "Localization/L10n.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using simulator::SimulatorEngine;
using testing::deliver;
using testing::errorReply;
using testing::frame;
using testing::readRequest;
using testing::unconfirmedCOV;

QStringList logLines(DeviceRun& run) {
  return run.log().output().plainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(DeviceRun, EventsWhileStoppedChangeNothing) {
  DeviceRun run("9.8");
  deliver(run, frame(false, readRequest));
  deliver(run, SimulatorEngine::Event::Subscriptions{3});
  EXPECT_EQ(run.statistics(), SimulatorStatistics{});
  EXPECT_EQ(run.subscriptions(), 0);
  EXPECT_TRUE(run.log().isEmpty());
}

class RunningDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.setLink(&project_);
    list_ = ObjectList(
        {testing::object(ObjectKind::analogValue, 1), testing::object(ObjectKind::binaryValue, 1)});
    run_.start(ListenAddress::localhost, bacnet::decimal(bacnet::test::freePort()), device_, list_.objects());
    ASSERT_TRUE(run_.isRunning()) << run_.startProblem().value_or("");
    ASSERT_TRUE(testing::spinUntil([&] { return run_.live().size() == list_.size(); }));
  }
  void TearDown() override { run_.stop(); }

  bacnet::ObjectID id(std::size_t index) const { return list_.objects()[index].objectID(); }
  // The list changes as the user changes it, and the run hears of it as from the document.
  void change(const std::vector<simulator::SimulatedObject>& objects) {
    const ObjectList previous = std::exchange(list_, ObjectList(objects));
    run_.documentChanged({.origin = DocumentChange::Origin::user,
                          .device = device_,
                          .previousObjects = previous.objects(),
                          .objects = list_.objects()});
  }

  // The project's side of the link: the plain list, and the reports it was handed.
  struct Project : RunLink {
    explicit Project(RunningDevice& fixture) : fixture(fixture) {}
    const ObjectList& list() const override { return fixture.list_; }
    void takeOutOfServiceReport(bacnet::ObjectID object, bool outOfService) override {
      fixture.reports_.emplace_back(object, outOfService);
      if (fixture.onReport_) fixture.onReport_();
    }
    RunningDevice& fixture;
  };

  simulator::DeviceConfiguration device_;
  ObjectList list_;
  std::vector<std::pair<bacnet::ObjectID, bool>> reports_;
  std::function<void()> onReport_;
  Project project_{*this};
  DeviceRun run_{"9.8"};
};

TEST_F(RunningDevice, TheUsersChangesReachTheEngineAndItsOwnReportsDoNotComeBack) {
  // A flag the user sets travels as a write; the engine's report of it is not handed back.
  auto objects = list_.objects();
  objects[1].outOfService = true;
  change(objects);
  ASSERT_TRUE(testing::spinUntil([&] { return run_.live().at(id(1)).outOfService; }));
  EXPECT_TRUE(reports_.empty());

  // A value the user sets is served.
  run_.userSetValue(id(0), 42.5);
  ASSERT_TRUE(testing::spinUntil([&] { return run_.live().at(id(0)).presentValue == 42.5; }));
  EXPECT_EQ(run_.displayValue(list_.objects()[0]), 42.5);

  // A flag a client wrote is handed to the project, once.
  simulator::ObjectState state = run_.live().at(id(0));
  state.outOfService = true;
  deliver(run_, SimulatorEngine::Event::State{id(0), state});
  EXPECT_EQ(reports_, (std::vector<std::pair<bacnet::ObjectID, bool>>{{id(0), true}}));
}

TEST_F(RunningDevice, CountsRequestsResponsesAndErrorsButNotNotifications) {
  run_.clearLog();
  deliver(run_, frame(false, readRequest));
  deliver(run_, frame(true, errorReply));
  deliver(run_, frame(true, unconfirmedCOV));
  EXPECT_EQ(run_.statistics(), (SimulatorStatistics{.requests = 1, .responses = 0, .errors = 1}));
  const auto lines = logLines(run_);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].contains(QString::fromUtf8("\u2190 127.0.0.1:50000")));
  EXPECT_TRUE(lines[1].contains(QString::fromUtf8("\u2192 127.0.0.1:50000")));

  deliver(run_, SimulatorEngine::Event::Subscriptions{2});
  run_.clearLog();
  EXPECT_EQ(run_.statistics(), SimulatorStatistics{});
  EXPECT_EQ(run_.subscriptions(), 2) << "clearing the log keeps the subscriptions";
  EXPECT_TRUE(run_.log().isEmpty());
}

// The change a reported flag commits in the project reaches the run again; it starts only after
// the batch that brought the report is over, written and told.
TEST_F(RunningDevice, AReportedFlagReachesTheProjectOnceItsBatchHasEnded) {
  run_.clearLog();
  QSignalSpy live(&run_, &DeviceRun::liveChanged);
  simulator::ObjectState state = run_.live().at(id(0));
  state.outOfService = true;
  qsizetype linesWhenReported = -1;
  qsizetype liveWhenReported = -1;
  onReport_ = [&] {
    linesWhenReported = logLines(run_).size();
    liveWhenReported = live.count();
  };
  run_.takeEvents({.events = {SimulatorEngine::Event::State{id(0), state}, frame(false, readRequest)}});
  EXPECT_EQ(reports_, (std::vector<std::pair<bacnet::ObjectID, bool>>{{id(0), true}}));
  EXPECT_EQ(linesWhenReported, 1) << "the batch's frame line is written first";
  EXPECT_EQ(liveWhenReported, 1) << "the batch's live values are told first";
}

TEST_F(RunningDevice, StoppingForgetsWhatTheDeviceReportedAndEventsAfterItChangeNothing) {
  QSignalSpy states(&run_, &DeviceRun::stateChanged);
  deliver(run_, SimulatorEngine::Event::Subscriptions{2});
  EXPECT_EQ(run_.subscriptions(), 2);
  run_.replacingProject();
  EXPECT_FALSE(run_.isRunning());
  EXPECT_EQ(states.count(), 1);
  EXPECT_TRUE(run_.live().empty());
  EXPECT_EQ(run_.subscriptions(), 0);
  deliver(run_, SimulatorEngine::Event::Subscriptions{3});
  EXPECT_EQ(run_.subscriptions(), 0);
  const QString text = run_.log().output().plainText();
  EXPECT_TRUE(text.contains(QString::fromStdString(l10n::Log::stopped()))) << text.toStdString();
}

TEST_F(RunningDevice, AFloodIsCountedExactlyAndSummedUpInOneLine) {
  // Objects without simulation, whose first values have arrived: no report of the engine's ends a
  // batch between the flood's slices, as none would between the slices of one inbox.
  run_.clearLog();
  auto inbox = std::make_shared<EngineEventInbox>(run_);
  const std::size_t frames = EngineEventInbox::maxWaitingFrames + 5000;
  // The device itself dropped some requests that arrived meanwhile, before they were frames.
  std::uint64_t droppedByDevice = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    inbox->push(frame(i % 2 == 1, i % 2 == 0 ? readRequest : errorReply));
    if (i % 5000 == 0) {
      inbox->push(SimulatorEngine::Event::Dropped{70});
      droppedByDevice += 70;
    }
  }
  const SimulatorStatistics all{.requests = static_cast<std::int64_t>(frames / 2),
                                .responses = 0,
                                .errors = static_cast<std::int64_t>(frames / 2)};
  // Delivered in slices, as the application is served: the last slice brings the totals.
  testing::spinUntil([&] { return run_.statistics() == all; }, 10000);
  EXPECT_EQ(run_.statistics(), all);
  const auto lines = logLines(run_);
  EXPECT_EQ(static_cast<std::size_t>(lines.size()), EngineEventInbox::maxWaitingFrames + 1);
  EXPECT_TRUE(lines.last().contains(QString::fromStdString(l10n::Log::framesLeftOut(5000))))
      << lines.last().toStdString();
  // The footer's requests and the datagrams the line says were dropped add up to what arrived.
  EXPECT_TRUE(lines.last().contains(QString::fromStdString(l10n::Log::datagramsDropped(droppedByDevice))))
      << lines.last().toStdString();
}

}  // namespace
}  // namespace korvane
