#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

namespace korvane {

// What lies behind the main window's content: the text background colour and, faintly, the logo in
// the text colour, centred. It takes no mouse events and is hidden from assistive technology.
class LogoBackdrop : public QWidget {
  Q_OBJECT

 public:
  explicit LogoBackdrop(QWidget* parent = nullptr);

  // The square the logo is fitted into: side min(460, 0.6 × the smaller of width and height), centred.
  static QRectF logoSquare(QSizeF area);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QPixmap& tintedLogo(QSize pixels, const QColor& color);

  QPixmap tinted_;
  QColor tintedColor_;
};

}  // namespace korvane
