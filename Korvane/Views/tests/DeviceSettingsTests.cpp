#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "Korvane/Model/tests/ModelFixture.hpp"
#include "Korvane/Views/Controls/LiveNumberField.hpp"
#include "Korvane/Views/Header/DeviceSettingsView.hpp"
#include "Korvane/Views/Log/LogOptionsView.hpp"
#include "Localization/L10n.hpp"
#include "tests/support/BACnetPeer.hpp"

namespace korvane::testing {
namespace {

class DeviceSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model = &files.make();
    open();
  }

  // The popover's form is built afresh each time it opens.
  void open() {
    view = std::make_unique<DeviceSettingsView>(*model);
    view->show();
  }

  static void typeInto(QLineEdit& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, text);
  }

  // Text arriving in one piece, as a paste or an input method delivers it.
  static void paste(QLineEdit& field, const QString& text) {
    field.setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&field, &press);
  }

  // A click on the switch itself, at the leading edge of its row.
  static void clickSwitch(QCheckBox& box) {
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
  }

  ModelFixture files;
  SimulatorModel* model = nullptr;
  std::unique_ptr<DeviceSettingsView> view;
};

TEST_F(DeviceSettingsTest, TheInstanceIsClampedToTheDeviceRangeAsItIsTyped) {
  const struct {
    const char* typed;
    std::uint32_t stored;
  } cases[] = {{"5000000", 4194302}, {"4194303", 4194302}, {"-5", 0}, {"77", 77}};
  for (const auto& c : cases) {
    typeInto(view->instanceField(), QString::fromLatin1(c.typed));
    EXPECT_EQ(model->device().instance, c.stored) << c.typed;
    QTest::keyClick(&view->instanceField(), Qt::Key_Return);
    EXPECT_EQ(view->instanceField().text(), QString::number(c.stored)) << c.typed;
  }
}

TEST_F(DeviceSettingsTest, ThePasswordKeepsTwentyCharactersAsSeenAndIsNeverShownAgain) {
  QLineEdit& field = view->passwordField();
  EXPECT_EQ(field.echoMode(), QLineEdit::Password);
  typeInto(field, QStringLiteral("abcdefghijklmnopqrstuvwxy"));  // 25 characters
  EXPECT_EQ(field.text(), QStringLiteral("abcdefghijklmnopqrst"));
  EXPECT_TRUE(model->device().passwordMatches(std::string("abcdefghijklmnopqrst")));

  // Characters as the user sees them: an e with a combining accent is one of the twenty.
  const QString accented = QStringLiteral("e\u0301");
  field.clear();
  paste(field, accented.repeated(25));
  EXPECT_EQ(field.text(), accented.repeated(20));

  open();
  EXPECT_TRUE(view->passwordField().text().isEmpty());
  EXPECT_TRUE(model->device().hasPassword());
  EXPECT_NE(view->passwordField().placeholderText(), QString::fromStdString(l10n::Device::none()));

  view->passwordField().setFocus();
  QTest::keyClick(&view->passwordField(), Qt::Key_A);
  QTest::keyClick(&view->passwordField(), Qt::Key_Backspace);
  EXPECT_FALSE(model->device().hasPassword());
}

TEST_F(DeviceSettingsTest, OnlyTheInstanceRowIsLockedWhileRunning) {
  QLabel* label = nullptr;
  for (auto* candidate : view->findChildren<QLabel*>()) {
    if (candidate->text() == QString::fromStdString(l10n::Device::instanceNumber())) label = candidate;
  }
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isEnabled());
  model->setPortText(std::to_string(bacnet::test::freePort()));
  model->start();
  ASSERT_TRUE(model->isRunning());
  EXPECT_FALSE(view->instanceRow().isEnabled());
  EXPECT_FALSE(label->isEnabled()) << "the label of a locked field stays enabled";
  EXPECT_EQ(view->instanceRow().toolTip(), QString::fromStdString(l10n::Header::stopToChange()));
  for (QWidget* editable : std::initializer_list<QWidget*>{
           &view->nameField(), &view->passwordField(), &view->longestMessagePicker(), &view->covSwitch()}) {
    EXPECT_TRUE(editable->isEnabled());
  }
  typeInto(view->nameField(), QStringLiteral("Renamed while running"));
  EXPECT_EQ(model->device().name, "Renamed while running");
  model->stop();
  EXPECT_TRUE(view->instanceRow().isEnabled());
  EXPECT_TRUE(label->isEnabled());
}

