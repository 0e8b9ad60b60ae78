#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <string>

class QPainter;

namespace korvane {

// One notice: a symbol and a message on a rounded panel whose border takes the notice's tint.
// The message wraps; the banner's height follows it.
class NoticeBanner : public QWidget {
  Q_OBJECT

 public:
  NoticeBanner(std::string symbol, QColor tint, QString text, QWidget* parent = nullptr);

  // Changes what the banner says in place (the same banner, so it does not come and go).
  void setText(const QString& text);

  const std::string& symbol() const { return symbol_; }
  const QColor& tint() const { return tint_; }
  const QString& text() const { return text_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

  // The panel's shadow reaches beyond the banner, so the widget beneath it paints it (a panel of
  // the banner's geometry, at the banner's current opacity) and keeps this outline, the panel
  // with its shadow, for it.
  static QPainterPath outlineWithShadow(const QRectF& panel);
  static void paintShadow(QPainter& painter, const QRectF& panel, qreal opacity);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRect textRect(int width) const;
  int symbolSize() const;

  std::string symbol_;
  QColor tint_;
  QString text_;
};

}  // namespace korvane
