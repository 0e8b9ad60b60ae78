#include "Korvane/Views/Header/HeaderBar.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Controls/AnchoredPopup.hpp"
#include "Korvane/Views/Header/DeviceSettingsView.hpp"
#include "Korvane/Views/Header/HeaderPalette.hpp"
#include "Korvane/Views/Header/PortField.hpp"
#include "Korvane/Views/Header/StartStopButton.hpp"
#include "Korvane/Views/Header/StatusDot.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

constexpr int itemSpacing = 10;
// Between the two groups of the header: the row's spacing on both sides of the flexible space.
constexpr int groupGap = 2 * itemSpacing;
// Between the two rows, where the header needs two.
constexpr int rowSpacing = 6;

// A button's symbol beside its text is 1.2 times the text's em (16 pixels at 10 points, as the
// desktop's small icons) and keeps a quarter of an em clear after it, so it grows with the text
// and never crowds it.
constexpr qreal symbolScale = 1.2;
constexpr qreal symbolGapScale = 0.25;

qreal emPixels(const QFont& font) {
  return font.pointSizeF() * QFontMetricsF(font).fontDpi() / 72;
}

int symbolSide(const QFont& font) {
  return static_cast<int>(std::lround(emPixels(font) * symbolScale));
}

// A symbol drawn in the square at the left of its rectangle: the rest stays clear, the gap
// between a button's symbol and its text.
class LeadingSquareEngine : public QIconEngine {
 public:
  explicit LeadingSquareEngine(QIcon symbol) : symbol_(std::move(symbol)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const int side = std::min(rect.width(), rect.height());
    symbol_.paint(painter, QRect(rect.left(), rect.top() + (rect.height() - side) / 2, side, side),
                  Qt::AlignCenter, mode, state);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap image(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, image.rect(), mode, state);
    return image;
  }

  QIconEngine* clone() const override { return new LeadingSquareEngine(symbol_); }

 private:
  QIcon symbol_;
};

QIcon symbolBesideText(const QIcon& symbol) {
  return QIcon(new LeadingSquareEngine(symbol));
}

// The symbol's square and the clear gap after it, at the size of `font`.
QSize symbolBesideTextSize(const QFont& font) {
  const int side = symbolSide(font);
  return {side + static_cast<int>(std::lround(emPixels(font) * symbolGapScale)), side};
}

// The endpoint's monospaced text and the symbols beside the buttons' texts at sizes taken from the
// body text.
void followFont(HeaderBar& header) {
  const QFont body = header.font();
  header.endpointLabel().setFont(monospacedFont(body));
  const QSize besideText = symbolBesideTextSize(body);
  header.deviceButton().setIconSize(besideText);
  header.startStopButton().setIconSize(besideText);
  const int side = symbolSide(body);
  header.copyButton().setIconSize(QSize(side, side));
}

// The header's two groups: the device's network settings on the left, the address clients ask and
// Start/Stop on the right. Side by side with the flexible space between them where the width
// allows; else the right group takes a second row, at the right under the left one, so every text
// stays whole and every control on a screen narrower than the one row.
class HeaderRows : public QLayout {
 public:
  HeaderRows(QWidget* parent, QLayout* leading, QLayout* trailing) : QLayout(parent) {
    addChildLayout(leading);
    addChildLayout(trailing);
    groups_ = {leading, trailing};
  }

  ~HeaderRows() override {
    for (QLayoutItem*& group : groups_) {
      delete group;
      group = nullptr;
    }
  }

  // The header holds its two groups and nothing else.
  void addItem(QLayoutItem* item) override { delete item; }
  int count() const override { return static_cast<int>(std::ranges::count_if(groups_, isPresent)); }

  QLayoutItem* itemAt(int index) const override {
    for (QLayoutItem* group : groups_) {
      if (group != nullptr && index-- == 0) return group;
    }
    return nullptr;
  }

  QLayoutItem* takeAt(int index) override {
    for (QLayoutItem*& group : groups_) {
      if (group == nullptr || index-- != 0) continue;
      QLayoutItem* taken = std::exchange(group, nullptr);
      if (QLayout* layout = taken->layout()) layout->setParent(nullptr);
      invalidate();
      return taken;
    }
    return nullptr;
  }

  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

  // One row.
  QSize sizeHint() const override {
    return {oneRowWidth(), std::max(rowHeight(leading()), rowHeight(trailing())) + marginSize().height()};
  }

  // The wider group alone, and the height it then needs.
  QSize minimumSize() const override {
    const int width = std::max(size(leading(), &QLayoutItem::minimumSize).width(),
                               size(trailing(), &QLayoutItem::minimumSize).width()) +
                      marginSize().width();
    return {width, heightForWidth(width)};
  }

  bool hasHeightForWidth() const override { return true; }

