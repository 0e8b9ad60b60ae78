#include "Korvane/Views/Header/PortField.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "BACnetCore/BACnetPort.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorProject.hpp"
#include "Korvane/Views/Header/HeaderPalette.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"
#include "Korvane/Views/Style/ThemedBox.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

constexpr int editWidth = 52;
// The widest text the box takes whole: a BACnet port in hexadecimal, as wide as any other in the
// monospaced font. A line edit keeps two pixels inside either edge and one for the cursor.
const QString widestPort = QStringLiteral("0xBAC0");
constexpr int editInnerMargins = 2 * 2 + 2;
constexpr int boxSpacing = 4;
constexpr int readoutSpacing = 10;  // the header row's spacing
constexpr QMargins boxMargins(7, 3, 4, 3);
constexpr double usableBorder = 0.25;
const QColor invalidBorder(255, 59, 48, 204);

std::optional<std::uint16_t> parsePort(const QString& text) {
  return bacnet::BACnetPort::parse(text.toStdString());
}

// Sizes relative to the body text, like the platform's named text styles.
constexpr qreal calloutSize = -1;
constexpr qreal captionTwoSize = -3;

}  // namespace

// The rounded box behind the port text and the menu button.
class PortBox : public QWidget {
 public:
  using QWidget::QWidget;

  void setLook(bool locked, bool usable) {
    locked_ = locked;
    usable_ = usable;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    const QColor white(Qt::white);
    paintThemedBox(painter, rect(),
                   {.fill = QColor(255, 255, 255, locked_ ? lockedPortBoxTint : portBoxTint),
                    .border = locked_ || usable_ ? withOpacity(white, usableBorder) : invalidBorder});
  }

 private:
  bool locked_ = false;
  bool usable_ = false;
};

PortField::PortField(QWidget* parent) : QWidget(parent) {
  box_ = new PortBox(this);
  edit_ = new QLineEdit(box_);
  edit_->setPlaceholderText(toQString(portText(SimulatorProject::defaultPort)));
  edit_->setFrame(false);
  edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
  edit_->setAccessibleName(toQString(l10n::Header::udpPort()));

  menuButton_ = new QToolButton(box_);
  menuButton_->setAutoRaise(true);
  menuButton_->setFocusPolicy(Qt::TabFocus);
  menuButton_->setAccessibleName(toQString(l10n::Header::udpPort()));
  menu_ = new QMenu(this);
  buildMenu();

  auto* boxLayout = new QHBoxLayout(box_);
  boxLayout->setContentsMargins(boxMargins);
  boxLayout->setSpacing(boxSpacing);
  boxLayout->addWidget(edit_, 0, Qt::AlignVCenter);
  boxLayout->addWidget(menuButton_, 0, Qt::AlignVCenter);

  readout_ = new QLabel(this);
  followFont();

  // The box and the readout keep their natural sizes; the header's row takes any extra room.
  box_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  readout_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(readoutSpacing);
  layout->addWidget(box_);
  layout->addWidget(readout_);

  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    refresh();
    emit textEdited(text);
  });
  connect(menuButton_, &QToolButton::clicked, this,
          [this] { menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });
  refresh();
}

// The monospaced texts and the symbol at sizes taken from the body text, the field's own font.
void PortField::followFont() {
  edit_->setFont(monospacedFont(font()));
  // Its usual width, or wider where a larger font would cut the port's first digits.
  const qreal widestText = QFontMetricsF(edit_->font()).horizontalAdvance(widestPort);
  edit_->setFixedWidth(std::max(editWidth, static_cast<int>(std::ceil(widestText)) + editInnerMargins));
  readout_->setFont(monospacedFont(font(), calloutSize));
  const int symbolSide = QFontMetrics(monospacedFont(font(), captionTwoSize)).capHeight() + 4;
  menuButton_->setIconSize(QSize(symbolSide, symbolSide));
}

void PortField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) followFont();
}

void PortField::buildMenu() {
  for (std::uint16_t port = bacnet::BACnetPort::range.lowerBound;
       port <= bacnet::BACnetPort::range.upperBound; ++port) {
    const QString name = toQString(bacnet::BACnetPort::name(port).value_or(std::string()));
    // The same in every language: the name, a middle dot and the decimal port.
    const QString item = name + QStringLiteral("  \u00B7  ") + QString::number(port);
    connect(menu_->addAction(item), &QAction::triggered, this, [this, name] { choosePort(name); });
  }
}

void PortField::choosePort(const QString& name) {
  edit_->setText(name);
  refresh();
  emit textEdited(name);
}

QWidget* PortField::box() const {
  return box_;
}

QString PortField::text() const {
  return edit_->text();
}

void PortField::setText(const QString& text) {
  if (text == edit_->text()) return;
  edit_->setText(text);
  refresh();
}

void PortField::setState(SimulatorState state) {
  locked_ = state == SimulatorState::running;
  refresh();
}

bool PortField::hasUsablePort() const {
  return parsePort(edit_->text()).has_value();
}

QString PortField::readout() const {
  return readout_->isHidden() ? QString() : readout_->text();
}

QString PortField::helpText() const {
  if (locked_) return toQString(l10n::Header::stopToChange());
  return toQString(hasUsablePort() ? l10n::Header::portHelp() : l10n::Header::invalidPort());
}

void PortField::refresh() {
  edit_->setEnabled(!locked_);
  menuButton_->setEnabled(!locked_);

  // The header's own colours for the box's ground, kept through a live change of the desktop's
  // appearance, rather than those of the palette around the box: the primary text colour, or the
  // secondary one while locked. The box shows through the field.
  const QPalette onBox = headerControlPalette(headerTintGround(locked_ ? lockedPortBoxTint : portBoxTint));
  const QColor secondary = onBox.color(QPalette::PlaceholderText);
  const QColor content = locked_ ? secondary : onBox.color(QPalette::Text);
  keepTextColour(*edit_, content, QStringLiteral("background: transparent;"));
  keepPaletteColour(*edit_, QPalette::PlaceholderText, secondary);
  menuButton_->setIcon(SymbolIcon::icon(QStringLiteral("chevron.up.chevron.down"), content));

  const std::optional<std::string> alternate = bacnet::BACnetPort::alternateText(edit_->text().toStdString());
  readout_->setText(alternate ? toQString(*alternate) : QString());
  readout_->setVisible(alternate.has_value());
  keepTextColour(*readout_, captionTextColor(headerPalette()));

  box_->setLook(locked_, hasUsablePort());
  box_->setToolTip(helpText());
}

}  // namespace korvane
