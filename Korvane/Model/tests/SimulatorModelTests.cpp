#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <charconv>

#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "Korvane/Model/LogLines.hpp"
#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/tests/EngineFrames.hpp"
#include "Korvane/Model/tests/ModelFixture.hpp"
#include "Localization/L10n.hpp"
#include "tests/support/BACnetPeer.hpp"
#include "tests/support/NodeClient.hpp"

namespace korvane {
namespace {

using simulator::SimulatorEngine;

using bacnet::test::freePort;
using testing::deliver;
using testing::readRequest;

QStringList logLines(SimulatorModel& model) {
  return model.output().plainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(SimulatorModelRun, PortTextsThatDoNotParseStartNothing) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  for (const char* text : {"0", "65536", "abc", ""}) {
    model.setPortText(text);
    model.start();
    EXPECT_EQ(model.state(), SimulatorState::stopped) << text;
    EXPECT_FALSE(model.startProblem()) << text;
    EXPECT_TRUE(model.outputIsEmpty()) << text;
  }
}

TEST(SimulatorModelRun, APortInUseLeavesTheModelStoppedWithTheNotice) {
  const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  const std::uint16_t port = ntohs(address.sin_port);

  testing::ModelFixture fixture;
  auto& model = fixture.make();
  const std::string typed = "0x" + QString::number(port, 16).toStdString();
  model.setPortText(typed);
  model.start();
  EXPECT_EQ(model.state(), SimulatorState::stopped);
  ASSERT_TRUE(model.startProblem());
  // The notice names the port as typed and the system's reason.
  const std::string pattern = l10n::Notice::portUnavailable(typed, "\x01");
  const auto reasonAt = pattern.find('\x01');
  EXPECT_EQ(model.startProblem()->rfind(pattern.substr(0, reasonAt), 0), 0u) << *model.startProblem();
  EXPECT_TRUE(model.startProblem()->ends_with(pattern.substr(reasonAt + 1))) << *model.startProblem();
  EXPECT_GT(model.startProblem()->size(), pattern.size() - 1) << "with a reason";
  EXPECT_TRUE(model.outputIsEmpty()) << "a failed start writes no line";
  ::close(holder);

  model.start();
  EXPECT_EQ(model.state(), SimulatorState::running);
  EXPECT_FALSE(model.startProblem()) << "a successful start clears the notice";
  model.stop();
}

TEST(SimulatorModelRun, StartAndStopWriteTheirLinesAndResetTheirState) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  const std::uint16_t port = freePort();
  model.setPortText(bacnet::decimal(port));
  model.start();
  ASSERT_EQ(model.state(), SimulatorState::running) << model.startProblem().value_or("");
  EXPECT_EQ(model.statistics(), SimulatorStatistics{});
  ASSERT_TRUE(testing::spinUntil([&] { return fixture.run().live().size() == model.objects().size(); }))
      << "the engine reports every object once after the start";
  const auto lines = logLines(model);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.first().endsWith(QString::fromStdString(
      "--- " + l10n::Log::started(1201, "127.0.0.1:" + bacnet::decimal(port)) + " ---")))
      << lines.first().toStdString();

  model.start();  // running: nothing
  EXPECT_EQ(logLines(model).size(), lines.size());
  model.stop();
  EXPECT_EQ(model.state(), SimulatorState::stopped);
  EXPECT_TRUE(fixture.run().live().empty());
  EXPECT_EQ(model.subscriptions(), 0);
  EXPECT_TRUE(
      logLines(model).last().endsWith(QString::fromStdString("--- " + l10n::Log::stopped() + " ---")));
  const auto afterStop = logLines(model).size();
  model.stop();
  EXPECT_EQ(logLines(model).size(), afterStop) << "stop while stopped writes nothing";
}

