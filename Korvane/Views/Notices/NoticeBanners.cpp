/*
 * Lays the notices over a content area as a stack of rows in its bottom right corner. Each of the
 * three notice kinds gets one row, built once in the constructor: a holder widget with an opacity
 * effect, the banner, and for the communication row the Enable button. setInputs works out which
 * rows show, and arrange slides and fades them to their places. updateMask then limits the
 * overlay's clicks to the banners and the button, and paintEvent draws each banner's shadow at its
 * row's current opacity.
 */
#include "Korvane/Views/Notices/NoticeBanners.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Notices/NoticeBanner.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

using Mode = bacnet::DeviceCommunicationControl::Mode;

constexpr int kInset = 10;
constexpr int kSpacing = 8;
constexpr int kMaximumBannerWidth = 620;
constexpr int kDurationMs = 200;

const QColor kRed(0xE5, 0x48, 0x4D);

// Every row widget is given a QGraphicsOpacityEffect in the constructor, and only row widgets are
// passed here, so the static_cast always finds that effect.
QGraphicsOpacityEffect* opacityOf(QWidget* widget) {
  return static_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
}

}  // namespace

// Order of the pushes is the stacking order, and NoticeKind indexes rows_ with the same order. A
// failed start uses its own text, so it is the only notice whose text comes from the model rather
// than from localization.
std::vector<Notice> noticesFor(const NoticeInputs& inputs, l10n::Language language) {
  std::vector<Notice> notices;
  if (inputs.startProblem)
    notices.push_back({NoticeKind::startProblem, "network.slash", kRed, toQString(*inputs.startProblem)});
  // Any mode other than enable shows a notice: disable gets the communication-disabled text, and
  // every other mode gets the initiation-disabled text.
  if (inputs.communication != Mode::enable) {
    const auto message = inputs.communication == Mode::disable ? l10n::Notice::communicationDisabled(language)
                                                               : l10n::Notice::initiationDisabled(language);
    notices.push_back({NoticeKind::communication, "speaker.slash.fill", warningColor(), toQString(message)});
  }
  if (inputs.state == SimulatorState::running && inputs.listenAddress == ListenAddress::anyInterface)
    notices.push_back({NoticeKind::allNetworks, "exclamationmark.triangle.fill", warningColor(),
                       toQString(l10n::Notice::allNetworksWarning(language))});
  return notices;
}

NoticeBanners::NoticeBanners(QWidget* contentArea, l10n::Language language)
    : QWidget(contentArea), language_(language) {
  setObjectName(QStringLiteral("noticeBanners"));
  // Stays transparent until updateMask finds a visible banner, so a freshly built overlay never
  // swallows clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);  // until a banner shows
  // These inputs make all three conditions hold, so noticesFor returns one notice per kind and
  // each row gets its widget and banner. Giving startProblem a value is what counts here; its text
  // is replaced by setInputs before the row shows.
  NoticeInputs everything;
  everything.startProblem = std::string();
  everything.communication = Mode::disable;
  everything.state = SimulatorState::running;
  everything.listenAddress = ListenAddress::anyInterface;
  for (const auto& notice : noticesFor(everything, language_)) {
    Row& row = rows_[static_cast<std::size_t>(notice.kind)];
    row.widget = new QWidget(this);
    row.widget->setGraphicsEffect(new QGraphicsOpacityEffect(row.widget));
    row.banner = new NoticeBanner(notice.symbol, notice.tint, notice.text, row.widget);
    row.widget->hide();
  }

  // The Enable button is a child of the communication row, so it moves and fades with that row.
  // rowSize, placeRowChildren and updateMask find it by comparing its parent with a row widget.
  enableButton_ = new QPushButton(toQString(l10n::Notice::enable(language_)),
                                  rows_[static_cast<std::size_t>(NoticeKind::communication)].widget);
  enableButton_->setObjectName(QStringLiteral("noticeEnableButton"));
  enableButton_->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                     "border-radius: 5px; padding: 3px 10px; }"
                     "QPushButton:pressed { background: %2; }")
          .arg(headerBackgroundColor().name(), headerBackgroundColor().darker(130).name()));
  enableButton_->adjustSize();
  connect(enableButton_, &QPushButton::clicked, this, &NoticeBanners::enablePressed);

  // Rows that left are hidden only when the whole group finishes, so they stay visible while they
  // slide up and fade out.
  animation_ = new QParallelAnimationGroup(this);
  connect(animation_, &QAbstractAnimation::finished, this, [this] {
    for (auto& row : rows_)
      if (!row.shown) row.widget->hide();
    updateMask();
  });

  // Starts with the content area's size; the event filter keeps the two in step after that.
  setGeometry(contentArea->rect());
  contentArea->installEventFilter(this);
}

