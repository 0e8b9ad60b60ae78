#include "Korvane/Views/Style/ToolTipWrapping.hpp"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QScreen>
#include <QtMath>

namespace korvane {

namespace {

constexpr int kReadableCharacters = 60;

// The label the desktop shows tooltips in: a label in a window of the tooltip type.
QLabel* toolTipLabel(QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  auto* label = qobject_cast<QLabel*>(object);
  return label != nullptr && label->windowType() == Qt::ToolTip ? label : nullptr;
}

// The label sized itself for its text on one line (or, for rich text, at a width of its own
// choosing) and was held to the readable width: where the text needs more, it wraps at that width
// instead and takes the height of its lines, staying on its screen. The room follows the label's
// font, which follows the desktop's.
void fit(QLabel& tip) {
  const int room = readableToolTipWidth(tip.font());
  if (tip.maximumWidth() != room) tip.setMaximumWidth(room);
  if (!tip.wordWrap()) {
    if (tip.sizeHint().width() <= room) return;  // it stands on one line within the room
    tip.setWordWrap(true);
  } else if (Qt::mightBeRichText(tip.text()) && tip.width() < room) {
    return;  // rich text the label wrapped narrower on its own
  }
  const int height = tip.heightForWidth(room);
  if (tip.size() != QSize(room, height)) tip.resize(room, height);
  if (const QScreen* screen = tip.screen()) {
    const QRect area = screen->geometry();
    if (tip.geometry().bottom() > area.bottom())
      tip.move(tip.x(), std::max(area.top(), area.bottom() - height));
  }
}

}  // namespace

int readableToolTipWidth(const QFont& font) {
  // The font's own average is not to be trusted (some families count every glyph they hold); a
  // lower-case x stands for a character of running text, as the desktop's text layout takes it.
  return qCeil(QFontMetricsF(font).horizontalAdvance(QLatin1Char('x')) * kReadableCharacters);
}

ToolTipWrapping::ToolTipWrapping(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
}

ToolTipWrapping::~ToolTipWrapping() {
  qApp->removeEventFilter(this);
}

bool ToolTipWrapping::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A tip that is up and takes the next text is resized for it and moved beside the pointer; where
  // its size stays (the last text stood on one line at the full room), only the move tells.
  if (type != QEvent::Polish && type != QEvent::Resize && type != QEvent::Move && type != QEvent::Show)
    return false;
  QLabel* tip = toolTipLabel(watched);
  if (tip == nullptr) return false;
  if (type == QEvent::Polish) {
    // Before the label takes its text and sizes itself for it: it is then held to the room and
    // placed beside the pointer at that width.
    tip->setMaximumWidth(readableToolTipWidth(tip->font()));
  } else {
    fit(*tip);
  }
  return false;
}

}  // namespace korvane
