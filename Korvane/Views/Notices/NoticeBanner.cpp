/*
 * Paints a notice as a translucent rounded panel with a tinted border, a tinted symbol at the
 * leading edge and word-wrapped text beside it, and an optional dismiss button at the trailing
 * end. The banner's height depends on its width: textRect wraps the text into the width left after
 * the insets, the symbol, the spacing and the button, and heightForWidth and sizeHint build on
 * that. setOnDismiss creates or deletes the button, and font or palette changes restyle and
 * reposition it.
 */
#include "Korvane/Views/Notices/NoticeBanner.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

constexpr int kHorizontalInset = 12;
constexpr int kVerticalInset = 9;
constexpr int kSpacing = 10;
constexpr int kTrailingSpace = 8;
constexpr qreal kCornerRadius = 9;
constexpr int kPreferredWidth = 620;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// A faint shadow lifts the panel off the table beneath: black at 8 % at the panel's edge, fading
// out within 6 pixels, cast 2 pixels down.
constexpr int kShadowRadius = 6;
constexpr qreal kShadowOpacity = 0.08;
constexpr QPointF kShadowOffset{0, 2};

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
  // A font set in pixels reports a point size of -1, so 10 points is used as the base then; an
  // 11-point font gives 10.12 points.
  callout.setPointSizeF((callout.pointSizeF() > 0 ? callout.pointSizeF() : 10) * 0.92);
  setFont(callout);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // With height-for-width on, layouts ask heightForWidth, so the wrapped text gets the height it
  // needs.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleName(text_);
}

void NoticeBanner::setText(const QString& text) {
  // An unchanged text returns early and skips the relayout and repaint.
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text_);
  updateGeometry();
  update();
}

void NoticeBanner::setOnDismiss(std::function<void()> onDismiss, l10n::Language language) {
  onDismiss_ = std::move(onDismiss);
  // An empty function removes the button. A button is created only when none exists, so repeated
  // calls reuse it and only refresh its text for the language.
  if (!onDismiss_) {
    delete dismissButton_;
    dismissButton_ = nullptr;
  } else if (dismissButton_ == nullptr) {
    dismissButton_ = new QToolButton(this);
    dismissButton_->setObjectName(QStringLiteral("noticeDismissButton"));
    dismissButton_->setAutoRaise(true);
    // Plain: the symbol alone, with no box around it.
    dismissButton_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    // The callback is read at click time, so a later setOnDismiss changes what runs without a new
    // connection.
    connect(dismissButton_, &QToolButton::clicked, this, [this] {
      if (onDismiss_) onDismiss_();
    });
    // The button is sized first, because placeDismissButton positions it by its size.
    styleDismissButton();
    dismissButton_->show();
  }
  if (dismissButton_ != nullptr) {
    dismissButton_->setToolTip(toQString(l10n::Notice::dismiss(language)));
    dismissButton_->setAccessibleName(dismissButton_->toolTip());
    placeDismissButton();
  }
  updateGeometry();
  update();
}

// The close symbol at the caption size, semibold, in the secondary text colour.
void NoticeBanner::styleDismissButton() {
  if (dismissButton_ == nullptr) return;
  QFont caption = captionFont(font());
  caption.setWeight(QFont::DemiBold);
  // The icon side is the caption's cap height plus 2: a cap height of 8 gives a 10-pixel icon in a
  // 14-pixel button.
  const int side = QFontMetrics(caption).capHeight() + 2;
  dismissButton_->setIconSize(QSize(side, side));
  dismissButton_->setIcon(
      SymbolIcon::icon(QStringLiteral("xmark"), secondaryTextColor(palette(), QPalette::WindowText)));
  dismissButton_->setFixedSize(dismissButton_->iconSize() + QSize(4, 4));
}

// The button's share of the row, after the flexible space; nothing without it.
int NoticeBanner::dismissPart() const {
  return dismissButton_ == nullptr ? 0 : dismissButton_->width();
}

// At the trailing end, centred on the message's first line.
void NoticeBanner::placeDismissButton() {
  if (dismissButton_ == nullptr) return;
  const QSize size = dismissButton_->size();
  // The button is centred on the body font's line height: a line height of 17 and a button of 14
  // give a top of 9 + 1 = 10.
  dismissButton_->move(width() - kHorizontalInset - size.width(),
                       kVerticalInset + (fontMetrics().height() - size.height()) / 2);
}