class RunningModel : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& model = fixture_.make();
    model.setPortText(bacnet::decimal(freePort()));
    model.start();
    ASSERT_EQ(model.state(), SimulatorState::running) << model.startProblem().value_or("");
    ASSERT_TRUE(testing::spinUntil([&] { return run().live().size() == model.objects().size(); }));
  }
  void TearDown() override { fixture_.model->stop(); }
  SimulatorModel& model() { return *fixture_.model; }
  DeviceRun& run() { return fixture_.run(); }
  QString projectPath() const { return fixture_.projectPath(); }

 private:
  testing::ModelFixture fixture_;
};

// The lines about what a client did to the device (its write, a change of communication, a restart)
// stand among the frames of its requests in the order the device did things, whenever the window
// gets to them: each takes the time of the device's work, not the time the window wrote it.
TEST_F(RunningModel, LinesAboutWhatAClientDidKeepTheOrderOfTheDevicesWork) {
  using Event = SimulatorEngine::Event;
  using namespace std::chrono_literals;
  const bacnet::IPEndpoint client{0x7F000001, 50000};
  // A WriteProperty of analog-value 1's present-value, 42 at priority 16, and its SimpleACK.
  const bacnet::Bytes writeRequest{0x81, 0x0A, 0x00, 0x1A, 0x01, 0x04, 0x00, 0x05, 0x01,
                                   0x0F, 0x0C, 0x00, 0x80, 0x00, 0x01, 0x19, 0x55, 0x3E,
                                   0x44, 0x42, 0x28, 0x00, 0x00, 0x3F, 0x49, 0x10};
  const bacnet::Bytes simpleACK{0x81, 0x0A, 0x00, 0x09, 0x01, 0x00, 0x20, 0x01, 0x0F};
  const bacnet::WriteRequest write{.object = {bacnet::ObjectType::analogValue, 1},
                                   .reference = {bacnet::PropertyID(85), std::nullopt},
                                   .values = {bacnet::BACnetValue::makeReal(42)},
                                   .priority = 16};
  // The device did its work a while before the window handles it.
  const auto done = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()) - 3s;
  const auto frameAt = [&](bool outgoing, const bacnet::Bytes& bytes,
                           std::chrono::system_clock::time_point date) {
    auto made = testing::frame(outgoing, bytes);
    made.date = date;
    return made;
  };
  model().setLogOptions({.autoscroll = true, .timestamps = true, .showRaw = false});
  model().clearLog();
  for (const Event& event : std::vector<Event>{
           frameAt(false, writeRequest, done), Event::Written{write, client, done},
           frameAt(true, simpleACK, done),
           Event::Communication{bacnet::DeviceCommunicationControl::Mode::disableInitiation, done + 2ms},
           Event::Restarted{bacnet::ReinitializeDevice::State::warmstart, client, done + 4ms},
           frameAt(false, readRequest, done + 6ms)}) {
    deliver(run(), event);
  }
  const QStringList lines = logLines(model());
  ASSERT_EQ(lines.size(), 6);
  EXPECT_TRUE(lines[1].contains(QString::fromUtf8("\u270E AV 1 present-value = 42 @16")))
      << lines[1].toStdString();
  const auto stamp = [&](const QString& line) { return line.left(12).toStdString(); };
  const auto expected = [](std::chrono::system_clock::time_point date) {
    return loglines::timestampSegment(date, loglines::Timestamps::shown)->text.substr(0, 12);
  };
  const std::vector<std::chrono::system_clock::time_point> dates{done,       done,       done,
                                                                 done + 2ms, done + 4ms, done + 6ms};
  for (int i = 0; i < lines.size(); ++i)
    EXPECT_EQ(stamp(lines[i]), expected(dates[std::size_t(i)])) << lines[i].toStdString();
}