void NoticeBanners::setInputs(const NoticeInputs& inputs) {
  // Equal inputs would change nothing, so they skip the relayout and leave a running animation
  // alone.
  if (inputs == inputs_) return;
  inputs_ = inputs;
  // Every row is cleared first, so a row whose condition ended is not marked shown and arrange
  // sends it out.
  for (auto& row : rows_) row.shown = false;
  for (const auto& notice : noticesFor(inputs_, language_)) {
    Row& row = rows_[static_cast<std::size_t>(notice.kind)];
    row.shown = true;
    row.banner->setText(notice.text);
    // Resets the dismiss action along with the text, which adds or removes the banner's close
    // button.
    row.banner->setOnDismiss(notice.onDismiss, language_);
  }
  // Keeps the overlay above any sibling added to the content area after it.
  raise();
  arrange(Motion::animated);
}

std::vector<const NoticeBanner*> NoticeBanners::visibleBanners() const {
  std::vector<const NoticeBanner*> banners;
  for (const auto& row : rows_)
    if (row.shown) banners.push_back(row.banner);
  return banners;
}

void NoticeBanners::enablePressed() {
  // A press while the simulator is stopped does nothing; the notice stays either way.
  if (inputs_.state == SimulatorState::running) emit enableRequested();
}

bool NoticeBanners::eventFilter(QObject* watched, QEvent* event) {
  // A resize of the content area is followed at once, with no animation, so the banners never lag
  // behind the window edge.
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    arrange(Motion::immediate);
  }
  return QWidget::eventFilter(watched, event);
}

// Example: 480 pixels available and an Enable button 70 wide give buttonPart 78 and a banner 402
// wide, 480 in all. A very wide area still stops the banner at 620, and a very narrow one keeps it
// at least 1. The row is as tall as the taller of the wrapped banner and the button.
QSize NoticeBanners::rowSize(const Row& row, int availableWidth) const {
  const bool withButton = enableButton_->parentWidget() == row.widget;
  const QSize button = enableButton_->sizeHint();
  const int buttonPart = withButton ? button.width() + kSpacing : 0;
  const int bannerWidth = std::max(1, std::min(kMaximumBannerWidth, availableWidth - buttonPart));
  const int height = std::max(row.banner->heightForWidth(bannerWidth), withButton ? button.height() : 0);
  return {bannerWidth + buttonPart, height};
}

void NoticeBanners::placeRowChildren(const Row& row) {
  const QSize size = row.widget->size();
  const bool withButton = enableButton_->parentWidget() == row.widget;
  const QSize button = enableButton_->sizeHint();
  // Works from the row's current size, not from rowSize, so the children also fit the in-between
  // sizes of a geometry animation.
  const int bannerWidth = size.width() - (withButton ? button.width() + kSpacing : 0);
  const int bannerHeight = row.banner->heightForWidth(bannerWidth);
  // Centres the banner vertically when the button makes the row taller than the banner.
  row.banner->setGeometry(0, (size.height() - bannerHeight) / 2, bannerWidth, bannerHeight);
  if (withButton)
    enableButton_->setGeometry(bannerWidth + kSpacing, (size.height() - button.height()) / 2, button.width(),
                               button.height());
}

