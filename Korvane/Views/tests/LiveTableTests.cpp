// The table against the running engine and a real BACnet client (@bacnet-js/client): commanded
// values lock the value cell and show in the priority cell until a click releases them, and a
// simulation locks the value cell once the simulator runs.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "BACnetCore/ValueFormatter.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Table/ObjectTableDelegate.hpp"
#include "Korvane/Views/Table/ValueField.hpp"
#include "Korvane/Views/tests/TextContrast.hpp"
#include "Localization/L10n.hpp"
#include "TableFixture.hpp"
#include "tests/support/BACnetPeer.hpp"
#include "tests/support/NodeClient.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;

using bacnet::test::freePort;

// Polls the condition, letting events run in 10 ms slices with a 5 ms wait between them. It
// returns false once the deadline passes, 5 seconds by default. The table changes only as these
// events are processed.
bool spinUntil(const std::function<bool()>& condition, int milliseconds = 5000) {
  const auto deadline = QDateTime::currentMSecsSinceEpoch() + milliseconds;
  while (!condition()) {
    if (QDateTime::currentMSecsSinceEpoch() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

// A cell's text as the table draws it.
testing::TextReading drawnText(QTableView& table, const QModelIndex& index) {
  // Grabs the viewport as RGB32 and reads the text within the cell's rectangle, inset by 2 pixels
  // on each side, so the cell's edges stay out of the reading.
  const QImage image = table.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  return testing::readDrawnText(image, table.visualRect(index).adjusted(2, 2, -2, -2));
}

class LiveTable : public testing::TableFixture {
 protected:
  // Row 0 is an analog output with value 10, row 1 an analog value with a ramp simulation from 0
  // to 100. The model gets a free port as text before the view is made.
  void SetUp() override {
    makeObject(ObjectKind::analogOutput, 2).value = 10;
    auto& simulated = makeObject(ObjectKind::analogValue, 3);
    simulated.simulation = {
        .kind = simulator::Simulation::Kind::ramp, .minimum = 0, .maximum = 100, .period = 10};
    publish();
    port = freePort();
    model.setPortText(std::to_string(port));
    view = makeView();
  }
  // Stops the device so that none keeps running past the test.
  void TearDown() override { model.stop(); }

  QString shown(int row, ObjectColumn column, int role = Qt::DisplayRole) const {
    return cell(*view, row, column).data(role).toString();
  }
  // Editability as the table model reports it for the value cell.
  bool valueEditable(int row) const {
    return view->tableModel().flags(cell(*view, row, ObjectColumn::value)).testFlag(Qt::ItemIsEditable);
  }

  std::uint16_t port = 0;
  std::unique_ptr<ObjectTableView> view;
};

TEST_F(LiveTable, AClientsCommandLocksTheValueAndOneClickReleasesEveryPriority) {
  // Without the node client the test is skipped, with the reason it reports.
  if (auto why = testsupport::nodeClientUnavailable()) GTEST_SKIP() << *why;
  model.start();
  ASSERT_TRUE(model.isRunning());
  EXPECT_TRUE(valueEditable(0));
  // An en dash in the priority cell means no priority holds a command.
  EXPECT_EQ(shown(0, ObjectColumn::priority), QStringLiteral("\u2013"));

  testsupport::NodeClient client;
  // After both writes the test expects the priority cell to read 5 and the value 42.25.
  client.start(port, {QStringLiteral("write:1:2:85:4:55.5:12"), QStringLiteral("write:1:2:85:4:42.25:5")});
  ASSERT_TRUE(client.waitUntilFinished()) << client.errors().toStdString();
  ASSERT_TRUE(spinUntil([&] { return shown(0, ObjectColumn::priority) == QStringLiteral("5"); }));

  EXPECT_FALSE(valueEditable(0)) << "a commanded value is locked";
  EXPECT_EQ(shown(0, ObjectColumn::value).toStdString(), ObjectCellRules::valueText(42.25))
      << "the live value";
  const testing::TextReading value = drawnText(*view->table(), cell(*view, 0, ObjectColumn::value));
  EXPECT_TRUE(value.reads()) << "the live value reads on its row: " << value.contrast;
  // Teal, read loosely: green and blue each exceed red by more than 40.
  EXPECT_GT(std::min(value.stroke.green(), value.stroke.blue()), value.stroke.red() + 40)
      << "in the accent's teal: " << value.stroke.name().toStdString();
  EXPECT_TRUE(cell(*view, 0, ObjectColumn::value).data(accentRole).toBool());
  EXPECT_TRUE(cell(*view, 0, ObjectColumn::value).data(lockedRole).toBool());
  EXPECT_EQ(shown(0, ObjectColumn::priority, Qt::ToolTipRole).toStdString(), l10n::Table::priorityHelp(5));
  EXPECT_EQ(model.object(objects[0].id)->value, 10) << "the client's value stays in the device";

  // The release button is the number and its symbol at the cell's leading edge; the rest of the
  // cell only selects the row.
  const QRect priority = view->table()->visualRect(cell(*view, 0, ObjectColumn::priority));
  // A click 3 pixels inside the cell's right edge only selects row 0. The 300 ms wait leaves time
  // for any release to show, and the cell must still read 5.
  QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {},
                    QPoint(priority.right() - 3, priority.center().y()));
  EXPECT_EQ(view->selection(), std::set{objects[0].id});
  QTest::qWait(300);
  EXPECT_EQ(shown(0, ObjectColumn::priority), QStringLiteral("5"))
      << "a click beside the button releases nothing";
  // 9 pixels from the left edge falls on the release button. The cell still reads 5 right after
  // the click and changes only on the engine's report, hence the spinUntil.
  QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {},
                    QPoint(priority.left() + 9, priority.center().y()));
  EXPECT_EQ(shown(0, ObjectColumn::priority), QStringLiteral("5"))
      << "the cell changes on the engine's report";
  ASSERT_TRUE(spinUntil([&] { return shown(0, ObjectColumn::priority) == QStringLiteral("\u2013"); }));
  EXPECT_TRUE(valueEditable(0)) << "both slots were released";
  EXPECT_EQ(shown(0, ObjectColumn::value).toStdString(), ObjectCellRules::valueText(10))
      << "back to the relinquish default";
}

TEST_F(LiveTable, ASimulationLocksTheValueOnlyWhileRunning) {
  // Row 1 carries the simulation; its value stays editable and keeps the ordinary tooltip until
  // the model starts, while row 0 stays editable throughout.
  EXPECT_TRUE(valueEditable(1)) << "a simulation on a stopped simulator does not lock";
  EXPECT_EQ(shown(1, ObjectColumn::value, Qt::ToolTipRole).toStdString(), l10n::Table::valueHelp());
  model.start();
  ASSERT_TRUE(model.isRunning());
  EXPECT_FALSE(valueEditable(1));
  EXPECT_EQ(shown(1, ObjectColumn::value, Qt::ToolTipRole).toStdString(), l10n::Table::simulatedValueHelp());
  EXPECT_TRUE(valueEditable(0));
  model.stop();
  EXPECT_TRUE(valueEditable(1));
}

}  // namespace
}  // namespace korvane
