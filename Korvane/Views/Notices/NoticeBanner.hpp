#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "Localization/Language.hpp"

class QPainter;
class QToolButton;

namespace korvane {

// One notice: a symbol and a message on a rounded panel whose border takes the notice's tint,
// and a close button when the notice can be dismissed. The message wraps; the banner's height
// follows it.
class NoticeBanner : public QWidget {
  Q_OBJECT

 public:
  NoticeBanner(std::string symbol, QColor tint, QString text, QWidget* parent = nullptr);

  // Changes what the banner says in place (the same banner, so it does not come and go).
  void setText(const QString& text);

  // What dismissing the notice does. With an action the banner shows a plain close button ("xmark",
  // read out and explained as "Dismiss") that runs it; without one, none.
  void setOnDismiss(std::function<void()> onDismiss, l10n::Language language = l10n::currentLanguage());
  bool canBeDismissed() const { return static_cast<bool>(onDismiss_); }
  // The close button while the banner has a dismiss action, else null.
  QToolButton* dismissButton() const { return dismissButton_; }

  const std::string& symbol() const { return symbol_; }
  const QColor& tint() const { return tint_; }
  const QString& text() const { return text_; }
  // Where the message is drawn, wrapped between its words, at the banner's width.
  QRect messageRect() const { return textRect(width()); }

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
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect textRect(int width) const;
  int symbolSize() const;
  int dismissPart() const;
  void styleDismissButton();
  void placeDismissButton();

  std::string symbol_;
  QColor tint_;
  QString text_;
  std::function<void()> onDismiss_;
  QToolButton* dismissButton_ = nullptr;
};

}  // namespace korvane
