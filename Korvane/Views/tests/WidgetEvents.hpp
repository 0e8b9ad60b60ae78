#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <functional>

// Input as the window system delivers it: a click sent to the top-level window, so the
// application finds the widget under the point (masks and transparent widgets included).
// A right-click also raises the context menu, as it does under the window system.
inline void clickInWindow(QWidget* topLevel, QPoint position, Qt::MouseButton button = Qt::LeftButton,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWindow* window = topLevel->windowHandle();
  const QPointF local(position);
  const QPointF global(topLevel->mapToGlobal(position));
  QMouseEvent press(QEvent::MouseButtonPress, local, local, global, button, button, modifiers);
  QCoreApplication::sendEvent(window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, button, Qt::NoButton, modifiers);
  QCoreApplication::sendEvent(window, &release);
  QCoreApplication::processEvents();
}

// Runs the event loop until `done` holds or a generous limit passes; returns whether it held.
inline bool processEventsUntil(const std::function<bool()>& done, int limitMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}
