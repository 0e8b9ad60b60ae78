#pragma once

#include <QCheckBox>

namespace korvane {

// A check box drawn as the program's switch (the one of the table's cells), with its text, if it
// has one, after it. It keeps everything else of a check box: Space and a click flip it, it takes
// the focus by Tab and by click and shows it with a ring around the switch, and accessibility
// reports it as a checkable control with its checked state.
class SwitchToggle : public QCheckBox {
  Q_OBJECT

 public:
  explicit SwitchToggle(const QString& text = {}, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The switch's track in the widget's coordinates.
  QRectF trackRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The whole widget takes the click, the text too, as a check box's label does.
  bool hitButton(const QPoint& position) const override;
};

}  // namespace korvane
