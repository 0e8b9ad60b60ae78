/*
 * Exercises the main window that WindowFixture builds, through its window(), actions(), model,
 * files and windows members. Tests change the model or the document and check that menus, header,
 * footer, help window, alerts and popovers follow. Several tests read drawn pixels from grabbed
 * images rather than widget properties. The tests that switch the appearance live save the
 * application palette first and restore it, with an empty style sheet, at their end.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/UpdateChecker.hpp"
#include "Korvane/Views/Controls/AnchoredPopup.hpp"
#include "Korvane/Views/Controls/HeadElidedLabel.hpp"
#include "Korvane/Views/Header/DeviceSettingsView.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Header/PortField.hpp"
#include "Korvane/Views/Log/Footer.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Table/EmptyTableView.hpp"
#include "Korvane/Views/Table/ObjectTableView.hpp"
#include "Korvane/Views/Window/ErrorAlert.hpp"
#include "Korvane/Views/tests/DesktopSchemes.hpp"
#include "Korvane/Views/tests/TextContrast.hpp"
#include "Korvane/Views/tests/WidgetEvents.hpp"
#include "Korvane/Views/tests/WindowFixture.hpp"
#include "Localization/L10n.hpp"

namespace korvane::testing {
namespace {

using MainWindowTest = WindowFixture;

TEST_F(MainWindowTest, EveryMenuCommandHasItsShortcutAndNoShortcutIsTakenTwice) {
  // Expected primary shortcut for each menu item, keyed by its localized text; an empty string
  // means no shortcut. Two items with the same text would collapse into one key of found.
  const std::map<std::string, std::string> expected{
      {l10n::Project::newProject(), "Ctrl+N"},
      {l10n::Project::open(), "Ctrl+O"},
      {l10n::Project::saveAs(), "Ctrl+Shift+S"},
      {l10n::Menu::saveLog(), "Ctrl+S"},
      {l10n::Menu::exportObjects(), "Ctrl+Shift+E"},
      {l10n::Header::start(), "Ctrl+R"},
      {l10n::Table::object(), "Ctrl+Shift+D"},
      {l10n::Table::loadExample(), ""},
      {l10n::Footer::showLog(), "Ctrl+L"},
      {l10n::Menu::clearLog(), "Ctrl+K"},
      {l10n::Footer::autoscroll(), ""},
      {l10n::Footer::timestamps(), ""},
      {l10n::Footer::showRaw(), ""},
      {l10n::Help::menuItem(), "F1"},
      {l10n::Updates::checkNow(), ""},
      {l10n::Updates::checkAutomatically(), ""},
      {l10n::Menu::quit(), "Ctrl+Q"},
  };
  std::map<std::string, std::string> found;
  std::map<std::string, int> uses;
  // Walks each top-level menu's items, skipping separators. It records each item's first shortcut
  // and counts every shortcut of every item across all menus.
  for (QAction* menu : window().menuBar()->actions()) {
    for (QAction* action : menu->menu()->actions()) {
      if (action->isSeparator()) continue;
      found[action->text().toStdString()] = action->shortcut().toString().toStdString();
      for (const QKeySequence& key : action->shortcuts()) ++uses[key.toString().toStdString()];
    }
  }
  EXPECT_EQ(found, expected);
  // Ctrl+R in the menu and on the header button is one action: two would cancel each other out.
  for (const auto& [key, count] : uses) EXPECT_EQ(count, 1) << key;
  // The header button takes the menu's action as its default action, so Ctrl+R is registered once.
  EXPECT_EQ(window().header().startStopButton().defaultAction(), &actions().startStop);
  // Help has Ctrl+? as its second shortcut, besides F1.
  EXPECT_EQ(actions().help.shortcuts().value(1), QKeySequence(QStringLiteral("Ctrl+?")));
}

TEST_F(MainWindowTest, SaveLogIsEnabledOnlyWhileTheLogHoldsLines) {
  // The save action and the footer's save button follow the log: disabled when it is empty,
  // enabled after one line, disabled again after the footer's clear button.
  model->clearLog();
  EXPECT_FALSE(actions().saveLog.isEnabled());
  EXPECT_FALSE(window().footer().saveButton().isEnabled());
  files.run().logSystemLine("one line");
  EXPECT_TRUE(actions().saveLog.isEnabled());
  EXPECT_TRUE(window().footer().saveButton().isEnabled());
  QTest::mouseClick(&window().footer().clearButton(), Qt::LeftButton);
  EXPECT_FALSE(actions().saveLog.isEnabled());
  EXPECT_FALSE(window().footer().saveButton().isEnabled());
}

TEST_F(MainWindowTest, ExportIsEnabledOnlyWithObjectsAndTheAddShortcutAddsOne) {
  // With no objects export is disabled; Ctrl+Shift+D appends one analog input, which enables it.
  files.document().setObjects({});
  EXPECT_FALSE(actions().exportObjects.isEnabled());
  QTest::keyClick(&window(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(model->objects().size(), 1u);
  EXPECT_EQ(model->objects().front().kind, simulator::ObjectKind::analogInput);
  EXPECT_TRUE(actions().exportObjects.isEnabled());
}

TEST_F(MainWindowTest, StartIsEnabledOnlyForAPortThatParses) {
  const struct {
    const char* portText;
    bool enabled;
  } cases[] = {{"", false}, {"0", false}, {"BACG", false}, {"BAC1", true}, {"47809", true}};
  for (const auto& c : cases) {
    model->setPortText(c.portText);
    EXPECT_EQ(actions().startStop.isEnabled(), c.enabled) << c.portText;
    EXPECT_EQ(window().header().startStopButton().isEnabled(), c.enabled) << c.portText;
    EXPECT_EQ(actions().startStop.text(), toQString(l10n::Header::start())) << c.portText;
  }
}

TEST_F(MainWindowTest, CtrlRStartsAndStopsOnceAndARunningDeviceCanAlwaysBeStopped) {
  // freePort gives the device a port it can take.
  model->setPortText(freePort());
  QTest::keyClick(&window(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(model->isRunning());
  EXPECT_EQ(actions().startStop.text(), toQString(l10n::Header::stop()));

  // An unparsable port while running still leaves Stop enabled on both the action and the button.
  // After stopping, the same text disables Start.
  model->setPortText("BACG");
  EXPECT_TRUE(actions().startStop.isEnabled());
  EXPECT_TRUE(window().header().startStopButton().isEnabled());

  QTest::keyClick(&window(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_FALSE(model->isRunning());
  EXPECT_EQ(actions().startStop.text(), toQString(l10n::Header::start()));
  EXPECT_FALSE(actions().startStop.isEnabled());
}

TEST_F(MainWindowTest, TheHeaderLocksWhileRunning) {
  // While running, the listen picker is disabled and its tooltip changes; the device button stays
  // enabled and the start button turns into Stop with the Ctrl+R tooltip.
  HeaderBar& header = window().header();
  model->setPortText(freePort());
  EXPECT_TRUE(header.listenPicker().isEnabled());
  EXPECT_EQ(header.listenPicker().toolTip(), toQString(l10n::Header::listenHelp()));

  QTest::mouseClick(&header.startStopButton(), Qt::LeftButton);
  ASSERT_TRUE(model->isRunning());
  EXPECT_FALSE(header.listenPicker().isEnabled());
  EXPECT_EQ(header.listenPicker().toolTip(), toQString(l10n::Header::stopToChange()));
  EXPECT_TRUE(header.deviceButton().isEnabled());
  EXPECT_EQ(header.startStopButton().text(), toQString(l10n::Header::stop()));
  EXPECT_EQ(header.startStopButton().toolTip(), toQString(l10n::Header::stopHelp("Ctrl+R")));

  QTest::mouseClick(&header.startStopButton(), Qt::LeftButton);
  EXPECT_FALSE(model->isRunning());
  EXPECT_TRUE(header.listenPicker().isEnabled());
}

TEST_F(MainWindowTest, TheHeaderFollowsTheDeviceAndTheListenChoice) {
  HeaderBar& header = window().header();
  simulator::DeviceConfiguration device = model->device();
  // The largest instance shows without group separators.
  device.instance = 4194302;
  model->setDevice(device);
  EXPECT_EQ(header.deviceButton().text(), QStringLiteral("Device 4194302"));

  model->setPortText("BAC1");
  // With "BAC1" the endpoint label is expected to end in ":47809".
  EXPECT_TRUE(header.endpointLabel().text().endsWith(QStringLiteral(":47809")));
  QTest::mouseClick(&header.listenButton(static_cast<int>(ListenAddress::anyInterface)), Qt::LeftButton);
  EXPECT_EQ(model->listenAddress(), ListenAddress::anyInterface);
  EXPECT_EQ(header.endpointLabel().text(), toQString(model->listenEndpointText()));

  // The clipboard first holds other text, so the check shows that the copy button wrote the
  // endpoint.
  QApplication::clipboard()->setText(QStringLiteral("something else"));
  QTest::mouseClick(&header.copyButton(), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), header.endpointLabel().text());
}

TEST_F(MainWindowTest, ThePortFieldWritesOnlyWhatTheUserTypes) {
  PortField& field = window().header().portField();
  // A program-set port emits portTextChanged once and updates the field. Typed keys then reach the
  // model one at a time: "4781", then "47810".
  QSignalSpy changes(model, &SimulatorModel::portTextChanged);
  model->setPortText("BAC3");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(field.text(), QStringLiteral("BAC3"));

  field.lineEdit()->setFocus();
  field.lineEdit()->selectAll();
  QTest::keyClicks(field.lineEdit(), QStringLiteral("4781"));
  EXPECT_EQ(model->portText(), "4781");
  QTest::keyClick(field.lineEdit(), Qt::Key_0);
  EXPECT_EQ(model->portText(), "47810");
  EXPECT_EQ(window().header().endpointLabel().text(), toQString(model->listenEndpointText()));
}

TEST_F(MainWindowTest, TheTitleNamesTheDeviceAndItsState) {
  simulator::DeviceConfiguration device = model->device();
  device.name = "Plant room";
  model->setDevice(device);
  // The title is the device name, an em dash and the state; an empty name falls back to "Korvane".
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Plant room \u2014 ") + toQString(l10n::State::stopped()));
  device.name.clear();
  model->setDevice(device);
  EXPECT_TRUE(window().windowTitle().startsWith(QStringLiteral("Korvane \u2014")));
}

TEST_F(MainWindowTest, TheLogToggleMenuItemAndStoredChoiceAreOne) {
  // The action, Ctrl+L, the footer toggle and the log area stay in step in every direction.
  // openWindows rebuilds the windows, and the log shows again because the last trigger left it on.
  actions().showLog.setChecked(false);
  EXPECT_FALSE(window().logArea().isVisibleTo(&window()));

  QTest::keyClick(&window(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(window().logArea().isVisibleTo(&window()));
  EXPECT_TRUE(window().footer().logToggle().isChecked());
  EXPECT_TRUE(actions().showLog.isChecked());

  QTest::mouseClick(&window().footer().logToggle(), Qt::LeftButton);
  EXPECT_FALSE(actions().showLog.isChecked());
  EXPECT_FALSE(window().logArea().isVisibleTo(&window()));

  actions().showLog.trigger();
  openWindows();  // a relaunch reads the stored choice
  EXPECT_TRUE(actions().showLog.isChecked());
  EXPECT_TRUE(window().logArea().isVisibleTo(&window()));
}

TEST_F(MainWindowTest, TheSplitKeepsItsMinimumHeightsAndTheWindowItsMinimumSize) {
  actions().showLog.setChecked(true);
  // A 100×100 resize is held at the minimum size: width at least 980 and central height at least
  // 540. Forcing the split to either extreme still leaves each pane its minimum height.
  window().resize(100, 100);
  EXPECT_GE(window().width(), 980);
  EXPECT_GE(window().centralWidget()->height(), 540);

  QSplitter& split = window().split();
  split.setSizes({1, 10000});
  EXPECT_GE(split.sizes().at(0), MainWindow::tableMinimumHeight);
  split.setSizes({10000, 1});
  EXPECT_GE(split.sizes().at(1), MainWindow::logMinimumHeight);
}

// The light scheme is the style's standard palette; the dark one sets only the listed roles. Tests
// also use it for the expected ground colour.
QPalette schemePalette(Appearance appearance) {
  if (appearance == Appearance::light) return QApplication::style()->standardPalette();
  QPalette dark;
  const QColor window(36, 36, 38), text(235, 235, 235);
  for (const auto& [role, color] : {std::pair{QPalette::Window, window},
                                    {QPalette::Base, QColor(28, 28, 30)},
                                    {QPalette::Button, QColor(58, 58, 60)},
                                    {QPalette::WindowText, text},
                                    {QPalette::Text, text},
                                    {QPalette::ButtonText, text},
                                    {QPalette::PlaceholderText, QColor(150, 150, 150)}}) {
    dark.setColor(role, color);
  }
  return dark;
}

// A change of the desktop's appearance while the program runs, with the theme's own style sheet.
void changeAppearance(Appearance appearance) {
  // Swaps palette and style sheet while the windows are open; the tooltip colour differs per
  // appearance as a theme's own sheet would.
  switchSchemeLive(schemePalette(appearance), appearance == Appearance::dark
                                                  ? QStringLiteral("QToolTip { color: white; }")
                                                  : QStringLiteral("QToolTip { color: black; }"));
}

// The header keeps its own colours whatever the window's scheme, like the log: its teal, its
// texts and the orange of the conflict label, through live changes in both directions. Every text
// of it reads (the header's controls take the text that reads on their tints); the port's
// readout and its placeholder are secondary texts, fainter than the texts beside them.
TEST_F(MainWindowTest, TheHeaderAndTheConflictLabelKeepTheirColoursThroughAChangeOfAppearance) {
  // Giving objects[1] the kind and instance of objects[0] makes a duplicate, so the conflict label
  // appears; it is found by its localized text.
  const QPalette before = QApplication::palette();
  auto objects = SimulatorProject::example().objects;
  objects[1].kind = objects[0].kind;
  objects[1].instance = objects[0].instance;
  files.document().setObjects(objects);
  QLabel* conflictText = nullptr;
  for (auto* label : window().findChildren<QLabel*>()) {
    if (label->text().toStdString() == l10n::Table::duplicateObjects()) conflictText = label;
  }
  ASSERT_NE(conflictText, nullptr);
  HeaderBar& header = window().header();
  QWidget* portEdit = header.portField().lineEdit();
  const QLabel* readout = header.portField().findChild<QLabel*>();
  ASSERT_NE(readout, nullptr);
  ASSERT_FALSE(readout->text().isEmpty());
  // How strongly a text of the header stands out from its ground, as drawn.
  const auto contrastOf = [&](const QImage& image, const QWidget& text) {
    return readDrawnText(image, QRect(text.mapTo(&header, QPoint(0, 0)), text.size())).contrast;
  };

  std::optional<QImage> first;
  // Dark, light, dark covers a change in both directions.
  for (const Appearance appearance : {Appearance::dark, Appearance::light, Appearance::dark}) {
    SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
    changeAppearance(appearance);
    const QImage image = header.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The pixel at (3, 3) must be the header's teal.
    EXPECT_EQ(image.pixelColor(3, 3).rgb(), headerBackgroundColor().rgb()) << "the teal background";
    if (!first) first = image;
    // Every grab must match the first pixel for pixel.
    EXPECT_TRUE(image == *first) << "the header is drawn as in the first appearance";
    for (const TextReading& reading : readTexts(header)) EXPECT_TRUE(reading.reads()) << reading;

    // A point 2 pixels inside the port field's right end, at half height, must be at least as
    // light as the teal.
    const QPoint fieldEnd = portEdit->mapTo(&header, QPoint(portEdit->width() - 2, portEdit->height() / 2));
    EXPECT_GE(image.pixelColor(fieldEnd).lightness(), headerBackgroundColor().lightness())
        << "the port box shows through its field";
    EXPECT_LT(contrastOf(image, *readout), contrastRatio(Qt::white, headerBackgroundColor()))
        << "the readout is fainter than the header's white";
    // Emptying the field draws its placeholder, which must stand out less than the port text; the
    // port is then restored from the model.
    const double portText = contrastOf(image, *portEdit);
    header.portField().setText(QString());
    const QImage emptyField = header.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(contrastOf(emptyField, *portEdit), portText) << "the placeholder is fainter than the port";
    header.portField().setText(toQString(model->portText()));

    // The conflict label's text is the warning's orange: as it is (#ff9500) on the dark window,
    // where it reads; on the light one made darker until it reads at 4.5:1, and orange still.
    const QImage label = conflictText->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TextReading reading = readDrawnText(label, label.rect());
    // The label's ground must be the scheme's window colour.
    ASSERT_EQ(reading.ground.rgb(), schemePalette(appearance).color(QPalette::Window).rgb())
        << "the toolbar's ground";
    EXPECT_TRUE(reading.reads()) << reading;
    const QColor warning = reading.stroke;
    // Orange means red exceeds green, and green exceeds blue, each by more than 30. On dark every
    // channel must lie within 12 of ff9500.
    EXPECT_GT(warning.red(), warning.green() + 30) << "orange: " << warning.name().toStdString();
    EXPECT_GT(warning.green(), warning.blue() + 30) << "orange: " << warning.name().toStdString();
    if (appearance == Appearance::dark) {
      EXPECT_NEAR(warning.red(), 0xff, 12) << warning.name().toStdString();
      EXPECT_NEAR(warning.green(), 0x95, 12) << warning.name().toStdString();
      EXPECT_NEAR(warning.blue(), 0x00, 12) << warning.name().toStdString();
    }
  }
  // Restores the style sheet and palette for later tests.
  qApp->setStyleSheet(QString());
  QApplication::setPalette(before);
}

// The help window keeps its page through live changes of appearance: the page is built anew in the
// new colours (its title in the accent colour of the appearance, as it reads on the page), and the
// old page stays alive until the theme has gone through every widget.
TEST_F(MainWindowTest, TheHelpPageFollowsAChangeOfAppearanceWithoutLosingAWidgetOnTheWay) {
  const QPalette before = QApplication::palette();
  windows->showHelpWindow();
  QWidget* help = windows->helpWindow();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  for (const Appearance appearance : {Appearance::dark, Appearance::light, Appearance::dark}) {
    SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
    changeAppearance(appearance);
    QApplication::processEvents();
    QWidget* title = nullptr;
    // While an old page is still alive several helpTitle widgets can exist; the last visible one
    // found is checked.
    for (QWidget* candidate : help->findChildren<QWidget*>(QStringLiteral("helpTitle"))) {
      if (candidate->isVisible()) title = candidate;
    }
    ASSERT_NE(title, nullptr);
    const QImage image = title->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The expected accent comes from readableAccentColor for the scheme and the window ground. One
    // pixel within 8 on each channel is enough.
    const QColor accent = readableAccentColor(schemePalette(appearance), CaptionGround::window);
    bool accentShown = false;
    for (int y = 0; y < image.height() && !accentShown; ++y) {
      for (int x = 0; x < image.width() && !accentShown; ++x) {
        const QColor pixel = image.pixelColor(x, y);
        accentShown = std::abs(pixel.red() - accent.red()) < 8 &&
                      std::abs(pixel.green() - accent.green()) < 8 &&
                      std::abs(pixel.blue() - accent.blue()) < 8;
      }
    }
    EXPECT_TRUE(accentShown) << "the title is in " << accent.name().toStdString();
  }
  qApp->setStyleSheet(QString());
  QApplication::setPalette(before);
}

// In the window, as in the table alone: the empty view's "Object" appends an analog input and
// selects nothing, whatever takes the focus when the empty view goes away.
TEST_F(MainWindowTest, TheEmptyViewsObjectButtonSelectsNothing) {
  // The table holds focus before the click, so focus must move when the empty view goes away. The
  // click goes through the window at the button's centre.
  files.document().setObjects({});
  auto* table = window().findChild<ObjectTableView*>();
  ASSERT_NE(table, nullptr);
  table->table()->setFocus();
  QPushButton* button = table->emptyView()->objectButton();
  ASSERT_TRUE(button->isVisible());
  clickInWindow(&window(), button->mapTo(&window(), button->rect().center()));
  QApplication::processEvents();
  ASSERT_EQ(model->objects().size(), 1u);
  EXPECT_EQ(model->objects()[0].kind, simulator::ObjectKind::analogInput);
  EXPECT_TRUE(table->selection().empty());
  EXPECT_TRUE(table->table()->selectionModel()->selectedIndexes().isEmpty());
}

TEST(HeadElidedLabelTest, ACounterTextThatDoesNotFitKeepsItsEnd) {
  // With the counters' large numbers at half the hinted width, the text must start with an
  // ellipsis (U+2026) and keep "987654321" at its end. At full width it shows whole.
  HeadElidedLabel label;
  label.setText(toQString(l10n::Footer::counters(123456789012, 123456789012, 123456789012, 987654321)));
  label.resize(label.sizeHint().width() / 2, label.sizeHint().height());
  const QString shown = label.shownText();
  EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("987654321"))) << shown.toStdString();
  label.resize(label.sizeHint());
  EXPECT_EQ(label.shownText(), label.text());
}

TEST_F(MainWindowTest, TheAlertShowsTheErrorAndDismissingItClearsTheMessage) {
  ErrorAlert& alert = window().errorAlert();
  // Setting an error opens a box. Clicking its first button clears the message, and the box is
  // gone once events are processed. An HTML message is shown as plain text, and Escape also clears
  // it.
  model->setErrorMessage("The disk is full.");
  ASSERT_NE(alert.box(), nullptr);
  EXPECT_EQ(alert.box()->text(), QStringLiteral("The disk is full."));
  EXPECT_EQ(alert.box()->windowTitle(), toQString(l10n::Errors::title()));

  QTest::mouseClick(alert.box()->buttons().front(), Qt::LeftButton);
  EXPECT_EQ(model->errorMessage(), std::nullopt);
  QCoreApplication::processEvents();
  EXPECT_EQ(alert.box(), nullptr);

  model->setErrorMessage("<b>second</b>");
  ASSERT_NE(alert.box(), nullptr);
  EXPECT_EQ(alert.box()->text(), QStringLiteral("<b>second</b>"));
  EXPECT_EQ(alert.box()->textFormat(), Qt::PlainText);
  QTest::keyClick(alert.box(), Qt::Key_Escape);
  EXPECT_EQ(model->errorMessage(), std::nullopt);
}

TEST_F(MainWindowTest, ThePopoversOpenFromTheirButtonsAndCloseOnTheSecondPress) {
  // The device button opens the settings popover with its top at or below the button's bottom. The
  // log options popover opens above its button, and a second press closes it.
  AnchoredPopup& settings = window().header().settingsPopover();
  QTest::mouseClick(&window().header().deviceButton(), Qt::LeftButton);
  ASSERT_TRUE(settings.isOpen());
  EXPECT_NE(settings.frame()->findChild<DeviceSettingsView*>(), nullptr);
  EXPECT_GE(
      settings.frame()->geometry().top(),
      window().header().deviceButton().mapToGlobal(QPoint(0, window().header().deviceButton().height())).y());
  settings.close();
  EXPECT_FALSE(settings.isOpen());

  AnchoredPopup& options = window().footer().logOptionsPopover();
  QTest::mouseClick(&window().footer().logOptionsButton(), Qt::LeftButton);
  ASSERT_TRUE(options.isOpen());
  EXPECT_LE(options.frame()->geometry().bottom(),
            window().footer().logOptionsButton().mapToGlobal(QPoint(0, 0)).y());
  QTest::mouseClick(&window().footer().logOptionsButton(), Qt::LeftButton);
  EXPECT_FALSE(options.isOpen());
}

// The log options button sits at the footer's left end; its popover is wider than the button and
// opens at the window's edge instead of hanging past it.
TEST_F(MainWindowTest, TheLogOptionsPopoverStaysInsideTheWindowAtItsMinimumWidth) {
  // At the minimum content size and moved to (40, 20), the popover's left and right edges stay
  // within the window's.
  window().resize(MainWindow::minimumContentSize);
  window().move(40, 20);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
  QTest::mouseClick(&window().footer().logOptionsButton(), Qt::LeftButton);
  AnchoredPopup& options = window().footer().logOptionsPopover();
  ASSERT_TRUE(options.isOpen());
  const QRect popover = options.frame()->geometry();
  EXPECT_GE(popover.left(), window().geometry().left());
  EXPECT_LE(popover.right(), window().geometry().right());
  EXPECT_LE(popover.bottom(), window().footer().logOptionsButton().mapToGlobal(QPoint(0, 0)).y())
      << "above its button";
  options.close();
}

TEST_F(MainWindowTest, TheHelpWindowExistsOnceAndIsRaisedWhenAskedAgain) {
  // F1 opens help; triggering the action again returns the same window. After a close and
  // processed events, helpWindow is null.
  QTest::keyClick(&window(), Qt::Key_F1);
  QWidget* help = windows->helpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowTitle(), toQString(l10n::Help::windowTitle()));
  actions().help.trigger();
  EXPECT_EQ(windows->helpWindow(), help);
  EXPECT_TRUE(help->isVisible());

  help->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(windows->helpWindow(), nullptr);
}

TEST_F(MainWindowTest, ClosingTheMainWindowStopsTheDeviceWritesTheProjectAndQuitsEvenWithHelpOpen) {
  // Closing the main window must emit quitRequested once and stop the device. The help window must
  // be deleted or hidden, and the project file must hold the new name, so the pending autosave is
  // written at close.
  model->setPortText(freePort());
  model->start();
  ASSERT_TRUE(model->isRunning());
  simulator::DeviceConfiguration device = model->device();
  device.name = "Written at quit";
  model->setDevice(device);  // only an autosave is pending now
  windows->showHelpWindow();
  const QPointer<QWidget> help = windows->helpWindow();
  QSignalSpy quit(windows.get(), &WindowCoordinator::quitRequested);

  window().close();

  EXPECT_EQ(quit.count(), 1);
  EXPECT_FALSE(model->isRunning());
  EXPECT_TRUE(help.isNull() || !help->isVisible());
  QFile project(files.projectPath());
  ASSERT_TRUE(project.open(QIODevice::ReadOnly));
  EXPECT_TRUE(project.readAll().contains("Written at quit"));
}

// Answers every alert with Later, so a check never waits for a person.
class QuietPresenter : public UpdatePresenter {
 public:
  // Later keeps every check from waiting on a dialog.
  UpdateChoice showUpdateAvailable(const UpdateAvailableAlert&) override { return UpdateChoice::later; }
  void showUpToDate(const QString&, const QString&) override {}
  void showCheckFailed(const QString&, const QString&) override {}
};

TEST_F(MainWindowTest, CheckForUpdatesRunsOneCheckAtATimeAndTheSwitchFollowsTheChecker) {
  // A feed server that takes the request and never answers: the check stays running.
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  std::vector<QTcpSocket*> requests;
  // Each socket is kept, so the connection stays open and the check keeps running.
  QObject::connect(&server, &QTcpServer::newConnection,
                   [&] { requests.push_back(server.nextPendingConnection()); });
  QuietPresenter presenter;
  UpdateCheckerSetup setup;
  setup.feedAddress = QUrl(QStringLiteral("http://127.0.0.1:%1/latest.json").arg(server.serverPort()));
  UpdateChecker checker(files.parts->settings().store(), presenter, setup);
  EXPECT_FALSE(actions().checkForUpdates.isEnabled());  // nothing to check with before it is attached
  actions().attachUpdateChecker(checker);
  EXPECT_TRUE(actions().checkForUpdates.isEnabled());

  // The second trigger comes while the first check runs. After the first request arrives, a 200 ms
  // wait leaves room for a second, and there must be only one.
  actions().checkForUpdates.trigger();
  actions().checkForUpdates.trigger();
  EXPECT_TRUE(checker.checking());
  EXPECT_FALSE(actions().checkForUpdates.isEnabled());
  ASSERT_TRUE(spinUntil([&] { return !requests.empty(); }));
  spinUntil([] { return false; }, 200);
  EXPECT_EQ(requests.size(), 1u);

  // The switch and the checker follow each other: triggering the action flips the checker, and
  // setAutomatic updates the action. The original setting is restored.
  const bool automatic = checker.automatic();
  EXPECT_EQ(actions().checkAutomatically.isChecked(), automatic);
  actions().checkAutomatically.trigger();
  EXPECT_EQ(checker.automatic(), !automatic);
  checker.setAutomatic(automatic);
  EXPECT_EQ(actions().checkAutomatically.isChecked(), automatic);
}

}  // namespace
}  // namespace korvane::testing
