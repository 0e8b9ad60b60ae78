#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <functional>

#include "Korvane/Views/Controls/PopupPlacement.hpp"

class QAbstractButton;

namespace korvane {

// A popover: a popup frame hanging from a button, built afresh each time it opens and closed by a
// click outside it or by Escape. Pressing the button again closes it. What it shows lives only
// while it is open.
class AnchoredPopup : public QObject {
  Q_OBJECT

 public:
  // Where the popup hangs: below the button (a button at the top of the window) or above it.
  using Side = PopupSide;
  using ContentFactory = std::function<QWidget*()>;

  AnchoredPopup(QAbstractButton& anchor, Side side, ContentFactory makeContent, QObject* parent = nullptr);
  ~AnchoredPopup() override;

  bool isOpen() const { return frame_ != nullptr; }
  void open();
  void close();
  // The open popup's frame, or null.
  QFrame* frame() const { return frame_; }

 private:
  void toggle();
  void place();

  QAbstractButton& anchor_;
  Side side_;
  ContentFactory makeContent_;
  QPointer<QFrame> frame_;
  // When a mouse press last closed the popup.
  QElapsedTimer closedAt_;
};

}  // namespace korvane
