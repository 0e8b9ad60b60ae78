/*
 * Builds one sample window per appearance, grabs it, and saves it at its own size and at twice
 * that size. The window has a dark header strip with port fields and status dots. Below it come
 * themed buttons, toggles, pickers, number fields, every bundled symbol and a small fitted table.
 * A second test draws every symbol at 48 px on a grid sheet. Both tests write files only and check
 * little beyond that the saves succeed.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "Korvane/Views/Controls/LiveNumberField.hpp"
#include "Korvane/Views/Header/PortField.hpp"
#include "Korvane/Views/Header/StatusDot.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/ThemedButtonStyle.hpp"
#include "Korvane/Views/Style/ThemedPickerBox.hpp"
#include "Korvane/Views/Table/TableFitter.hpp"

namespace korvane {
namespace {

// Renders every shared control, in a light and a dark palette, to PNG files for a person to look
// at. Runs only when KORVANE_PREVIEW_DIR names the folder to write to (keep it out of the repo,
// for example build/previews).

QPalette paletteFor(Appearance appearance) {
  QPalette palette;
  const bool dark = appearance == Appearance::dark;
  const QColor window = dark ? QColor(36, 36, 38) : QColor(246, 246, 246);
  const QColor text = dark ? QColor(235, 235, 235) : QColor(20, 20, 20);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, dark ? QColor(28, 28, 30) : Qt::white);
  palette.setColor(QPalette::AlternateBase, dark ? QColor(44, 44, 46) : QColor(240, 240, 240));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Disabled, QPalette::WindowText,
                   dark ? QColor(120, 120, 120) : QColor(150, 150, 150));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                   dark ? QColor(120, 120, 120) : QColor(150, 150, 150));
  return palette;
}

// The strip is dark in both previews: it takes the dark palette with the header background and
// white text, and autoFillBackground makes it paint that Window colour.
QWidget* header(QWidget* parent) {
  auto* bar = new QWidget(parent);
  QPalette dark = paletteFor(Appearance::dark);
  dark.setColor(QPalette::Window, headerBackgroundColor(Appearance::dark));
  dark.setColor(QPalette::WindowText, Qt::white);
  bar->setPalette(dark);
  bar->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(10);
  for (const char* text : {"BAC1", "47823", "BACG"}) {
    auto* field = new PortField(bar);
    field->setText(QString::fromLatin1(text));
    row->addWidget(field);
  }
  // A fourth field in the running state, to show how a port field looks once the device runs.
  auto* locked = new PortField(bar);
  locked->setText(QStringLiteral("bac1"));
  locked->setState(SimulatorState::running);
  row->addWidget(locked);
  auto* running = new StatusDot(bar);
  running->setState(SimulatorState::running);
  row->addWidget(running);
  // A dot left in its default state, beside the running one.
  row->addWidget(new StatusDot(bar));
  row->addStretch();
  return bar;
}

QWidget* controls(QWidget* parent, Appearance appearance) {
  auto* panel = new QWidget(parent);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  // Icons are tinted with the appearance's window text, so symbols match the text around them.
  const QColor text = paletteFor(appearance).color(QPalette::WindowText);

  auto* plain = new QPushButton(QStringLiteral("Add object"), panel);
  plain->setIcon(SymbolIcon::icon(QStringLiteral("plus"), text));
  ThemedButtonStyle::apply(plain);
  auto* on = new QPushButton(QStringLiteral("On"), panel);
  ThemedButtonStyle::apply(on, ButtonEmphasis::on);
  auto* pressed = new QPushButton(QStringLiteral("Pressed"), panel);
  ThemedButtonStyle::apply(pressed);
  // setDown draws the pressed look without a click.
  pressed->setDown(true);
  auto* disabled = new QPushButton(QStringLiteral("Disabled"), panel);
  ThemedButtonStyle::apply(disabled);
  disabled->setEnabled(false);
  auto* menuButton = new QPushButton(QStringLiteral("Project"), panel);
  // Giving the button a menu makes its style draw the menu indicator.
  menuButton->setMenu(new QMenu(menuButton));
  ThemedButtonStyle::apply(menuButton);
  auto* tool = new QToolButton(panel);
  tool->setIcon(SymbolIcon::icon(QStringLiteral("slider.horizontal.3"), text));
  ThemedButtonStyle::apply(tool);
  grid->addWidget(plain, 0, 0);
  grid->addWidget(on, 0, 1);
  grid->addWidget(pressed, 0, 2);
  grid->addWidget(disabled, 0, 3);
  grid->addWidget(menuButton, 0, 4);
  grid->addWidget(tool, 0, 5);

  // Column 0 holds an unchecked toggle and column 1 a checked one.
  for (int column = 0; column < 2; ++column) {
    auto* toggle = new QPushButton(QStringLiteral("Log"), panel);
    toggle->setIcon(SymbolIcon::icon(QStringLiteral("text.alignleft"), text));
    ThemedToggleStyle::apply(toggle);
    toggle->setChecked(column == 1);
    grid->addWidget(toggle, 1, column);
  }
  // The picker in grid column 2 is enabled and the one in column 3 is disabled.
  for (int column = 0; column < 2; ++column) {
    auto* picker = new QComboBox(panel);
    picker->addItems({QStringLiteral("Analog Input"), QStringLiteral("Binary Value")});
    ThemedPickerBox::apply(picker);
    picker->setEnabled(column == 0);
    grid->addWidget(picker, 1, 2 + column);
  }

  auto* number = new LiveNumberField(NumberKind::floatingPoint, QStringLiteral("Minimum"), panel);
  number->setValue(21.5);
  auto* invalid = new LiveNumberField(NumberKind::integer, QStringLiteral("Instance"), panel);
  invalid->setValue(4194302);
  grid->addWidget(number, 2, 0, 1, 2);
  grid->addWidget(invalid, 2, 2, 1, 2);

  auto* symbols = new QWidget(panel);
  auto* symbolRow = new QHBoxLayout(symbols);
  symbolRow->setContentsMargins(0, 0, 0, 0);
  // Each file in the icon resource folder becomes one label. chopped(4) drops a dot and a
  // three-letter extension to give the name SymbolIcon takes, and the tooltip keeps the full file
  // name.
  for (const QString& file : QDir(QStringLiteral(":/Icons")).entryList()) {
    auto* label = new QLabel(symbols);
    label->setPixmap(SymbolIcon::pixmap(file.chopped(4), QSize(18, 18), text, 2.0));
    label->setToolTip(file);
    symbolRow->addWidget(label);
  }
  symbolRow->addStretch();
  grid->addWidget(symbols, 3, 0, 1, 6);

  // Three empty rows under four headers, at fixed starting widths; the fitter then holds column 1
  // between 40 and 100 px.
  auto* model = new QStandardItemModel(3, 4, panel);
  model->setHorizontalHeaderLabels({"Name", "Type", "Value", "Unit"});
  auto* table = new QTableView(panel);
  table->setModel(model);
  table->horizontalHeader()->resizeSection(0, 120);
  table->horizontalHeader()->resizeSection(1, 80);
  table->horizontalHeader()->resizeSection(2, 60);
  table->horizontalHeader()->resizeSection(3, 60);
  auto* fitter = new TableFitter(table);
  fitter->setColumnLimits(1, {.minimum = 40, .maximum = 100});
  grid->addWidget(table, 4, 0, 1, 6);
  return panel;
}

TEST(ControlPreview, RendersEveryControlInLightAndDark) {
  const QString folder = qEnvironmentVariable("KORVANE_PREVIEW_DIR");
  // Skipped, not failed, when no folder is named. mkpath also creates missing parents and succeeds
  // when the folder already exists.
  if (folder.isEmpty()) GTEST_SKIP() << "set KORVANE_PREVIEW_DIR to write the previews";
  ASSERT_TRUE(QDir().mkpath(folder));

  for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
    // A fresh window for each appearance, destroyed at the end of the pass, so nothing carries
    // over between the two images.
    QWidget window;
    window.setPalette(paletteFor(appearance));
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(&window));
    QWidget* panel = controls(&window, appearance);
    column->addWidget(panel);
    window.resize(760, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Type something that is not a number into the integer field, to show its mark.
    auto fields = panel->findChildren<LiveNumberField*>();
    // Focus first, so the typed key reaches the field. processEvents lets the field repaint with
    // its mark before the grab.
    fields.last()->setFocus();
    QTest::keyClicks(fields.last(), QStringLiteral("x"));
    QCoreApplication::processEvents();

    const QString name = appearance == Appearance::dark ? QStringLiteral("controls-dark.png")
                                                        : QStringLiteral("controls-light.png");
    const QImage image = window.grab().toImage();
    EXPECT_TRUE(image.save(QDir(folder).filePath(name)));
    // Doubling with FastTransformation repeats each pixel as a 2×2 block with no smoothing, so
    // edges stay sharp to inspect.
    const QPixmap zoomed =
        window.grab().scaled(window.size() * 2, Qt::KeepAspectRatio, Qt::FastTransformation);
    EXPECT_TRUE(zoomed.save(QDir(folder).filePath(QStringLiteral("zoomed-") + name)));
  }
}

TEST(ControlPreview, RendersTheSymbolsLarge) {
  const QString folder = qEnvironmentVariable("KORVANE_PREVIEW_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "set KORVANE_PREVIEW_DIR to write the previews";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QStringList files = QDir(QStringLiteral(":/Icons")).entryList();
  constexpr int side = 48;
  constexpr int gap = 12;
  constexpr int perRow = 8;
  // Rounds up, so a partial last row still gets space: for example, 17 files give (17 + 7) / 8 = 3
  // rows.
  const int rows = static_cast<int>((files.size() + perRow - 1) / perRow);
  // Each cell takes its side plus one gap, with a gap after the last. With 8 per row the sheet is
  // 8 × 60 + 12 = 492 px wide.
  QImage sheet(perRow * (side + gap) + gap, rows * (side + gap) + gap, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  for (int i = 0; i < files.size(); ++i) {
    // Symbol i sits in column i % 8 and row i / 8. For example, i = 9 lands at column 1, row 1,
    // which is x = 12 + 60 = 72 and y = 72.
    const QRect cell(gap + (i % perRow) * (side + gap), gap + (i / perRow) * (side + gap), side, side);
    // A light grey square behind each symbol shows its bounds on the white sheet.
    painter.fillRect(cell, QColor(235, 235, 235));
    SymbolIcon::icon(files[i].chopped(4), Qt::black).paint(&painter, cell);
  }
  // Painting is ended before the sheet is saved.
  painter.end();
  EXPECT_TRUE(sheet.save(QDir(folder).filePath(QStringLiteral("symbols.png"))));
}

}  // namespace
}  // namespace korvane
