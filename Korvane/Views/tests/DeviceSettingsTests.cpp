#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "Korvane/Model/tests/ModelFixture.hpp"
#include "Korvane/Views/Controls/FormSection.hpp"
#include "Korvane/Views/Controls/LiveNumberField.hpp"
#include "Korvane/Views/Controls/SwitchToggle.hpp"
#include "Korvane/Views/Header/DeviceSettingsView.hpp"
#include "Korvane/Views/Log/LogOptionsView.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Table/ObjectTableModel.hpp"
#include "Korvane/Views/Table/ObjectTableView.hpp"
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
  static void clickSwitch(SwitchToggle& box) {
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

// The leftmost column of the field's red mark, on the rendered pixels; none when there is no mark.
std::optional<int> markLeft(QWidget& field) {
  const QImage image = field.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.red() > 200 && pixel.green() < 110 && pixel.blue() < 110)
        return x / field.devicePixelRatioF();
    }
  }
  return std::nullopt;
}

// A text that is not a number shows the red mark beside it: the whole text, up to the character
// typed last, stays in sight before the mark, at the usual size of the monospaced font and at a
// large one, for a short text and for the longest instance with one wrong character after it.
TEST_F(DeviceSettingsTest, TheInstancesRedMarkStandsBesideTheWholeText) {
  LiveNumberField& field = view->instanceField();
  for (const int pointSize : {10, 14}) {
    field.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), pointSize));
    QCoreApplication::processEvents();
    for (const char* typed : {"12x", "4194302x"}) {
      SCOPED_TRACE(::testing::Message() << pointSize << " pt, " << typed);
      typeInto(field, QString::fromLatin1(typed));
      ASSERT_TRUE(field.isInvalid());
      QCoreApplication::processEvents();
      const std::optional<int> mark = markLeft(field);
      ASSERT_TRUE(mark) << "no red mark drawn";
      // The caret stands right after the character typed last.
      const int textEnd = field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
      const int textStart = textEnd - QFontMetrics(field.font()).horizontalAdvance(field.text());
      EXPECT_LE(textEnd, *mark) << "the mark covers the end of the text";
      EXPECT_GE(textStart, field.contentsRect().left()) << "the start of the text is scrolled out of sight";
      QTest::keyClick(&field, Qt::Key_Return);
      EXPECT_FALSE(markLeft(field)) << "Return shows the number again, without the mark";
    }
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
    SwitchToggle& box;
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

// The instance number and the password are shown in the desktop's fixed-width font at the size of the
// body text, and follow a change of the desktop's font while the popover is open.
TEST_F(DeviceSettingsTest, TheFixedWidthFieldsFollowTheDesktopsFont) {
  const QFont before = QApplication::font();
  const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
  for (const int pointSize : {10, 14}) {
    SCOPED_TRACE(pointSize);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), pointSize));
    QApplication::processEvents();
    for (const QWidget* field :
         {static_cast<QWidget*>(&view->instanceField()), static_cast<QWidget*>(&view->passwordField())}) {
      EXPECT_DOUBLE_EQ(field->font().pointSizeF(), pointSize);
      EXPECT_EQ(field->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
  }
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// The part of `image` drawn in `color` (within a little), cut out; empty when nothing is.
QImage partIn(const QImage& image, QColor color) {
  QRect found;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - color.red()) <= 8 && std::abs(pixel.green() - color.green()) <= 8 &&
          std::abs(pixel.blue() - color.blue()) <= 8) {
        found |= QRect(x, y, 1, 1);
      }
    }
  }
  return found.isEmpty() ? QImage() : image.copy(found);
}

bool samePixels(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      if (std::abs(p.red() - q.red()) > 24 || std::abs(p.green() - q.green()) > 24 ||
          std::abs(p.blue() - q.blue()) > 24) {
        return false;
      }
    }
  }
  return true;
}

