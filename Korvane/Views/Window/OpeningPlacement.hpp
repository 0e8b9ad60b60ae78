#pragma once

#include <QObject>

class QWidget;

namespace korvane {

// A window opens at its default size where the screen has room for it, else as large as the
// screen's free area (without the desktop's panels) holds with the frame, never below its least
// size; and it lies inside that area. The frame is known only once the window manager has taken
// the window, after it is shown, so the fit runs again as the window manager places it, until it
// has framed it. Made once per window, before it is first shown; it goes with the window.
class OpeningPlacement : public QObject {
 public:
  explicit OpeningPlacement(QWidget& window);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fit();

  QWidget& window_;
};

}  // namespace korvane