void NoticeBanners::arrange(Motion motion) {
  // Stops and empties the group first, so a new arrangement starts from wherever the rows are now
  // rather than from the end of the last one.
  animation_->stop();
  animation_->clear();
  const int available = width() - 2 * kInset;
  int bottom = height() - kInset;
  std::array<QRect, 3> targets;
  // Walks from the last row up, stacking from the bottom. Only shown rows use up height, so a
  // hidden row's target sits where it would appear. Example: height 400 gives bottom 390; a shown
  // last row 40 high lands at y 350 and bottom becomes 342; a shown first row 30 high above a
  // hidden middle one lands at y 312.
  for (std::size_t index = rows_.size(); index-- > 0;) {
    const Row& row = rows_[index];
    const QSize size = rowSize(row, available);
    targets[index] =
        QRect(width() - kInset - size.width(), bottom - size.height(), size.width(), size.height());
    if (row.shown) bottom -= size.height() + kSpacing;
  }

  for (std::size_t index = 0; index < rows_.size(); ++index) {
    Row& row = rows_[index];
    // A row still fading out from an earlier arrangement is dropped at once instead of being
    // animated again from halfway.
    if (!row.shown && row.leaving) row.widget->hide();  // interrupted on its way out: gone at once
    row.leaving = false;
    const bool visible = row.widget->isVisible();
    // Rows that are neither wanted nor on screen take no part.
    if (!row.shown && !visible) continue;
    const QRect target =
        row.shown ? targets[index] : row.widget->geometry().translated(0, -row.widget->height());
    const qreal opacity = row.shown ? 1.0 : 0.0;
    if (motion == Motion::immediate) {
      row.widget->setGeometry(target);
      opacityOf(row.widget)->setOpacity(opacity);
      row.widget->setVisible(row.shown);
      placeRowChildren(row);
      continue;
    }
    if (!visible) {  // comes in from above its place, fading in
      row.widget->setGeometry(target.translated(0, -target.height()));
      opacityOf(row.widget)->setOpacity(0);
      row.widget->show();
    }
    // Marks the row so that an arrangement interrupting this one hides it at once.
    row.leaving = !row.shown;
    placeRowChildren(row);
    auto* move = new QPropertyAnimation(row.widget, "geometry");
    move->setEndValue(target);
    auto* fade = new QPropertyAnimation(opacityOf(row.widget), "opacity");
    fade->setEndValue(opacity);
    // Repaints the overlay while the row fades, because its shadow is painted by the overlay at
    // the row's opacity.
    connect(fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    for (auto* animation : {move, fade}) {
      animation->setDuration(kDurationMs);
      animation->setEasingCurve(QEasingCurve::InOutQuad);
      animation_->addAnimation(animation);
    }
    // The row's size can change during the move when its text changed, so its children are placed
    // again at each step. The click mask follows the moving banner. The captured row is an element
    // of rows_, which lives as long as this widget.
    connect(move, &QVariantAnimation::valueChanged, this, [this, &row] {
      placeRowChildren(row);
      updateMask();
    });
  }
  // Runs in both modes, so the mask matches the rows' starting positions before any animation
  // begins.
  updateMask();
  if (motion == Motion::animated && animation_->animationCount() > 0) animation_->start();
}

void NoticeBanners::updateMask() {
  QRegion region;
  for (const auto& row : rows_) {
    if (!row.widget->isVisible()) continue;
    // The banner's shadow is painted too; a click on it lands on the overlay, a few pixels at most.
    const QRectF banner(row.banner->geometry().translated(row.widget->pos()));
    // The outline includes the shadow, so the clickable area is slightly larger than the panel
    // itself.
    region += QRegion(NoticeBanner::outlineWithShadow(banner).toFillPolygon().toPolygon());
    if (enableButton_->parentWidget() == row.widget)
      region += enableButton_->geometry().translated(row.widget->pos());
  }
  // An empty mask would mean no mask at all, so with no banner the overlay lets every click through.
  setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
  // setMask is skipped when the region is empty; the attribute set just above already lets clicks
  // through in that case.
  if (!region.isEmpty()) setMask(region);
  update();  // the shadows follow the banners
}

void NoticeBanners::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const auto& row : rows_) {
    if (!row.widget->isVisible()) continue;
    // Only visible rows get a shadow. A row that is fading carries its effect's current opacity,
    // so its shadow fades with it.
    NoticeBanner::paintShadow(painter, QRectF(row.banner->geometry().translated(row.widget->pos())),
                              opacityOf(row.widget)->opacity());
  }
}

}  // namespace korvane