  int heightForWidth(int width) const override {
    const int rows = fitsOneRow(width) ? std::max(rowHeight(leading()), rowHeight(trailing()))
                                       : rowHeight(leading()) + rowSpacing + rowHeight(trailing());
    return rows + marginSize().height();
  }

  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const auto place = [&inner](QLayoutItem* group, int top, int height, Qt::Alignment side) {
      if (group == nullptr) return;
      const int width = std::min(inner.width(), group->sizeHint().width());
      const int left = side == Qt::AlignLeft ? inner.left() : inner.right() + 1 - width;
      group->setGeometry(QRect(left, top, width, height));
    };
    if (fitsOneRow(rect.width())) {
      place(leading(), inner.top(), inner.height(), Qt::AlignLeft);
      place(trailing(), inner.top(), inner.height(), Qt::AlignRight);
      return;
    }
    const int first = rowHeight(leading());
    place(leading(), inner.top(), first, Qt::AlignLeft);
    place(trailing(), inner.top() + first + rowSpacing, inner.height() - first - rowSpacing, Qt::AlignRight);
  }

 private:
  static bool isPresent(const QLayoutItem* group) { return group != nullptr; }

  static QSize size(const QLayoutItem* group, QSize (QLayoutItem::*which)() const) {
    return group == nullptr ? QSize() : (group->*which)();
  }

  static int rowHeight(const QLayoutItem* group) { return size(group, &QLayoutItem::sizeHint).height(); }

  QLayoutItem* leading() const { return groups_[0]; }
  QLayoutItem* trailing() const { return groups_[1]; }

  QSize marginSize() const {
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
  }

  int oneRowWidth() const {
    return size(leading(), &QLayoutItem::sizeHint).width() + groupGap +
           size(trailing(), &QLayoutItem::sizeHint).width() + marginSize().width();
  }

  bool fitsOneRow(int width) const { return width >= oneRowWidth(); }

  std::array<QLayoutItem*, 2> groups_{};
};

QLabel* secondaryLabel(const QString& value, QWidget* parent) {
  auto* label = new QLabel(value, parent);
  keepTextColour(*label, captionTextColor(headerPalette()));
  return label;
}

}  // namespace

HeaderBar::HeaderBar(SimulatorModel& model, CommandActions& actions, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("headerBar"));
  setPalette(headerPalette());

  auto* leading = new QHBoxLayout;
  leading->setSpacing(itemSpacing);
  auto* trailing = new QHBoxLayout;
  trailing->setSpacing(itemSpacing);
  auto* rows = new HeaderRows(this, leading, trailing);
  rows->setContentsMargins(12, 8, 12, 8);

  leading->addWidget(makeListenPicker());
  leading->addWidget(secondaryLabel(toQString(l10n::Header::udpPort()), this));

  portField_ = new PortField(this);
  portField_->setObjectName(QStringLiteral("portField"));
  // textEdited comes only from the user; the model's own text is shown without a write back.
  connect(portField_, &PortField::textEdited, &model_,
          [this](const QString& typed) { model_.setPortText(typed.toStdString()); });
  leading->addWidget(portField_);

  deviceButton_ = new QToolButton(this);
  deviceButton_->setObjectName(QStringLiteral("deviceButton"));
  deviceButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  deviceButton_->setToolTip(toQString(l10n::Header::deviceButtonHelp()));
  deviceButton_->setIcon(symbolBesideText(
      headerSymbol(QStringLiteral("slider.horizontal.3"),
                   headerControlPalette(headerTintGround(buttonTint)).color(QPalette::ButtonText))));
  deviceButton_->setStyleSheet(headerButtonStyleSheet());
  leading->addWidget(deviceButton_);
  settingsPopover_ = new AnchoredPopup(
      *deviceButton_, AnchoredPopup::Side::below, [this] { return new DeviceSettingsView(model_); }, this);

  trailing->addWidget(makeClientAddress());

  statusDot_ = new StatusDot(this);
  statusDot_->setObjectName(QStringLiteral("statusDot"));
  trailing->addWidget(statusDot_);

  startStop_ = new StartStopButton({toQString(l10n::Header::start()), toQString(l10n::Header::stop())}, this);
  startStop_->setObjectName(QStringLiteral("startStopButton"));
  startStop_->setDefaultAction(&actions.startStop);
  trailing->addWidget(startStop_);
  followFont(*this);

  connect(&model_, &SimulatorModel::deviceChanged, this, &HeaderBar::showModel);
  connect(&model_, &SimulatorModel::listenAddressChanged, this, &HeaderBar::showModel);
  connect(&model_, &SimulatorModel::portTextChanged, this, &HeaderBar::showModel);
  connect(&model_, &SimulatorModel::stateChanged, this, &HeaderBar::showState);
  connect(&actions.startStop, &QAction::changed, this, &HeaderBar::styleStartStop);
  showModel();
  showState();
}

QAbstractButton& HeaderBar::listenButton(int address) {
  return *listenGroup_->button(address);
}

