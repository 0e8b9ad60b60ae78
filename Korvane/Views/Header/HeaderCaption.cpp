/*
 * A plain-text label that shows as much of its caption as its width allows, cut at the right with
 * an ellipsis. It asks for the whole caption's width and accepts the first leastLetters characters
 * plus the ellipsis; resizes and font changes recompute the shown text, and the tooltip carries
 * the whole caption while it is cut.
 */
#include "Korvane/Views/Header/HeaderCaption.hpp"

#include <QEvent>

namespace korvane {

namespace {

const QString ellipsis = QStringLiteral("\u2026");

}  // namespace

HeaderCaption::HeaderCaption(const QString& caption, QWidget* parent)
    : QLabel(caption, parent), caption_(caption) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int HeaderCaption::widthOf(const QString& shown) const {
  const QMargins margins = contentsMargins();
  return fontMetrics().size(Qt::TextSingleLine, shown).width() + margins.left() + margins.right();
}

QSize HeaderCaption::sizeHint() const {
  return {widthOf(caption_), QLabel::sizeHint().height()};
}

QSize HeaderCaption::minimumSizeHint() const {
  // A caption no longer than leastLetters is never cut, so its least width is its whole width.
  if (caption_.size() <= leastLetters) return sizeHint();
  return {widthOf(caption_.left(leastLetters).trimmed() + ellipsis), QLabel::minimumSizeHint().height()};
}

void HeaderCaption::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  showWhatFits();
}

void HeaderCaption::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Both size hints come from the font's metrics, so the layout must ask for them again.
    updateGeometry();
    showWhatFits();
  }
}

void HeaderCaption::showWhatFits() {
  const QMargins margins = contentsMargins();
  const int room = width() - margins.left() - margins.right();
  QString shown = fontMetrics().elidedText(caption_, Qt::ElideRight, room);
  // Cut after a word, the ellipsis follows the word without the space.
  if (shown != caption_ && shown.endsWith(ellipsis)) shown = shown.chopped(1).trimmed() + ellipsis;
  // An unchanged text skips setting the text and tooltip again on each resize.
  if (shown == text()) return;
  setText(shown);
  setToolTip(shown == caption_ ? QString() : caption_);
}

}  // namespace korvane
