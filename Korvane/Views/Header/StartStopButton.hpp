#pragma once

#include <QStringList>
#include <QToolButton>

namespace korvane {

// The header's Start/Stop button: as wide as its wider label needs, so switching between Start
// and Stop never cuts a label nor moves the header, and its label (symbol and text) is never
// narrower than 80 pixels.
class StartStopButton : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int leastLabelWidth = 80;

  // `labels`: every text the button shows in turn.
  explicit StartStopButton(QStringList labels, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  int labelWidth(const QString& label) const;

  QStringList labels_;
};

}  // namespace korvane
