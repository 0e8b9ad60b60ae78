#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QUdpSocket>
#include <cstdint>

// What the renderers that show a running simulator offscreen share.
namespace korvane::screenshots {

// Runs the event loop for a while, so the engine's events reach the window and layouts settle.
inline void spin(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A loopback port that no socket holds now.
inline std::uint16_t freePort() {
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

}  // namespace korvane::screenshots
