#include "Korvane/Views/Header/StartStopButton.hpp"

#include <algorithm>

namespace korvane {

StartStopButton::StartStopButton(QStringList labels, QWidget* parent)
    : QToolButton(parent), labels_(std::move(labels)) {
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

// The symbol, the gap after it and the text with a space either side, as the tool button lays
// them out.
int StartStopButton::labelWidth(const QString& label) const {
  const QFontMetrics metrics = fontMetrics();
  return iconSize().width() + 4 + metrics.size(Qt::TextShowMnemonic, label).width() +
         2 * metrics.horizontalAdvance(QLatin1Char(' '));
}

QSize StartStopButton::sizeHint() const {
  QSize hint = QToolButton::sizeHint();
  // The style's padding around the label shown now is the same around every other label.
  const int padding = hint.width() - labelWidth(text());
  int widest = leastLabelWidth;
  for (const QString& label : labels_) widest = std::max(widest, labelWidth(label));
  hint.setWidth(padding + widest);
  return hint;
}

QSize StartStopButton::minimumSizeHint() const {
  return sizeHint();
}

}  // namespace korvane
