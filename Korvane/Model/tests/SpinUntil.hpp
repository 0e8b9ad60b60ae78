#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <functional>

namespace korvane::testing {

// Spins the event loop until `done` holds or `milliseconds` pass; true when it held.
inline bool spinUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  const auto deadline = QDateTime::currentMSecsSinceEpoch() + milliseconds;
  while (!done()) {
    if (QDateTime::currentMSecsSinceEpoch() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace korvane::testing