TEST_F(DeviceSettingsTest, ThePickerAndSwitchesWriteTheDevice) {
  QComboBox& picker = view->longestMessagePicker();
  ASSERT_EQ(picker.count(), 3);
  EXPECT_EQ(picker.itemText(2), QString::fromStdString(l10n::Device::bytes(206)));
  picker.setFocus();
  QTest::keyClick(&picker, Qt::Key_End);
  EXPECT_EQ(model->device().maxAPDU, 206u);

  const bool before = model->device().supportsReadPropertyMultiple;
  clickSwitch(view->readPropertyMultipleSwitch());
  EXPECT_EQ(model->device().supportsReadPropertyMultiple, !before);
}

// Values the model publishes are shown, never written back: a write back would run the model's
// change rule a second time (another revision, another autosave) for a change nobody made.
TEST_F(DeviceSettingsTest, TheModelsOwnChangesAreShownWithoutWritingBack) {
  // The model's change rule may itself assign the device again (a new database revision); the
  // open form must add no assignment of its own.
  const auto assignmentsFor = [this](const std::string& name) {
    simulator::DeviceConfiguration device = model->device();
    device.name = name;
    device.instance += 1;
    device.maxAPDU = 480;
    device.supportsCOV = !device.supportsCOV;
    QSignalSpy changes(model, &SimulatorModel::deviceChanged);
    model->setDevice(device);
    return changes.count();
  };
  view.reset();
  const int withoutForm = assignmentsFor("Without the form");
  open();
  EXPECT_EQ(assignmentsFor("From a project"), withoutForm);
  EXPECT_EQ(view->nameField().text(), QStringLiteral("From a project"));
  EXPECT_EQ(view->instanceField().text(), QString::number(model->device().instance));
  EXPECT_EQ(view->longestMessagePicker().currentText(), QString::fromStdString(l10n::Device::bytes(480)));
  EXPECT_EQ(view->covSwitch().isChecked(), model->device().supportsCOV);
  simulator::DeviceConfiguration device = model->device();

  // A longest message outside the offered values is left as it is.
  device.maxAPDU = 1024;
  model->setDevice(device);
  open();
  EXPECT_EQ(view->longestMessagePicker().currentIndex(), -1);
  EXPECT_EQ(model->device().maxAPDU, 1024u);

  CommandActions actions(*model, files.parts->settings());
  LogOptionsView options(actions);
  QSignalSpy autoscroll(model, &SimulatorModel::logOptionsChanged);
  LogOptions changed = model->logOptions();
  changed.autoscroll = !changed.autoscroll;
  model->setLogOptions(changed);
  EXPECT_EQ(autoscroll.count(), 1);
  EXPECT_EQ(options.autoscrollSwitch().isChecked(), model->logOptions().autoscroll);
}

TEST_F(DeviceSettingsTest, TheLogOptionsWriteTheModel) {
  CommandActions actions(*model, files.parts->settings());
  LogOptionsView options(actions);
  options.show();
  const struct {
    QCheckBox& box;
    bool LogOptions::*read;
  } switches[] = {{options.autoscrollSwitch(), &LogOptions::autoscroll},
                  {options.timestampsSwitch(), &LogOptions::timestamps},
                  {options.showRawSwitch(), &LogOptions::showRaw}};
  for (const auto& s : switches) {
    const bool before = model->logOptions().*s.read;
    clickSwitch(s.box);
    EXPECT_EQ(model->logOptions().*s.read, !before) << s.box.text().toStdString();
  }
}

}  // namespace
}  // namespace korvane::testing
