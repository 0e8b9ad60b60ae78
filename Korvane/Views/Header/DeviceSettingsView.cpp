#include "Korvane/Views/Header/DeviceSettingsView.hpp"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Controls/FormSection.hpp"
#include "Korvane/Views/Controls/LiveNumberField.hpp"
#include "Korvane/Views/Controls/SwitchToggle.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"
#include "Localization/L10n.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"

namespace korvane {

namespace {

using simulator::DeviceConfiguration;

constexpr int instanceFieldWidth = 110;

// The first `count` characters as the user sees them (grapheme clusters), not UTF-16 units.
QString firstCharacters(const QString& text, std::size_t count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  std::size_t seen = 0;
  while (finder.toNextBoundary() != -1) {
    if (++seen == count) return text.left(finder.position());
  }
  return text;
}

void showText(QLineEdit& field, const std::string& value) {
  const QString shown = toQString(value);
  if (field.text() != shown) field.setText(shown);
}

// A typed instance number brought into the range a device may take.
std::uint32_t clampedInstance(double typed) {
  if (std::isnan(typed) || typed <= 0) return 0;
  if (typed >= DeviceConfiguration::highestInstance) return DeviceConfiguration::highestInstance;
  return static_cast<std::uint32_t>(std::llround(typed));
}

}  // namespace

DeviceSettingsView::DeviceSettingsView(SimulatorModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  auto* device = new FormSection(toQString(l10n::Device::title()), toQString(l10n::Device::instanceHelp()));
  instanceLabel_ = new QLabel(toQString(l10n::Device::instanceNumber()));
  device->rows().addRow(instanceLabel_, makeInstanceRow());
  name_ = new QLineEdit;
  description_ = new QLineEdit;
  location_ = new QLineEdit;
  device->rows().addRow(toQString(l10n::Device::name()), name_);
  device->rows().addRow(toQString(l10n::Device::description()), description_);
  device->rows().addRow(toQString(l10n::Device::location()), location_);

  auto* management =
      new FormSection(toQString(l10n::Device::deviceManagement()), toQString(l10n::Device::passwordHelp()));
  password_ = new QLineEdit;
  password_->setEchoMode(QLineEdit::Password);
  // The field starts empty whatever is stored; the prompt tells whether a password is set
  // without showing anything of it.
  password_->setPlaceholderText(model_.device().hasPassword() ? QStringLiteral("••••••••")
                                                              : toQString(l10n::Device::none()));
  keepPlaceholderColour(*password_);
  management->rows().addRow(toQString(l10n::Device::password()), password_);

  auto* behaviour =
      new FormSection(toQString(l10n::Device::behaviour()), toQString(l10n::Device::behaviourHelp()));
  maxAPDU_ = new QComboBox;
  for (const std::uint32_t choice : DeviceConfiguration::maxAPDUChoices) {
    maxAPDU_->addItem(toQString(l10n::Device::bytes(choice)), choice);
  }
  readPropertyMultiple_ = new SwitchToggle;
  cov_ = new SwitchToggle;
  behaviour->rows().addRow(toQString(l10n::Device::longestMessage()), maxAPDU_);
  behaviour->rows().addRow(toQString(l10n::Device::readPropertyMultiple()), readPropertyMultiple_);
  behaviour->rows().addRow(toQString(l10n::Device::covSubscriptions()), cov_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(makeGroupedForm(formWidth, {device, management, behaviour}));

  showMonospacedFonts();
  connectEdits();
  connect(&model_, &SimulatorModel::deviceChanged, this, &DeviceSettingsView::showModel);
  connect(&model_, &SimulatorModel::stateChanged, this, &DeviceSettingsView::showState);
  showModel();
  showState();
}

// The instance number and the password in the desktop's fixed-width font at the size of the body
// text, taken again whenever the desktop's font changes.
void DeviceSettingsView::showMonospacedFonts() {
  password_->setFont(monospacedFont(font()));
  instance_->setFont(monospacedFont(font()));
}

void DeviceSettingsView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) showMonospacedFonts();
}

