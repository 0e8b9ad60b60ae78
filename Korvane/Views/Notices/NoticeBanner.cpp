#include "Korvane/Views/Notices/NoticeBanner.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "Korvane/Views/Style/SymbolIcon.hpp"

namespace korvane {

namespace {

constexpr int kHorizontalInset = 12;
constexpr int kVerticalInset = 9;
constexpr int kSpacing = 10;
constexpr int kTrailingSpace = 8;
constexpr qreal kCornerRadius = 9;
constexpr int kPreferredWidth = 620;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The panel behind the message: the window colour, slightly see-through.
QColor materialColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::Window);
  color.setAlphaF(0.94);
  return color;
}

}  // namespace

NoticeBanner::NoticeBanner(std::string symbol, QColor tint, QString text, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), tint_(std::move(tint)), text_(std::move(text)) {
  QFont callout = font();
  callout.setPointSizeF((callout.pointSizeF() > 0 ? callout.pointSizeF() : 10) * 0.92);
  setFont(callout);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleName(text_);
}

void NoticeBanner::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text_);
  updateGeometry();
  update();
}

int NoticeBanner::symbolSize() const {
  return fontMetrics().height();
}

QRect NoticeBanner::textRect(int width) const {
  const int left = kHorizontalInset + symbolSize() + kSpacing;
  const int textWidth = std::max(1, width - left - kTrailingSpace - kHorizontalInset);
  const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), kTextFlags, text_);
  return QRect(left, kVerticalInset, textWidth, std::max(bounds.height(), fontMetrics().height()));
}

int NoticeBanner::heightForWidth(int width) const {
  return textRect(width).height() + 2 * kVerticalInset;
}

QSize NoticeBanner::sizeHint() const {
  return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

void NoticeBanner::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) updateGeometry();
}

void NoticeBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(panel, kCornerRadius, kCornerRadius);
  painter.fillPath(shape, materialColor(palette()));
  QColor border = tint_;
  border.setAlphaF(0.35);
  painter.setPen(QPen(border, 1));
  painter.drawPath(shape);

  const int size = symbolSize();
  painter.drawPixmap(kHorizontalInset, kVerticalInset,
                     SymbolIcon::pixmap(QString::fromStdString(std::string(symbol_)), QSize(size, size),
                                        tint_, devicePixelRatioF()));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(textRect(width()), kTextFlags, text_);
}

}  // namespace korvane
