#pragma once

#include <QFrame>
#include <QString>

namespace korvane {

// One line of text that, when it does not fit, is cut at its head ("…ns 12"), so its end stays
// visible. It asks for no more width than it gets.
class HeadElidedLabel : public QFrame {
  Q_OBJECT

 public:
  explicit HeadElidedLabel(QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  // The text as drawn at the current width.
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace korvane