// The switches of both popovers are the table's switch, on and off, and stay check boxes to the
// keyboard and to accessibility: Tab reaches them, Space flips them, their checked state is told.
TEST(PopoverSwitches, AreTheTablesSwitchWithTheKeysFocusAndCheckedStateOfACheckBox) {
  ModelFixture files;
  SimulatorModel& model = files.make();
  CommandActions actions(model, files.parts->settings());
  simulator::SimulatedObject on;
  on.kind = simulator::ObjectKind::binaryValue;
  on.value = 1;
  files.document().setObjects({on});
  ObjectTableView table(model, actions);
  table.resize(1100, 300);
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  const auto cellImage = [&](ObjectColumn column) {
    const QModelIndex index = table.tableModel().index(0, static_cast<int>(column));
    return table.table()->viewport()->grab(table.table()->visualRect(index)).toImage();
  };
  const QPalette palette = QApplication::palette();
  const QColor accent = accentColor(palette);
  const QColor mid = palette.color(QPalette::Active, QPalette::Mid);
  const QImage tableOn = partIn(cellImage(ObjectColumn::value), accent);
  const QImage tableOff = partIn(cellImage(ObjectColumn::outOfService), mid);
  ASSERT_FALSE(tableOn.isNull());
  ASSERT_FALSE(tableOff.isNull());

  DeviceSettingsView settings(model);
  LogOptionsView options(actions);
  settings.show();
  options.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
  for (SwitchToggle* toggle :
       {&settings.readPropertyMultipleSwitch(), &settings.covSwitch(), &options.autoscrollSwitch(),
        &options.timestampsSwitch(), &options.showRawSwitch()}) {
    SCOPED_TRACE(toggle->text().toStdString());
    QWidget& form = *toggle->window();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    // The switch alone, without the text after it.
    const auto switchImage = [toggle] {
      return toggle->grab(toggle->trackRect().toAlignedRect().adjusted(-2, -2, 2, 2)).toImage();
    };
    toggle->setChecked(true);
    EXPECT_TRUE(samePixels(partIn(switchImage(), accent), tableOn)) << "on";
    toggle->setChecked(false);
    EXPECT_TRUE(samePixels(partIn(switchImage(), mid), tableOff)) << "off";

    // Tab reaches it from the control before it; Space flips it and the change is told.
    QWidget* before = toggle->previousInFocusChain();
    while (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible())
      before = before->previousInFocusChain();
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), toggle);
    QSignalSpy clicked(toggle, &SwitchToggle::clicked);
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(clicked.count(), 1);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_TRUE(accessible->state().checked);
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(accessible->state().checked);
  }
}

// The strongest contrast of any pixel of `area` against its ground, the pixel at its trailing end.
double textContrast(const QImage& image, const QRect& area) {
  const QColor ground = image.pixelColor(area.right(), area.center().y());
  double strongest = 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), ground));
    }
  }
  return strongest;
}

// A light scheme a desktop hands out whose alternate rows are dark grey and whose placeholder text
// is the text at half strength: a row's label and a section's footer still read at 4.5:1, through
// a live change to it (every widget given the scheme's palette as its own).
TEST(FormSectionLook, RowLabelsAndFootersReadInAnyScheme) {
  QPalette scheme;
  scheme.setColor(QPalette::Window, Qt::white);
  scheme.setColor(QPalette::WindowText, Qt::black);
  scheme.setColor(QPalette::Base, QColor(200, 200, 200));
  scheme.setColor(QPalette::Text, Qt::black);
  scheme.setColor(QPalette::AlternateBase, QColor(92, 91, 90));
  scheme.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));

  QWidget window;
  window.setAutoFillBackground(true);
  auto* section = new FormSection(QStringLiteral("Section"), QStringLiteral("A footer under the rows"));
  auto* label = new QLabel(QStringLiteral("Name"));
  section->rows().addRow(label, new QLineEdit);
  section->rows().addRow(QStringLiteral("A longer label"), new QLineEdit);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(section);
  window.resize(360, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  window.setPalette(scheme);
  for (QWidget* widget : window.findChildren<QWidget*>()) widget->setPalette(scheme);
  QApplication::processEvents();
  const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QLabel* footer = nullptr;
  for (QLabel* candidate : section->findChildren<QLabel*>()) {
    if (candidate->text() == QStringLiteral("A footer under the rows")) footer = candidate;
  }
  ASSERT_NE(footer, nullptr);
  for (QLabel* text : {label, footer}) {
    const QRect area(text->mapTo(&window, QPoint(0, 0)), text->size());
    EXPECT_GE(textContrast(image, area), 4.5) << text->text().toStdString();
  }
}

}  // namespace
}  // namespace korvane::testing
