// The out-of-service flag has two writers, clients and the user; whatever the order of their
// writes and of the engine's reports, the stored list and the running device settle on the last one.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "BACnetCore/NumberText.hpp"
#include "Korvane/Model/tests/ModelFixture.hpp"
#include "tests/support/BACnetPeer.hpp"
#include "tests/support/NodeClient.hpp"

namespace korvane {
namespace {

using bacnet::test::freePort;

// Analog input 1 of the example project: out-of-service true (invoke id 1) and false (invoke id 2),
// as a client sent them when the flag started to flip without end; and a read of the flag.
const bacnet::Bytes writeOn{0x81, 0x0A, 0x00, 0x14, 0x01, 0x04, 0x00, 0x05, 0x01, 0x0F,
                            0x0C, 0x00, 0x00, 0x00, 0x01, 0x19, 0x51, 0x3E, 0x11, 0x3F};
const bacnet::Bytes writeOff{0x81, 0x0A, 0x00, 0x14, 0x01, 0x04, 0x00, 0x05, 0x02, 0x0F,
                             0x0C, 0x00, 0x00, 0x00, 0x01, 0x19, 0x51, 0x3E, 0x10, 0x3F};
const bacnet::Bytes readFlag{0x81, 0x0A, 0x00, 0x11, 0x01, 0x04, 0x00, 0x05, 0x03,
                             0x0C, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x19, 0x51};
// A read of analog output 9999, which the example project does not have: the device answers it
// with an error, the only error these tests provoke.
const bacnet::Bytes readMissing{0x81, 0x0A, 0x00, 0x11, 0x01, 0x04, 0x00, 0x05, 0x04,
                                0x0C, 0x0C, 0x00, 0x40, 0x27, 0x0F, 0x19, 0x55};
constexpr std::size_t inputOne = 0;
// Only bounds a hang: every wait here is for a condition.
constexpr int patience = 30000;
constexpr std::chrono::seconds answerPatience{10};

class RunningExample : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& model = fixture_.make();
    ASSERT_EQ(model.objects()[inputOne].objectID(), (bacnet::ObjectID{bacnet::ObjectType::analogInput, 1}));
    port_ = freePort();
    model.setPortText(bacnet::decimal(port_));
    model.start();
    ASSERT_EQ(model.state(), SimulatorState::running) << model.startProblem().value_or("");
    ASSERT_TRUE(testing::spinUntil([&] { return fixture_.run().live().size() == model.objects().size(); }));
    QObject::connect(&model, &SimulatorModel::objectsChanged, &model, [this] {
      ++listChanges_;
      lastListChange_ = QDateTime::currentDateTime();
    });
  }
  void TearDown() override { fixture_.model->stop(); }

  SimulatorModel& model() { return *fixture_.model; }
  bool stored() { return model().objects()[inputOne].outOfService; }
  bool reported() { return fixture_.run().live().at(model().objects()[inputOne].objectID()).outOfService; }

  // The flag as the device answers a ReadProperty: true, false, or none without an answer.
  std::optional<bool> readBack() {
    peer_.send(readFlag, port_);
    const auto answer = peer_.receive(answerPatience);
    if (!answer || answer->bytes.size() < 3) return std::nullopt;
    const auto& bytes = answer->bytes;
    const bacnet::Bytes tail(bytes.end() - 3, bytes.end());
    if (tail == bacnet::Bytes{0x3E, 0x11, 0x3F}) return true;
    if (tail == bacnet::Bytes{0x3E, 0x10, 0x3F}) return false;
    return std::nullopt;
  }

  // Waits until the main thread has taken every report the engine made before now. The engine
  // hands over its events in the order of its work, and it reports what a request changed before
  // it reads the next datagram; so once the footer counted the error answering this read, every
  // report of what came before it has reached the list.
  void awaitEarlierReports() {
    peer_.send(readMissing, port_);
    ASSERT_TRUE(peer_.receive(answerPatience)) << "the device answers the read of a missing object";
    ++errorsProvoked_;
    ASSERT_TRUE(
        testing::spinUntil([&] { return fixture_.run().statistics().errors >= errorsProvoked_; }, patience))
        << "the main thread hears of the error answer";
  }

