#include "Korvane/Views/Header/HeaderBar.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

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

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(itemSpacing);

  row->addWidget(makeListenPicker());
  row->addWidget(secondaryLabel(toQString(l10n::Header::udpPort()), this));

  portField_ = new PortField(this);
  portField_->setObjectName(QStringLiteral("portField"));
  // textEdited comes only from the user; the model's own text is shown without a write back.
  connect(portField_, &PortField::textEdited, &model_,
          [this](const QString& typed) { model_.setPortText(typed.toStdString()); });
  row->addWidget(portField_);

  deviceButton_ = new QToolButton(this);
  deviceButton_->setObjectName(QStringLiteral("deviceButton"));
  deviceButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  deviceButton_->setToolTip(toQString(l10n::Header::deviceButtonHelp()));
  deviceButton_->setIcon(
      headerSymbol(QStringLiteral("slider.horizontal.3"),
                   headerControlPalette(headerTintGround(buttonTint)).color(QPalette::ButtonText)));
  deviceButton_->setStyleSheet(headerButtonStyleSheet());
  row->addWidget(deviceButton_);
  settingsPopover_ = new AnchoredPopup(
      *deviceButton_, AnchoredPopup::Side::below, [this] { return new DeviceSettingsView(model_); }, this);

  // The row's spacing on both sides keeps at least 8 pixels around the flexible space.
  row->addStretch(1);
  row->addWidget(makeClientAddress());

  statusDot_ = new StatusDot(this);
  statusDot_->setObjectName(QStringLiteral("statusDot"));
  row->addWidget(statusDot_);

  startStop_ = new StartStopButton({toQString(l10n::Header::start()), toQString(l10n::Header::stop())}, this);
  startStop_->setObjectName(QStringLiteral("startStopButton"));
  startStop_->setDefaultAction(&actions.startStop);
  row->addWidget(startStop_);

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
  endpoint_->setFont(monospacedFont(font()));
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

QSize HeaderBar::minimumSizeHint() const {
  return {sizeHint().width(), QWidget::minimumSizeHint().height()};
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
  startStop_->setIcon(
      headerSymbol(model_.isRunning() ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"), text));
  startStop_->setStyleSheet(startStopStyleSheet(tint));
}

// The header keeps its own colours whatever the window's scheme. A change of the desktop's
// appearance replaces the application's palette and makes the style polish every widget again,
// which can hand the header the window's colours; it takes its own back, and its background is
// painted in the brand colour rather than taken from a palette.
void HeaderBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The endpoint's monospaced text follows the body text, whose size the desktop may change.
  if (event->type() == QEvent::FontChange && endpoint_ != nullptr) endpoint_->setFont(monospacedFont(font()));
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
