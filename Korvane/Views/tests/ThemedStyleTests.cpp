/*
 * Checks the themed button, toggle, picker box and switch by painting each one over a background
 * of known colour and reading pixels back. Expected colours come from over(), which blends the
 * brand teal at a set opacity onto the host's background. expectColorNear then compares each
 * channel within two units. Parameterised suites run tables of states through Host, and each row
 * is printed by its name. The scheme suites repeat the checks against palettes a desktop may hand
 * out, and there they judge legibility by contrast instead of by exact colour.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <string>

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SwitchPainter.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/ThemedButtonStyle.hpp"
#include "Korvane/Views/Style/ThemedPickerBox.hpp"
#include "Korvane/Views/tests/DesktopSchemes.hpp"

namespace korvane {
namespace {

// The two grounds Host paints; every expected fill is derived from one of these by over().
const QColor lightBackground(240, 240, 240);
const QColor darkBackground(40, 40, 40);
// The brand teal; fills, borders and on-labels are expected as this colour at partial opacity.
const QColor brandTeal(0, 129, 132);

// `top` at `opacity` over an opaque `bottom`.
QColor over(const QColor& top, double opacity, const QColor& bottom) {
  // Each channel is blended and then rounded. For example, teal at 0.14 over (240,240,240) gives
  // red 240·0.86=206.4→206, green 18.06+206.4=224.46→224, and blue 18.48+206.4=224.88→225.
  auto mix = [&](int t, int b) { return static_cast<int>(std::lround(t * opacity + b * (1 - opacity))); };
  return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                mix(top.blue(), bottom.blue()));
}

// A tolerance of 2 absorbs the difference between the painter's blending and over()'s rounding;
// only a red mismatch prints both colour names.
void expectColorNear(const QColor& actual, const QColor& expected) {
  EXPECT_NEAR(actual.red(), expected.red(), 2)
      << actual.name().toStdString() << " vs " << expected.name().toStdString();
  EXPECT_NEAR(actual.green(), expected.green(), 2);
  EXPECT_NEAR(actual.blue(), expected.blue(), 2);
}

// A plain background of a known colour with one control on it, grabbed as the user would see it.
class Host {
 public:
  // Window and text colours are both set, so labels are drawn in black or white, which the
  // off-toggle cases expect.
  explicit Host(Appearance appearance) {
    background = appearance == Appearance::dark ? darkBackground : lightBackground;
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, appearance == Appearance::dark ? Qt::white : Qt::black);
    palette.setColor(QPalette::ButtonText, appearance == Appearance::dark ? Qt::white : Qt::black);
    widget.setPalette(palette);
    // Without auto-fill, the grabbed pixels around and under a translucent control would not be
    // the known background.
    widget.setAutoFillBackground(true);
    widget.resize(200, 60);
  }

  QImage grab(QWidget* control) {
    // The control is placed at (10,10), 120 wide and as tall as it asks. Grabbing the host over
    // that rectangle renders the background beneath it, so translucent fills blend onto a known
    // colour.
    control->setGeometry(10, 10, 120, control->sizeHint().height());
    return widget.grab(control->geometry()).toImage();
  }

  QWidget widget;
  QColor background;
};

// fill is the teal's opacity for the state; opacity scales the whole control, so both the fill and
// the border are multiplied by it.
struct ButtonCase {
  std::string name;
  ButtonEmphasis emphasis;
  bool pressed;
  bool enabled;
  double fill;
  double opacity;
};

// Lets gtest name a failing case by its row name instead of dumping its bytes.
void PrintTo(const ButtonCase& buttonCase, std::ostream* out) {
  *out << buttonCase.name;
}

class ThemedButtonTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ThemedButtonTest, FillAndBorderFollowTheState) {
  const ButtonCase& buttonCase = GetParam();
  Host host(Appearance::light);
  auto* button = new QPushButton(QStringLiteral("Go"), &host.widget);
  ThemedButtonStyle::apply(button, buttonCase.emphasis);
  button->setDown(buttonCase.pressed);
  button->setEnabled(buttonCase.enabled);
  const QImage image = host.grab(button);

  // For the disabled row the fill is 0.14·0.45=0.063 of teal over the light ground.
  const QColor fill = over(brandTeal, buttonCase.fill * buttonCase.opacity, host.background);
  // x=4 lies inside the border; x=0 is the border itself, which is teal at 0.35 (times the case's
  // opacity) over the fill.
  expectColorNear(image.pixelColor(4, image.height() / 2), fill);
  expectColorNear(image.pixelColor(0, image.height() / 2), over(brandTeal, 0.35 * buttonCase.opacity, fill));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThemedButtonTest,
    ::testing::Values(ButtonCase{"Off", ButtonEmphasis::off, false, true, 0.14, 1.0},
                      ButtonCase{"OffPressedGetsDarker", ButtonEmphasis::off, true, true, 0.28, 1.0},
                      ButtonCase{"On", ButtonEmphasis::on, false, true, 0.30, 1.0},
                      ButtonCase{"OnPressedGetsLighter", ButtonEmphasis::on, true, true, 0.28, 1.0},
                      ButtonCase{"DisabledIsDrawnWholeAtLowOpacity", ButtonEmphasis::off, false, false, 0.14,
                                 0.45}),
    [](const auto& info) { return info.param.name; });

TEST(ThemedButtonTest, ClicksAnywhereInTheBoxAndLeavesRoomAroundTheLabel) {
  Host host(Appearance::light);
  auto* button = new QPushButton(QStringLiteral("Go"), &host.widget);
  const QSize plain = button->sizeHint();
  ThemedButtonStyle::apply(button);
  const QSize label = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
  // The themed hint is exactly 16 wider than the label's own size, and at least 6 taller.
  EXPECT_EQ(button->sizeHint().width(), label.width() + 16);
  EXPECT_GE(button->sizeHint().height(), label.height() + 6);
  // Guards against apply() leaving the platform's own hint in place.
  EXPECT_NE(button->sizeHint(), plain);
}

// fill is the teal opacity expected behind the toggle; label is the colour the symbol should be
// drawn in.
struct ToggleCase {
  std::string name;
  Appearance appearance;
  bool checked;
  double fill;
  QColor label;
};

void PrintTo(const ToggleCase& toggleCase, std::ostream* out) {
  *out << toggleCase.name;
}

class ThemedToggleTest : public ::testing::TestWithParam<ToggleCase> {};

// The label is a filled symbol drawn in red by its icon; the toggle draws it in the label colour.
TEST_P(ThemedToggleTest, OnToggleHasTheStrongerFillAndTheAccentLabel) {
  const ToggleCase& toggleCase = GetParam();
  Host host(toggleCase.appearance);
  auto* toggle = new QPushButton(&host.widget);
  // The icon is drawn red, so a label pixel in the expected colour proves the toggle recoloured
  // the symbol.
  toggle->setIcon(SymbolIcon::icon(QStringLiteral("exclamationmark.circle.fill"), Qt::red));
  toggle->setIconSize(QSize(16, 16));
  ThemedToggleStyle::apply(toggle);
  // setChecked only acts on a checkable button, so this relies on apply() making it one, as
  // ClickingFlipsIt checks.
  toggle->setChecked(toggleCase.checked);
  const QImage image = host.grab(toggle);

  const QColor fill = over(brandTeal, toggleCase.fill, host.background);
  expectColorNear(image.pixelColor(4, image.height() / 2), fill);
  // Left of the exclamation mark, inside the filled circle.
  const QColor label = image.pixelColor(image.width() / 2 - 4, image.height() / 2);
  // An off label must match the palette's window text, black or white here.
  if (!toggleCase.checked) return expectColorNear(label, toggleCase.label);
  // On, the accent's teal, moved only as far as it must to read on the fill.
  EXPECT_TRUE(readsOn(label, fill)) << label.name().toStdString() << " on " << fill.name().toStdString();
  // The hue must stay within 6 of the accent's, so any adjustment for legibility changes lightness
  // or saturation, not the colour's identity.
  EXPECT_NEAR(label.hsvHue(), toggleCase.label.hsvHue(), 6) << label.name().toStdString();
}

// On dark, the on label is expected to keep the hue of (76,198,201), the lighter teal.
INSTANTIATE_TEST_SUITE_P(Cases, ThemedToggleTest,
                         ::testing::Values(ToggleCase{"OffLight", Appearance::light, false, 0.14, Qt::black},
                                           ToggleCase{"OnLight", Appearance::light, true, 0.30, brandTeal},
                                           ToggleCase{"OffDark", Appearance::dark, false, 0.14, Qt::white},
                                           ToggleCase{"OnDarkIsTheLighterTeal", Appearance::dark, true, 0.30,
                                                      QColor(76, 198, 201)}),
                         [](const auto& info) { return info.param.name; });

class ThemedToggleInScheme : public ::testing::TestWithParam<testing::DesktopScheme> {};

// In every scheme, a mid grey one too (whose window text barely reads on the window, and not on the
// teal fills over it), the label of an on toggle reads on its fill as drawn, held down or not.
TEST_P(ThemedToggleInScheme, OnLabelReadsOnItsFillHeldOrNot) {
  // Host is not used because a scheme's window colour is not known in advance; the fill is read
  // from the picture instead.
  QWidget host;
  host.setPalette(GetParam().palette());
  host.setAutoFillBackground(true);
  host.resize(200, 60);
  auto* toggle = new QPushButton(&host);
  toggle->setIcon(SymbolIcon::icon(QStringLiteral("exclamationmark.circle.fill"), Qt::red));
  toggle->setIconSize(QSize(16, 16));
  ThemedToggleStyle::apply(toggle);
  toggle->setChecked(true);
  toggle->setGeometry(10, 10, 120, toggle->sizeHint().height());
  // Both states are checked because holding the toggle down changes its fill.
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "not held");
    toggle->setDown(held);
    const QImage image = host.grab(toggle->geometry()).toImage();
    const QColor fill = image.pixelColor(4, image.height() / 2);
    const QColor label = image.pixelColor(image.width() / 2 - 4, image.height() / 2);
    EXPECT_TRUE(readsOn(label, fill)) << label.name().toStdString() << " on " << fill.name().toStdString()
                                      << ": " << drawnContrast(label, fill);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemedToggleInScheme, ::testing::ValuesIn(testing::desktopSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThemedToggleTest, ClickingFlipsIt) {
  QPushButton toggle(QStringLiteral("Log"));
  ThemedToggleStyle::apply(&toggle);
  toggle.click();
  EXPECT_TRUE(toggle.isChecked());
  toggle.click();
  EXPECT_FALSE(toggle.isChecked());
}

// The disabled picker is not scaled by an opacity factor; it uses its own fainter fill and border
// values.
TEST(ThemedPickerBoxTest, DisabledPickerIsFainterAtFullOpacity) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    Host host(Appearance::dark);
    auto* picker = new QComboBox(&host.widget);
    picker->addItems({QStringLiteral("percent"), QStringLiteral("degrees-celsius")});
    ThemedPickerBox::apply(picker);
    picker->setEnabled(enabled);
    const QImage image = host.grab(picker);

    // Enabled: fill 0.14, border 0.35; disabled: 0.06 and 0.15. The fill is sampled at x=3 and the
    // border at x=0.
    const QColor fill = over(brandTeal, enabled ? 0.14 : 0.06, host.background);
    expectColorNear(image.pixelColor(3, image.height() / 2), fill);
    expectColorNear(image.pixelColor(0, image.height() / 2), over(brandTeal, enabled ? 0.35 : 0.15, fill));
  }
}

TEST(ThemedPickerBoxTest, FitsTheLongestOptionAndTheChevron) {
  QComboBox picker;
  picker.addItems({QStringLiteral("a"), QStringLiteral("degrees-celsius")});
  ThemedPickerBox::apply(&picker);
  const int longest = picker.fontMetrics().horizontalAdvance(QStringLiteral("degrees-celsius"));
  // The hint must hold the longest option, measured whatever the current item is, plus at least 8
  // more.
  EXPECT_GE(picker.sizeHint().width(), longest + 6 + 2);
  // The box may be no more than 8 taller than one line of text.
  EXPECT_LE(picker.sizeHint().height(), picker.fontMetrics().height() + 8);
}

// The four palette roles paintSwitch is given, as a desktop scheme would supply them.
struct SwitchScheme {
  std::string name;
  QColor base, window, mid, text;
};

void PrintTo(const SwitchScheme& scheme, std::ostream* out) {
  *out << scheme.name;
}

class SwitchTrackTest : public ::testing::TestWithParam<SwitchScheme> {};

// A switch that is off is a track and a white knob: its track is the control's edge, and must stand
// out from the table's rows and from a form's ground by at least 3:1 in any scheme.
TEST_P(SwitchTrackTest, AnOffTrackStandsOutFromItsGround) {
  const SwitchScheme& scheme = GetParam();
  QPalette palette;
  palette.setColor(QPalette::Base, scheme.base);
  palette.setColor(QPalette::Window, scheme.window);
  palette.setColor(QPalette::Mid, scheme.mid);
  palette.setColor(QPalette::Text, scheme.text);
  palette.setColor(QPalette::WindowText, scheme.text);
  // Each scheme is checked against Base (rows of a table) and against Window (the ground of a
  // form).
  for (const QColor& ground : {scheme.base, scheme.window}) {
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(ground);
    // The track is placed at (10,8) inside a 60×30 image pre-filled with the ground.
    const QRectF track(QPointF(10, 8), switchTrackSize);
    {
      // The painter is scoped so that painting ends before the image's pixels are read.
      QPainter painter(&image);
      paintSwitch(painter, track, false, SwitchUse::enabled, palette);
    }
    // Beside the knob, which sits at the leading end while off.
    const QColor trackPixel = image.pixelColor(QPoint(int(track.right()) - 5, int(track.center().y())));
    const QColor knobPixel = image.pixelColor(QPoint(int(track.left()) + 7, int(track.center().y())));
    EXPECT_GE(contrastRatio(trackPixel, ground), 3.0)
        << trackPixel.name().toStdString() << " on " << ground.name().toStdString();
    // The white knob must also stand out from the track it sits on by 3:1.
    EXPECT_GE(contrastRatio(knobPixel, trackPixel), 3.0) << "the knob on the track";
  }
}

// The colours of schemes a desktop hands out (Base, Window, Mid, Text).
INSTANTIATE_TEST_SUITE_P(
    Schemes, SwitchTrackTest,
    ::testing::Values(
        SwitchScheme{"Light", Qt::white, QColor(239, 239, 239), QColor(160, 160, 160), Qt::black},
        SwitchScheme{"Darker", QColor(61, 61, 61), QColor(34, 32, 32), QColor(74, 73, 71), Qt::white},
        SwitchScheme{"Airy", QColor(200, 200, 200), Qt::white, QColor(225, 225, 225), Qt::black},
        SwitchScheme{"Dusk", QColor(127, 127, 127), QColor(127, 127, 127), QColor(184, 181, 178), Qt::black}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace korvane
