// Renders the picture of the help pages' "overview" screenshot: the main window with the example
// project running while a client commands the supply air setpoint and the supply fan speed at
// their priorities, so the table shows the commanded values and the log the frames:
//   korvane_help_screenshot OUTPUT.png
// The window speaks the language the environment chooses (LANGUAGE, LC_ALL, LANG); run it once
// per language on the offscreen platform (scripts/help-screenshots does, and encodes the result).

#include <QApplication>
#include <QHostAddress>
#include <QSplitter>
#include <QStyle>
#include <QUdpSocket>
#include <cstdio>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BACnetPort.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "Korvane/App/Screenshots/OffscreenRun.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace {

using namespace korvane;
using bacnet::BACnetValue;
using bacnet::ObjectID;
using bacnet::ObjectType;
using bacnet::PropertyID;
using screenshots::spin;

constexpr auto kWriteProperty = static_cast<std::uint8_t>(bacnet::ConfirmedService::writeProperty);
constexpr auto kWhoIs = static_cast<std::uint8_t>(bacnet::UnconfirmedService::whoIs);
constexpr std::uint16_t kStandardPort = bacnet::BACnetPort::standard;
// The example's rows fit in this height; the rest of the split goes to the log, so every frame of
// the exchange stays in sight.
constexpr int kTableHeight = 352;

// The port a user would see, unless something on this computer holds it already.
std::uint16_t shownPort() {
  QUdpSocket probe;
  if (probe.bind(QHostAddress::LocalHost, kStandardPort)) return kStandardPort;
  return screenshots::freePort();
}

// One request from the client, then long enough for the answer and the window to follow.
void send(const bacnet::test::UDPPeer& client, const bacnet::Bytes& datagram, std::uint16_t port) {
  client.send(datagram, port);
  spin(150);
  while (client.receive(std::chrono::milliseconds(0))) {
  }
}

bacnet::Bytes writePresentValue(std::uint8_t invokeID, ObjectID object, float value, std::uint8_t priority) {
  const bacnet::WriteRequest request{
      .object = object,
      .reference = {PropertyID::presentValue, std::nullopt},
      .values = {BACnetValue::makeReal(value)},
      .priority = priority,
  };
  return bacnet::test::requestFrame(
      bacnet::test::confirmed(invokeID, kWriteProperty, bacnet::ServiceCodec::encodeWriteProperty(request)));
}

QImage render() {
  const std::uint16_t port = shownPort();
  screenshots::OffscreenSimulator simulator(std::to_string(port));
  SimulatorModel& model = simulator.model();
  MainWindow& window = simulator.window();
  const int splitHeight = window.split().sizes().value(0) + window.split().sizes().value(1);
  window.split().setSizes({kTableHeight, splitHeight - kTableHeight});
  model.start();
  spin(300);

  const ObjectID setpoint(ObjectType::analogValue, 1);
  const ObjectID fanSpeed(ObjectType::analogOutput, 2);
  const bacnet::test::UDPPeer client;
  send(client,
       bacnet::test::requestFrame(bacnet::APDU::UnconfirmedRequest{
           kWhoIs, bacnet::ServiceCodec::encodeWhoIs(std::nullopt, std::nullopt)}),
       port);
  send(client, bacnet::test::readPropertyRequest(1, setpoint, PropertyID::presentValue), port);
  send(client, writePresentValue(2, setpoint, 21.5F, 8), port);
  send(client, writePresentValue(3, fanSpeed, 80.0F, 10), port);
  send(client, bacnet::test::readPropertyRequest(4, fanSpeed, PropertyID::presentValue), port);
  spin(400);

  QImage image = window.grab().toImage();
  model.stop();
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(QApplication::style()->standardPalette());
  if (argc < 2) {
    std::fputs("usage: korvane_help_screenshot OUTPUT.png\n", stderr);
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  if (!render().save(path)) {
    std::fprintf(stderr, "korvane_help_screenshot: could not write %s\n", qPrintable(path));
    return 1;
  }
  std::printf("%s\n", qPrintable(path));
  return 0;
}
