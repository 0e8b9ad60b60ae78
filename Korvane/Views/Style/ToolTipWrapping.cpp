#include "Korvane/Views/Style/ToolTipWrapping.hpp"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>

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
// choosing) and was held to the readable width: it wraps the text at that width instead and takes
// the height of its lines, staying on its screen.
void fit(QLabel& tip) {
  const int room = tip.maximumWidth();
  if (tip.width() < room) return;  // the text stands on one line within the room
  if (!tip.wordWrap()) tip.setWordWrap(true);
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
  return QFontMetrics(font).averageCharWidth() * kReadableCharacters;
}

ToolTipWrapping::ToolTipWrapping(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
}

ToolTipWrapping::~ToolTipWrapping() {
  qApp->removeEventFilter(this);
}

bool ToolTipWrapping::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Polish && type != QEvent::Resize && type != QEvent::Show) return false;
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
