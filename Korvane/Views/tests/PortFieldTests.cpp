/*
 * Tests the header's port field and status dot as shown widgets. `PortFieldTest` places a
 * `PortField` in a header with a dark palette, because border and fill colours are judged by
 * grabbing pixels over that background. Text typed by the user is reported through `textEdited`
 * and checked for validity, border colour, readout and help text. Text set by the program is not
 * reported. The field locks while the simulator runs. BAC names and port numbers map as BAC0 =
 * 47808 up to BACF = 47823.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <string>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Header/PortField.hpp"
#include "Korvane/Views/Header/StatusDot.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

// The middle of the box's left edge: the border's colour, drawn over the header's dark colour.
QColor borderPixel(QWidget* box) {
  const QImage image = box->grab().toImage();
  // Column 0 at half height lies on the box's border.
  return image.pixelColor(0, image.height() / 2);
}

bool isRed(const QColor& color) {
  // The header colour (0, 129, 132) and white both fail this test, so only a drawn red border
  // passes.
  return color.red() - color.green() > 60;
}

// A port field in a dark header, as the main window shows it.
class PortFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QPalette dark = header_.palette();
    dark.setColor(QPalette::Window, QColor(0, 129, 132));
    dark.setColor(QPalette::WindowText, Qt::white);
    header_.setPalette(dark);
    header_.setAutoFillBackground(true);
    // Parented to `header_`, which deletes it; the fixture never deletes it.
    field_ = new PortField(&header_);
    header_.resize(260, 40);
    header_.show();
    header_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&header_));
    // Created after the field is built, so only edits made in a test are counted.
    edits_ = std::make_unique<QSignalSpy>(field_, &PortField::textEdited);
  }

  void type(const QString& text) {
    field_->lineEdit()->setFocus();
    // Select all and Backspace clear the old text as an edit. For the empty case that Backspace
    // gives the last `textEdited`, with "".
    field_->lineEdit()->selectAll();
    QTest::keyClick(field_->lineEdit(), Qt::Key_Backspace);
    // Typed one key at a time, so `textEdited` fires once per character and the spy's last entry
    // holds the full text.
    QTest::keyClicks(field_->lineEdit(), text);
  }

  QWidget header_;
  PortField* field_ = nullptr;
  std::unique_ptr<QSignalSpy> edits_;
};

struct PortCase {
  std::string text;
  bool usable;
  std::string readout;
};

TEST_F(PortFieldTest, TypedTextsGetTheirBorderReadoutAndHelp) {
  // "1234" is usable but has no readout, and "47824" lies one past BACF. "0" and "65536" fall
  // outside 1–65535, and "BAC10" and "BACG" are not one hex digit after BAC. Lower case is
  // accepted.
  const PortCase cases[] = {
      {"BAC1", true, "47809"}, {"bac1", true, "47809"}, {"47823", true, "BACF"}, {"47824", true, ""},
      {"1234", true, ""},      {"", false, ""},         {"0", false, ""},        {"65536", false, ""},
      {"BAC10", false, ""},    {"BACG", false, ""},
  };
  for (const PortCase& portCase : cases) {
    SCOPED_TRACE(portCase.text);
    type(toQString(portCase.text));
    EXPECT_EQ(field_->text(), toQString(portCase.text)) << "the text stays as typed";
    EXPECT_EQ(edits_->last().at(0).toString(), toQString(portCase.text));
    EXPECT_EQ(field_->hasUsablePort(), portCase.usable);
    EXPECT_EQ(isRed(borderPixel(field_->box())), !portCase.usable);
    EXPECT_EQ(field_->readout().toStdString(), portCase.readout);
    EXPECT_EQ(field_->helpText(),
              toQString(portCase.usable ? l10n::Header::portHelp() : l10n::Header::invalidPort()));
  }
}

TEST_F(PortFieldTest, MenuOffersTheSixteenBACnetPortsAndSetsTheName) {
  const QList<QAction*> items = field_->portMenu()->actions();
  ASSERT_EQ(items.size(), 16);
  EXPECT_EQ(items.front()->text(), QStringLiteral("BAC0  \u00B7  47808"));
  EXPECT_EQ(items.back()->text(), QStringLiteral("BACF  \u00B7  47823"));

  QTest::mouseClick(field_->menuButton(), Qt::LeftButton);
  QMenu* menu = field_->portMenu();
  ASSERT_TRUE(menu->isVisible());
  // Clicks the centre of the fourth entry, BAC3, which must give 47808 + 3 = 47811.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(items[3]).center());

  EXPECT_EQ(field_->text(), "BAC3");
  EXPECT_EQ(field_->readout(), "47811");
  // A menu choice counts as exactly one edit, unlike typing.
  ASSERT_EQ(edits_->count(), 1);
  EXPECT_EQ(edits_->last().at(0).toString(), "BAC3");
}

TEST_F(PortFieldTest, RunningLocksTheBoxAndNeverShowsRed) {
  field_->setText(QStringLiteral("BACG"));
  field_->setState(SimulatorState::running);
  EXPECT_FALSE(field_->lineEdit()->isEnabled());
  EXPECT_FALSE(field_->menuButton()->isEnabled());
  // "BACG" is unusable, but a running simulator still draws no red border.
  EXPECT_FALSE(isRed(borderPixel(field_->box())));
  EXPECT_EQ(field_->helpText(), toQString(l10n::Header::stopToChange()));
  EXPECT_EQ(field_->box()->toolTip(), field_->helpText());

  // The locked box is fainter: less white over the same header colour.
  const QImage locked = field_->box()->grab().toImage();
  field_->setState(SimulatorState::stopped);
  const QImage open = field_->box()->grab().toImage();
  const QPoint inside(3, 3);
  // The header's red channel is 0, so the red at (3, 3) comes only from the white drawn over it
  // and is lower when locked.
  EXPECT_LT(locked.pixelColor(inside).red(), open.pixelColor(inside).red());
  // Once stopped, the unchanged "BACG" shows red again.
  EXPECT_TRUE(isRed(borderPixel(field_->box())));
}

TEST_F(PortFieldTest, TextsFromTheProgramAreNotReportedBack) {
  field_->setText(QStringLiteral("BAC2"));
  EXPECT_EQ(field_->readout(), "47810");
  // `setText` updates the readout without emitting `textEdited`.
  EXPECT_EQ(edits_->count(), 0);
}

TEST(StatusDotTest, ShowsAndNamesTheState) {
  StatusDot dot;
  dot.setState(SimulatorState::running);
  QColor centre = dot.grab().toImage().pixelColor(5, 5);
  // Running must give a clearly green centre pixel.
  EXPECT_GT(centre.green(), centre.red() + 80);
  EXPECT_EQ(dot.accessibleName(), toQString(l10n::State::running()));
  EXPECT_EQ(dot.toolTip(), toQString(l10n::State::running()));

  dot.setState(SimulatorState::stopped);
  centre = dot.grab().toImage().pixelColor(5, 5);
  // Stopped gives a grey centre whose green and red channels differ by at most 10.
  EXPECT_NEAR(centre.green(), centre.red(), 10);
  EXPECT_EQ(dot.accessibleName(), toQString(l10n::State::stopped()));
}

}  // namespace
}  // namespace korvane