QWidget* HeaderBar::makeListenPicker() {
  listenPicker_ = new QWidget(this);
  listenPicker_->setObjectName(QStringLiteral("listenPicker"));
  listenPicker_->setAccessibleName(toQString(l10n::Header::listenOn()));
  auto* segments = new QHBoxLayout(listenPicker_);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  listenGroup_ = new QButtonGroup(listenPicker_);
  const std::pair<ListenAddress, std::string> choices[] = {
      {ListenAddress::localhost, l10n::Header::thisMacOnly()},
      {ListenAddress::anyInterface, l10n::Header::allNetworks()},
  };
  for (const auto& [address, title] : choices) {
    auto* segment = new QPushButton(toQString(title), listenPicker_);
    segment->setCheckable(true);
    segment->setObjectName(QStringLiteral("segment"));
    segment->setProperty("segment", address == ListenAddress::localhost ? "leading" : "trailing");
    listenGroup_->addButton(segment, static_cast<int>(address));
    segments->addWidget(segment);
  }
  listenPicker_->setStyleSheet(segmentedStyleSheet());
  // idClicked comes only from the user; showing the model's choice writes nothing back.
  connect(listenGroup_, &QButtonGroup::idClicked, this,
          [this](int id) { model_.setListenAddress(static_cast<ListenAddress>(id)); });
  return listenPicker_;
}

QWidget* HeaderBar::makeClientAddress() {
  auto* group = new QWidget(this);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // Whole in every language: the window's least width grows with it rather than cut it.
  caption_ = secondaryLabel(toQString(l10n::Header::clientsAsk()), group);
  caption_->setObjectName(QStringLiteral("clientsAskCaption"));
  caption_->setTextFormat(Qt::PlainText);
  row->addWidget(caption_);
  endpoint_ = new QLabel(group);
  endpoint_->setObjectName(QStringLiteral("endpointLabel"));
  endpoint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  endpoint_->setTextFormat(Qt::PlainText);
  keepTextColour(*endpoint_, headerPalette().color(QPalette::WindowText));
  row->addWidget(endpoint_);
  copy_ = new QToolButton(group);
  copy_->setObjectName(QStringLiteral("copyAddressButton"));
  copy_->setAutoRaise(true);
  copy_->setIcon(headerSymbol(QStringLiteral("doc.on.doc")));
  copy_->setToolTip(toQString(l10n::Header::copyAddress()));
  copy_->setAccessibleName(copy_->toolTip());
  connect(copy_, &QToolButton::clicked, this, [this] {
    QApplication::clipboard()->setText(QString::fromStdString(model_.listenEndpointText()));
  });
  row->addWidget(copy_);
  return group;
}

// The header's least width is that of its wider group, where the other takes a second row; its
// least height is that of the two rows then.
QSize HeaderBar::minimumSizeHint() const {
  return layout()->totalMinimumSize();
}

void HeaderBar::showModel() {
  deviceButton_->setText(toQString(l10n::Header::deviceTitle(model_.device().instance)));
  endpoint_->setText(toQString(model_.listenEndpointText()));
  if (portField_->text() != toQString(model_.portText())) portField_->setText(toQString(model_.portText()));
  listenGroup_->button(static_cast<int>(model_.listenAddress()))->setChecked(true);
}

void HeaderBar::showState() {
  const bool running = model_.isRunning();
  listenPicker_->setEnabled(!running);
  listenPicker_->setToolTip(toQString(running ? l10n::Header::stopToChange() : l10n::Header::listenHelp()));
  endpoint_->setText(toQString(model_.listenEndpointText()));
  portField_->setState(model_.state());
  statusDot_->setState(model_.state());
  styleStartStop();
}

void HeaderBar::styleStartStop() {
  const StartStopTint tint = model_.isRunning() ? StartStopTint::running : StartStopTint::stopped;
  const QColor text = headerControlPalette(startStopGround(tint)).color(QPalette::ButtonText);
  startStop_->setIcon(symbolBesideText(
      headerSymbol(model_.isRunning() ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"), text)));
  startStop_->setStyleSheet(startStopStyleSheet(tint));
}

// The header keeps its own colours whatever the window's scheme. A change of the desktop's
// appearance replaces the application's palette and makes the style polish every widget again,
// which can hand the header the window's colours; it takes its own back, and its background is
// painted in the brand colour rather than taken from a palette.
void HeaderBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The endpoint's monospaced text and the symbols follow the body text, whose size the desktop may
  // change.
  if (event->type() == QEvent::FontChange && startStop_ != nullptr) followFont(*this);
  if (keepingColours_) return;
  if (event->type() != QEvent::PaletteChange && event->type() != QEvent::StyleChange) return;
  keepingColours_ = true;
  setPalette(headerPalette());
  keepingColours_ = false;
}

void HeaderBar::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), headerBackgroundColor());
}

}  // namespace korvane