TEST_F(RunningModel, ReportsThatPredateTheUsersLatestFlagNeverSetItBack) {
  auto object = model().objects()[0];
  const auto id = object.objectID();
  auto state = run().live().at(id);
  // The user switches the flag on and off again; the engine reports the first flag after the
  // second was already sent.
  object.outOfService = true;
  model().replaceObject(object);
  object.outOfService = false;
  model().replaceObject(object);
  state.outOfService = true;
  deliver(run(), SimulatorEngine::Event::State{id, state});
  EXPECT_FALSE(model().objects()[0].outOfService) << "a stale report must not flip the flag back";
  state.outOfService = false;
  deliver(run(), SimulatorEngine::Event::State{id, state});
  EXPECT_FALSE(model().objects()[0].outOfService);
  // From now on the engine's reports are current: a client's write is copied into the object.
  state.outOfService = true;
  deliver(run(), SimulatorEngine::Event::State{id, state});
  EXPECT_TRUE(model().objects()[0].outOfService);
}

// The sum of the numbers that the log's summary lines give for the datagrams the device dropped.
std::uint64_t droppedInLog(const QStringList& lines) {
  constexpr std::uint64_t marker = 987654321;
  QString pattern = QRegularExpression::escape(QString::fromStdString(l10n::Log::datagramsDropped(marker)));
  pattern.replace(QString::number(marker), QStringLiteral("(\\d+)"));
  const QRegularExpression summary(pattern);
  std::uint64_t dropped = 0;
  for (const auto& line : lines) {
    if (const auto match = summary.match(line); match.hasMatch()) dropped += match.captured(1).toULongLong();
  }
  return dropped;
}

// A client floods the running device with costly reads far faster than it answers: the
// requests in the footer and the drops the log sums up add up to every request that reached
// the device's socket.
TEST_F(RunningModel, TheFooterAndTheLogAddUpToWhatArrived) {
  const std::string portText = model().portText();
  std::uint16_t port = 0;
  std::from_chars(portText.data(), portText.data() + portText.size(), port);
  const bacnet::ReadAccessSpec names{
      bacnet::ObjectID(bacnet::ObjectType::device, bacnet::ObjectID::maxInstance),
      std::vector<bacnet::PropertyReference>(60, {bacnet::PropertyID::objectName, {}})};
  const bacnet::Bytes costly = bacnet::test::requestFrame(
      bacnet::test::confirmed(1, 14, bacnet::ServiceCodec::encodeReadPropertyMultiple(std::span(&names, 1))));
  const bacnet::test::UDPPeer flooder;
  // Floods small enough for the log to keep every line go on until the device has dropped some.
  constexpr std::int64_t sent = 8000;
  std::uint64_t dropped = 0;
  for (int round = 0; round < 5 && dropped == 0; ++round) {
    model().clearLog();  // and the footer's counters
    const long systemDropsBefore = bacnet::test::portUse(port).drops;
    for (std::int64_t i = 0; i < sent; ++i) flooder.send(costly, port);
    std::int64_t arrived = 0, counted = 0;
    const bool addsUp = testing::spinUntil(
        [&] {
          arrived = sent - (bacnet::test::portUse(port).drops - systemDropsBefore);
          dropped = droppedInLog(logLines(model()));
          counted = model().statistics().requests + static_cast<std::int64_t>(dropped);
          return counted == arrived;
        },
        20000);
    ASSERT_TRUE(addsUp) << counted << " counted of " << arrived << " arrived";
  }
  EXPECT_GT(dropped, 0u) << "the floods were meant to be more than the device takes";
}

TEST(SimulatorModelEndpoint, AlwaysWritesThePort) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  model.setPortText("BAC0");
  EXPECT_EQ(model.listenEndpointText(), "127.0.0.1:47808");
  model.setPortText("nonsense");
  EXPECT_EQ(model.listenEndpointText(), "127.0.0.1:47809");
  EXPECT_EQ(model.deviceDisplayName(), "AHU-01");
  auto device = model.device();
  device.name.clear();
  model.setDevice(device);
  EXPECT_EQ(model.deviceDisplayName(), "Korvane");
}