  // Waits until the stored list, the engine's last report and the device agree on `flag`, then
  // counts the changes of the list over `quiet` (none are expected once it settled).
  void expectSettledOn(bool flag, int quiet = 300) {
    EXPECT_EQ(readBack(), flag) << "the device answers with the last write";
    awaitEarlierReports();
    EXPECT_TRUE(testing::spinUntil([&] { return stored() == flag && reported() == flag; }, patience))
        << "stored " << stored() << ", reported " << reported();
    EXPECT_EQ(readBack(), flag);
    listChanges_ = 0;
    testing::spinUntil([] { return false; }, quiet);
    EXPECT_EQ(listChanges_, 0) << "the list keeps changing after it settled";
    EXPECT_EQ(stored(), flag);
    EXPECT_EQ(readBack(), flag);
  }

  testing::ModelFixture fixture_;
  bacnet::test::UDPPeer peer_;
  std::uint16_t port_ = 0;
  int listChanges_ = 0;
  QDateTime lastListChange_;
  std::int64_t errorsProvoked_ = 0;
};

TEST_F(RunningExample, FivePairsOfClientWritesSettleOnTheLastAndAreSaved) {
  if (auto why = testsupport::nodeClientUnavailable()) GTEST_SKIP() << *why;
  QFile::remove(fixture_.projectPath());
  testsupport::NodeClient client;
  QStringList steps;
  for (int pair = 0; pair < 5; ++pair)
    steps << QStringLiteral("write:0:1:81:1:true") << QStringLiteral("write:0:1:81:1:false");
  steps << QStringLiteral("read:0:1:81");
  client.start(port_, steps);
  ASSERT_TRUE(client.waitUntilFinished()) << client.errors().toStdString();
  const auto results = client.results();
  ASSERT_EQ(results.size(), 11u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(results[i]["ok"], true) << results[i].dump();
  EXPECT_EQ(results[10]["value"], false) << results[10].dump();

  expectSettledOn(false, 1000);
  ASSERT_TRUE(lastListChange_.isValid()) << "the client's writes changed the list";

  // The autosave follows the last change, so the file written after it holds the settled flag.
  const auto savedFlag = [&]() -> std::optional<bool> {
    QFile saved(fixture_.projectPath());
    if (QFileInfo(saved).lastModified() < lastListChange_ || !saved.open(QIODevice::ReadOnly))
      return std::nullopt;
    try {
      return SimulatorProject::fromJSONText(saved.readAll().toStdString()).objects[inputOne].outOfService;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  EXPECT_TRUE(testing::spinUntil([&] { return savedFlag().has_value(); }, patience));
  EXPECT_EQ(savedFlag(), false);
}

// Client writes, user toggles and the delivery of the engine's reports, in a given order. Client
// writes reach the engine at once (their answer comes from its own thread); reports reach the list
// only when the main thread runs, and a delivery waits until all reports made so far reached it.
enum class Step { clientOn, clientOff, userOn, userOff, deliver };

TEST_F(RunningExample, EveryInterleavingOfWritesEndsInAgreementOnTheLast) {
  using enum Step;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool settled;
  };
  const Case cases[] = {
      {"client on and off back to back", {clientOn, clientOff}, false},
      {"client off and on back to back", {clientOn, deliver, clientOff, clientOn}, true},
      {"user toggle between the client's on and off", {clientOn, userOn, clientOff}, false},
      {"user toggle between the client's off and on",
       {clientOn, deliver, clientOff, userOff, clientOn},
       true},
      {"user off after the client's on arrived", {clientOn, deliver, userOff}, false},
      {"client on, then the user's on and off before the report", {clientOn, userOn, userOff}, false},
      {"user on, then the client's off", {userOn, clientOff}, false},
      {"user on and off, then the client's on", {userOn, userOff, clientOn}, true},
      {"a report arrives after a newer user toggle",
       {userOn, deliver, userOff, clientOn, userOn, userOff},
       false},
      {"the user's last toggle follows the client's", {clientOn, clientOff, userOn}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Step step : c.steps) {
      switch (step) {
        case clientOn:
        case clientOff: {
          peer_.send(step == clientOn ? writeOn : writeOff, port_);
          const auto answer = peer_.receive(answerPatience);
          ASSERT_TRUE(answer && answer->bytes.size() > 6 && answer->bytes[6] == 0x20) << "a simple ack";
          break;
        }
        case userOn:
        case userOff: {
          auto object = model().objects()[inputOne];
          object.outOfService = step == userOn;
          model().replaceObject(object);
          break;
        }
        case deliver:
          awaitEarlierReports();
          break;
      }
    }
    expectSettledOn(c.settled);
    // The next case starts from the flag off, as the device and the list agree on it.
    if (c.settled) {
      auto object = model().objects()[inputOne];
      object.outOfService = false;
      model().replaceObject(object);
      expectSettledOn(false, 0);
    }
  }
}

}  // namespace
}  // namespace korvane
