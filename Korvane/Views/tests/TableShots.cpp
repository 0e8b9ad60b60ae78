// Renders the object table with the example project to PNG files for a person to look at: a value
// locked by a client's command, an open simulation editor, an open states editor and a conflict
// mark, in a light and a dark palette. Runs only when KORVANE_TABLE_SHOTS names the folder to
// write to (keep it out of the repo, for example build/screenshots).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <QTableView>
#include <QTest>

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Table/ObjectTableDelegate.hpp"
#include "Korvane/Views/Table/SimulationEditor.hpp"
#include "Korvane/Views/Table/StatesEditor.hpp"
#include "TableFixture.hpp"
#include "tests/support/BACnetPeer.hpp"
#include "tests/support/NodeClient.hpp"

namespace korvane {
namespace {

QPalette paletteFor(Appearance appearance) {
  QPalette palette;
  const bool dark = appearance == Appearance::dark;
  const QColor window = dark ? QColor(36, 36, 38) : QColor(246, 246, 246);
  const QColor text = dark ? QColor(235, 235, 235) : QColor(20, 20, 20);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, dark ? QColor(28, 28, 30) : Qt::white);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Highlight, dark ? QColor(58, 78, 98) : QColor(208, 226, 246));
  palette.setColor(QPalette::HighlightedText, text);
  palette.setColor(QPalette::PlaceholderText, dark ? QColor(150, 150, 150) : QColor(120, 120, 120));
  palette.setColor(QPalette::Mid, dark ? QColor(90, 90, 94) : QColor(200, 200, 204));
  return palette;
}

using bacnet::test::freePort;

void spin(int milliseconds) {
  const auto deadline = QDateTime::currentMSecsSinceEpoch() + milliseconds;
  while (QDateTime::currentMSecsSinceEpoch() < deadline) QTest::qWait(10);
}

// The view with a popup drawn where it stands on the screen.
QImage withPopup(QWidget& view, QWidget* popup) {
  QImage image = view.grab().toImage();
  if (popup == nullptr) return image;
  QPainter painter(&image);
  painter.drawPixmap(view.mapFromGlobal(popup->pos()), popup->grab());
  return image;
}

class TableShots : public testing::TableFixture, public ::testing::WithParamInterface<Appearance> {};

TEST_P(TableShots, ExampleProject) {
  const QString folder = qEnvironmentVariable("KORVANE_TABLE_SHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "set KORVANE_TABLE_SHOTS to a folder to render the table";
  QDir().mkpath(folder);
  const QPalette before = QApplication::palette();
  QApplication::setPalette(paletteFor(GetParam()));
  const QString suffix = GetParam() == Appearance::dark ? QStringLiteral("-dark") : QStringLiteral("-light");

  const std::uint16_t port = freePort();
  model.setPortText(std::to_string(port));
  model.loadExampleProject();
  // A conflict: the last object takes the number of an earlier one of its kind.
  auto edited = model.objects();
  for (std::size_t i = edited.size() - 1; i > 0; --i) {
    const auto earlier = std::find_if(edited.begin(), edited.begin() + long(i),
                                      [&](const auto& o) { return o.kind == edited[i].kind; });
    if (earlier != edited.begin() + long(i)) {
      edited[i].instance = earlier->instance;
      break;
    }
  }
  // Every kind of simulation shows its symbol: the operating mode counts through its states.
  for (auto& object : edited) {
    if (simulator::isMultiState(object.kind)) {
      object.simulation = {
          .kind = simulator::Simulation::Kind::counter, .minimum = 1, .maximum = 3, .period = 5};
    }
  }
  parts.document().setObjects(edited);
  auto view = makeView();
  view->resize(1180, 640);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

  model.start();
  if (!testsupport::nodeClientUnavailable()) {
    const auto commanded = std::find_if(model.objects().begin(), model.objects().end(), [](const auto& o) {
      return o.kind == simulator::ObjectKind::analogOutput;
    });
    if (commanded != model.objects().end()) {
      testsupport::NodeClient client;
      client.start(port, {QStringLiteral("write:1:%1:85:4:73.5:8").arg(commanded->instance)});
      client.waitUntilFinished();
    }
  }
  spin(600);
  const auto multiState = std::find_if(model.objects().begin(), model.objects().end(),
                                       [](const auto& o) { return simulator::isMultiState(o.kind); });
  // The selection holds the simulated multi-state object too: its locked menu on the selection.
  std::set<simulator::UUID> selected{model.objects()[2].id};
  if (multiState != model.objects().end()) selected.insert(multiState->id);
  view->setSelection(selected);
  EXPECT_EQ(view->selection(), selected);
  withPopup(*view, nullptr).save(folder + "/table" + suffix + ".png");

  const int simulatedRow = 1;
  auto& table = *view->table();
  auto& delegate = view->delegate();
  const QModelIndex simulation = cell(*view, simulatedRow, ObjectColumn::simulation);
  delegate.click(simulation, table.visualRect(simulation), table.viewport());
  QTest::qWait(50);
  withPopup(*view, QApplication::activePopupWidget()).save(folder + "/simulation-editor" + suffix + ".png");
  QApplication::activePopupWidget()->close();

  if (multiState != model.objects().end()) {
    model.stop();
    const QModelIndex unit = cell(*view, view->tableModel().rowOf(multiState->id), ObjectColumn::unit);
    delegate.click(unit, table.visualRect(unit), table.viewport());
    QTest::qWait(50);
    withPopup(*view, QApplication::activePopupWidget()).save(folder + "/states-editor" + suffix + ".png");
    QApplication::activePopupWidget()->close();
  }
  model.stop();
  parts.document().setObjects({});
  QTest::qWait(20);
  withPopup(*view, nullptr).save(folder + "/empty" + suffix + ".png");
  QApplication::setPalette(before);
}

INSTANTIATE_TEST_SUITE_P(Appearances, TableShots, ::testing::Values(Appearance::light, Appearance::dark));

}  // namespace
}  // namespace korvane
