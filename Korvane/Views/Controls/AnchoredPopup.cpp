/*
 * Opens a popup frame beside a button on one click and closes it on the next. The frame is built
 * anew on each opening and filled from the content factory. When the frame hides, its callback
 * clears frame_; if a mouse button is still held, the callback also starts closedAt_, and toggle()
 * reads that timer.
 */
#include "Korvane/Views/Controls/AnchoredPopup.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace korvane {

namespace {

// A click within this many milliseconds of a press that closed the popup counts as that same
// press. For example, a click 120 ms later does nothing.
constexpr qint64 reopenGuardMs = 300;

// Tells when the popup frame goes away, whatever closed it.
class PopupFrame : public QFrame {
 public:
  explicit PopupFrame(QWidget* parent, std::function<void()> onHide)
      : QFrame(parent, Qt::Popup), onHide_(std::move(onHide)) {
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose);
  }

 protected:
  void hideEvent(QHideEvent* event) override {
    QFrame::hideEvent(event);
    // std::exchange empties the callback before running it, so a second hide event calls nothing.
    if (onHide_) std::exchange(onHide_, nullptr)();
  }

 private:
  std::function<void()> onHide_;
};

}  // namespace

AnchoredPopup::AnchoredPopup(QAbstractButton& anchor, Side side, ContentFactory makeContent, QObject* parent)
    : QObject(parent), anchor_(anchor), side_(side), makeContent_(std::move(makeContent)) {
  connect(&anchor_, &QAbstractButton::clicked, this, &AnchoredPopup::toggle);
}

AnchoredPopup::~AnchoredPopup() {
  // Closing here runs the frame's hide callback while this object still exists; that callback
  // writes to its members.
  close();
}

void AnchoredPopup::toggle() {
  // A press on the anchor closes the open popup first; the click that follows must not reopen it.
  if (!isOpen() && closedAt_.isValid() && closedAt_.elapsed() < reopenGuardMs) return;
  if (isOpen()) {
    close();
  } else {
    open();
  }
}

void AnchoredPopup::open() {
  if (isOpen()) return;
  auto* frame = new PopupFrame(anchor_.window(), [this] {
    // A held button means a press outside the frame closed it, perhaps on the anchor. Escape
    // leaves closedAt_ unset, so the next click reopens at once.
    if (QApplication::mouseButtons() != Qt::NoButton) closedAt_.start();
    frame_ = nullptr;
  });
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(makeContent_());
  // frame_ must be set before place(), which dereferences it.
  frame_ = frame;
  frame->adjustSize();
  place();
  frame->show();
}

void AnchoredPopup::close() {
  if (frame_) frame_->close();
}

void AnchoredPopup::place() {
  keepPopupPlaced(*frame_, QRect(anchor_.mapToGlobal(QPoint(0, 0)), anchor_.size()), side_);
}

}  // namespace korvane