QPainterPath NoticeBanner::outlineWithShadow(const QRectF& panel) {
  const qreal down = kShadowOffset.y();
  QPainterPath outline;
  // The panel is moved down by the shadow offset and grown by the radius on each side, so a 100×40
  // panel gives a 112×52 outline that reaches 4 pixels above and 8 below.
  outline.addRoundedRect(
      panel.adjusted(-kShadowRadius, down - kShadowRadius, kShadowRadius, down + kShadowRadius),
      kCornerRadius + kShadowRadius, kCornerRadius + kShadowRadius);
  return outline;
}

// Rounded rectangles growing outward, each adding a little black, stand in for a blur: the shadow
// is strongest at the panel's edge and gone a radius beyond it. Nothing is drawn under the panel.
void NoticeBanner::paintShadow(QPainter& painter, const QRectF& panel, qreal opacity) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QPainterPath outside;
  outside.addRect(
      panel.adjusted(-2 * kShadowRadius, -2 * kShadowRadius, 2 * kShadowRadius, 2 * kShadowRadius));
  QPainterPath shape;
  shape.addRoundedRect(panel, kCornerRadius, kCornerRadius);
  // Clipping to everything outside the panel's shape keeps the translucent panel from being
  // darkened by shadow beneath it.
  painter.setClipPath(outside.subtracted(shape));
  QColor layer(Qt::black);
  // Each of the six layers carries a sixth of the target alpha; stacked, they come to roughly 8 %
  // times opacity just outside the edge.
  layer.setAlphaF(static_cast<float>(opacity * kShadowOpacity / kShadowRadius));
  painter.setBrush(layer);
  const QRectF cast = panel.translated(kShadowOffset);
  // A point d pixels outside the cast panel lies inside the layers with grow of at least d: 1
  // pixel out it gets all six layers, 6 pixels out only one.
  for (int grow = kShadowRadius; grow >= 1; --grow) {
    painter.drawRoundedRect(cast.adjusted(-grow, -grow, grow, grow), kCornerRadius + grow,
                            kCornerRadius + grow);
  }
  painter.restore();
}

int NoticeBanner::symbolSize() const {
  // The symbol is one text line high, so it matches the height of the message's first line.
  return fontMetrics().height();
}

QRect NoticeBanner::textRect(int width) const {
  const int left = kHorizontalInset + symbolSize() + kSpacing;
  // The width is clamped to 1 so that a very narrow banner still gives a valid rectangle to wrap
  // into. At 620 wide with a line height of 17 and no button, the text gets 620 - 39 - 8 - 12 =
  // 561 pixels.
  const int textWidth = std::max(1, width - left - kTrailingSpace - dismissPart() - kHorizontalInset);
  // The large height only leaves room for every wrapped line; only the measured height is used.
  const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), kTextFlags, text_);
  // The text area is at least one line tall, so an empty text keeps the banner at its single-line
  // height.
  return QRect(left, kVerticalInset, textWidth, std::max(bounds.height(), fontMetrics().height()));
}

int NoticeBanner::heightForWidth(int width) const {
  // Three wrapped lines of 17 pixels give 51 + 18 = 69.
  return textRect(width).height() + 2 * kVerticalInset;
}

QSize NoticeBanner::sizeHint() const {
  // The hint is taken at the fixed preferred width; the actual height then comes from
  // heightForWidth at the real width.
  return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

void NoticeBanner::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    styleDismissButton();
    placeDismissButton();
    updateGeometry();
  }
  // A palette change recolours the close symbol, because its tint is fixed when the icon is made.
  if (event->type() == QEvent::PaletteChange) styleDismissButton();
}

void NoticeBanner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The button sits at the trailing edge, so every resize moves it.
  placeDismissButton();
}

void NoticeBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  // The half-pixel inset puts the 1-pixel border on pixel centres, so it is drawn crisply and
  // stays inside the widget.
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
  // The pen switches from the border colour to the text colour before the message is drawn.
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(messageRect(), kTextFlags, text_);
}

}  // namespace korvane