TEST(SimulatorModelSettings, LogOptionsAreKeptUnderTheirKeys) {
  testing::ModelFixture fixture;
  {
    auto& model = fixture.make();
    EXPECT_TRUE(model.logOptions().autoscroll);
    EXPECT_TRUE(model.logOptions().timestamps);
    EXPECT_FALSE(model.logOptions().showRaw);
    model.setLogOptions({.autoscroll = false, .timestamps = false, .showRaw = true});
    EXPECT_FALSE(model.output().autoscroll());
    fixture.parts->settings().store().sync();
  }
  auto& model = fixture.make();
  EXPECT_FALSE(model.logOptions().autoscroll);
  EXPECT_FALSE(model.logOptions().timestamps);
  EXPECT_TRUE(model.logOptions().showRaw);
  EXPECT_FALSE(model.output().autoscroll());
}

// A real BACnet client talks to the model's running device.
TEST_F(RunningModel, ServesARealClientAndLogsWhatItDid) {
  if (auto why = testsupport::nodeClientUnavailable()) GTEST_SKIP() << *why;
  model().setLogOptions({.autoscroll = true, .timestamps = true, .showRaw = true});
  model().clearLog();
  const auto port = static_cast<std::uint16_t>(std::stoi(model().portText()));
  testsupport::NodeClient client;
  // Analog value 1 (the setpoint) at priority 8, then binary input 2's out-of-service flag.
  client.start(port, {QStringLiteral("whois"), QStringLiteral("read:2:1:85"),
                      QStringLiteral("write:2:1:85:4:21.5:8"), QStringLiteral("write:3:2:81:1:true")});
  ASSERT_TRUE(client.waitUntilFinished()) << client.errors().toStdString();
  const auto results = client.results();
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0]["iAm"], 1201);
  EXPECT_NEAR(results[1]["value"].get<double>(), 18.5, 1e-6);
  EXPECT_EQ(results[2]["ok"], true) << results[2].dump();
  EXPECT_EQ(results[3]["ok"], true) << results[3].dump();

  const bacnet::ObjectID setpoint{bacnet::ObjectType::analogValue, 1};
  ASSERT_TRUE(testing::spinUntil([&] {
    return run().live().count(setpoint) && run().live().at(setpoint).activePriority == 8 &&
           model().objects()[8].outOfService;
  }));
  EXPECT_EQ(run().live().at(setpoint).presentValue, 21.5);
  EXPECT_EQ(model().objects()[4].value, 18.5) << "client values stay in the engine";
  EXPECT_EQ(model().displayValue(model().objects()[4]), 21.5);
  EXPECT_EQ(model().livePriority(model().objects()[4]), 8);

  // Who-Is, I-Am, and three confirmed requests with their answers.
  EXPECT_EQ(model().statistics(), (SimulatorStatistics{.requests = 4, .responses = 4, .errors = 0}));
  const QString log = model().output().plainText();
  EXPECT_TRUE(log.contains(QString::fromUtf8("\u2190 127.0.0.1:"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QString::fromUtf8("\u2192 127.0.0.1:")));
  EXPECT_TRUE(log.contains(QString::fromUtf8("\u270E AV 1 present-value = 21.5 @8"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("81 0A"))) << "raw bytes";

  // The client's out-of-service write is the user's edit now: saved a second later. (The port set
  // before the start was saved too, so the test waits for the file that holds the flag.)
  const auto savedFlag = [&] {
    QFile saved(projectPath());
    if (!saved.open(QIODevice::ReadOnly)) return false;
    try {
      return SimulatorProject::fromJSONText(saved.readAll().toStdString()).objects[8].outOfService;
    } catch (const std::exception&) {
      return false;
    }
  };
  EXPECT_TRUE(testing::spinUntil(savedFlag, 4000));
}

}  // namespace
}  // namespace korvane