QWidget* DeviceSettingsView::makeInstanceRow() {
  instanceRow_ = new QWidget;
  auto* row = new QHBoxLayout(instanceRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  instance_ = new LiveNumberField(NumberKind::integer, QStringLiteral("1234"));
  instance_->setAlignment(Qt::AlignRight);
  // At least the usual width; wider where the font needs it for the highest instance, a character
  // typed wrong and the red mark beside them.
  instance_->setMinimumWidth(instanceFieldWidth);
  instance_->setWidestText(QString::number(DeviceConfiguration::highestInstance));
  instance_->setSizePolicy(QSizePolicy::Fixed, instance_->sizePolicy().verticalPolicy());
  row->addWidget(instance_);
  return instanceRow_;
}

void DeviceSettingsView::connectEdits() {
  // Only the user's edits reach the model: textEdited, activated and clicked are not emitted when
  // the view shows what the model publishes.
  const auto editDevice = [this](auto change) {
    DeviceConfiguration device = model_.device();
    change(device);
    model_.setDevice(std::move(device));
  };
  connect(instance_, &LiveNumberField::valueCommitted, this, &DeviceSettingsView::instanceEdited);
  connect(name_, &QLineEdit::textEdited, this, [editDevice](const QString& value) {
    editDevice([&](DeviceConfiguration& device) { device.name = value.toStdString(); });
  });
  connect(description_, &QLineEdit::textEdited, this, [editDevice](const QString& value) {
    editDevice([&](DeviceConfiguration& device) { device.description = value.toStdString(); });
  });
  connect(location_, &QLineEdit::textEdited, this, [editDevice](const QString& value) {
    editDevice([&](DeviceConfiguration& device) { device.location = value.toStdString(); });
  });
  connect(password_, &QLineEdit::textEdited, this, &DeviceSettingsView::passwordEdited);
  connect(maxAPDU_, &QComboBox::activated, this, [this, editDevice](int index) {
    const std::uint32_t choice = maxAPDU_->itemData(index).toUInt();
    editDevice([&](DeviceConfiguration& device) { device.maxAPDU = choice; });
  });
  connect(readPropertyMultiple_, &SwitchToggle::clicked, this, [editDevice](bool on) {
    editDevice([&](DeviceConfiguration& device) { device.supportsReadPropertyMultiple = on; });
  });
  connect(cov_, &SwitchToggle::clicked, this, [editDevice](bool on) {
    editDevice([&](DeviceConfiguration& device) { device.supportsCOV = on; });
  });
}

void DeviceSettingsView::instanceEdited(double typed) {
  DeviceConfiguration device = model_.device();
  device.instance = clampedInstance(typed);
  model_.setDevice(std::move(device));
}

void DeviceSettingsView::passwordEdited(const QString& typed) {
  const QString kept = firstCharacters(typed, DeviceConfiguration::maxPasswordLength);
  if (kept != typed) password_->setText(kept);
  DeviceConfiguration device = model_.device();
  device.setPassword(kept.toStdString());
  model_.setDevice(std::move(device));
}

void DeviceSettingsView::showModel() {
  const DeviceConfiguration& device = model_.device();
  // While the user types, the field keeps the typed text; it shows the stored, clamped number
  // on Return or when it loses focus.
  instance_->setValue(device.instance);
  showText(*name_, device.name);
  showText(*description_, device.description);
  showText(*location_, device.location);
  const auto choice = std::find(DeviceConfiguration::maxAPDUChoices.begin(),
                                DeviceConfiguration::maxAPDUChoices.end(), device.maxAPDU);
  // A longest message from a file outside the offered values stays as it is; nothing is picked.
  maxAPDU_->setCurrentIndex(choice == DeviceConfiguration::maxAPDUChoices.end()
                                ? -1
                                : static_cast<int>(choice - DeviceConfiguration::maxAPDUChoices.begin()));
  readPropertyMultiple_->setChecked(device.supportsReadPropertyMultiple);
  cov_->setChecked(device.supportsCOV);
}

void DeviceSettingsView::showState() {
  const bool running = model_.isRunning();
  // The label greys with its field, so the locked row reads as locked.
  instanceLabel_->setEnabled(!running);
  instanceRow_->setEnabled(!running);
  instanceRow_->setToolTip(toQString(running ? l10n::Header::stopToChange() : l10n::Device::instanceHelp()));
  instance_->setToolTip(instanceRow_->toolTip());
}

}  // namespace korvane
