// The keys that texts name are the keys the menus show, in the program's language: the help's
// shortcut table and the tooltips write each command's keys as the menu bar draws them, with Qt's
// own translations of the key names ("Ctrl+Maj+S" in French). CTest runs this once in each of the
// five languages, as the program takes its language from the environment once, at start.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSettings>
#include <QStyleOptionMenuItem>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <map>
#include <memory>

#include "Korvane/App/KorvaneApplication.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Header/StartStopButton.hpp"
#include "Korvane/Views/Help/HelpTopicView.hpp"
#include "Korvane/Views/Help/HelpView.hpp"
#include "Korvane/Views/Table/ObjectTableView.hpp"
#include "Korvane/Views/Window/MainWindow.hpp"
#include "Localization/L10n.hpp"
#include "tests/support/CommandKeyNames.hpp"

namespace korvane {
namespace {

const QString separator = QString::fromUtf8(l10n::CommandKeys::separator);

// Records what a menu draws for each item: its text, then a tab and its keys as shown.
class MenuItemProbe : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        item && element == CE_MenuItem && item->menuItemType == QStyleOptionMenuItem::Normal) {
      drawn.push_back(item->text);
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
  mutable QStringList drawn;
};

// Every item of the menu bar that shows keys: its text, and its keys as the menu draws them when the
// user opens it from the menu bar (a menu opened elsewhere may leave some keys out).
std::map<QString, QString> keysInMenus(QMenuBar& bar) {
  MenuItemProbe probe;
  for (QAction* entry : bar.actions()) {
    QMenu* menu = entry->menu();
    if (!menu) continue;
    menu->setStyle(&probe);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(entry).center());
    if (QTest::qWaitForWindowExposed(menu)) menu->grab();
    menu->hide();
    menu->setStyle(nullptr);
  }
  std::map<QString, QString> keys;
  for (const QString& text : probe.drawn) {
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0) keys[text.left(tab)] = text.mid(tab + 1);
  }
  return keys;
}

// Every name of a key the program takes, in the platform's words for the language: the menu bar's
// actions and the table's own.
QStringList allKeyNames(const QList<QAction*>& actions) {
  QStringList names;
  for (const QAction* action : actions) {
    for (const QKeySequence& keys : action->shortcuts()) names << keys.toString(QKeySequence::NativeText);
  }
  return names;
}

QList<QAction*> menuBarActions(QMenuBar& bar) {
  QList<QAction*> actions;
  for (QAction* entry : bar.actions()) {
    if (entry->menu()) actions << entry->menu()->actions();
  }
  return actions;
}

class KeyNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvane"),
                       QStringLiteral("Korvane"));
    settings.clear();
    settings.setValue(QStringLiteral("checkForUpdatesAutomatically"), false);
    settings.sync();
    // Nothing answers there; no check is due anyway.
    application_ = std::make_unique<KorvaneApplication>(
        UpdateCheckerSetup{.feedAddress = QUrl(QStringLiteral("http://127.0.0.1:9/latest.json"))});
    application_->launch();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* main = qobject_cast<MainWindow*>(widget); main && main->isVisible()) main_ = main;
    }
    ASSERT_NE(main_, nullptr);
  }

  void TearDown() override { application_.reset(); }

  // The help page of the shortcuts, opened with the help key as a user would.
  QStringList helpTableKeys() {
    QApplication::setActiveWindow(main_);
    QTest::keyClick(main_, Qt::Key_F1);
    HelpView* help = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible() && widget->objectName() == QStringLiteral("help"))
        help = widget->findChild<HelpView*>();
    }
    if (!help) return {};
    QListWidget& list = *help->topicList();
    list.item(list.count() - 1)->setSelected(true);  // the shortcuts are the last topic
    QStringList keys;
    for (const QLabel* key : help->currentPage()->findChildren<QLabel*>(QStringLiteral("helpTableKey")))
      keys << key->accessibleName();
    return keys;
  }

  std::unique_ptr<KorvaneApplication> application_;
  MainWindow* main_ = nullptr;
};

TEST_F(KeyNamesTest, HelpTooltipsAndMenusNameTheSameKeys) {
  // The names a user of this language reads, as Qt's translations give them ("Ctrl+Maj+S" in French,
  // "Strg+Umschalt+S" in German), written down from the running program.
  const l10n::CommandKeys expected = testing::commandKeyNames(l10n::currentLanguage());
  const std::map<QString, QString> menu = keysInMenus(*main_->menuBar());
  const auto keysOf = [&menu](const std::string& item) {
    const auto found = menu.find(toQString(item));
    return found == menu.end() ? QStringLiteral("(not in the menus)") : found->second;
  };
  ObjectTableView& objects = *main_->findChild<ObjectTableView*>();
  QStringList deleting;
  for (const QAction* action : objects.table()->actions()) {
    if (action->text() != toQString(l10n::Table::deleteObject())) continue;
    for (const QKeySequence& keys : action->shortcuts()) deleting << keys.toString(QKeySequence::NativeText);
  }
  ASSERT_FALSE(deleting.isEmpty()) << "the table deletes with keys of its own";
  EXPECT_EQ(deleting.join(separator).toStdString(), expected.deleteObjects);
  QStringList known = allKeyNames(menuBarActions(*main_->menuBar()));
  known << deleting;

  // A menu item shows its command's first key.
  const std::pair<std::string, std::string> menuItems[] = {
      {l10n::Header::start(), expected.startStop},
      {l10n::Table::object(), expected.addObject},
      {l10n::Project::newProject(), expected.newProject},
      {l10n::Project::open(), expected.openProject},
      {l10n::Project::saveAs(), expected.saveProjectAs},
      {l10n::Menu::exportObjects(), expected.exportObjects},
      {l10n::Footer::showLog(), expected.showLog},
      {l10n::Menu::saveLog(), expected.saveLog},
      {l10n::Menu::clearLog(), expected.clearLog},
      {l10n::Help::menuItem(), expected.help},
  };
  for (const auto& [item, keys] : menuItems) {
    EXPECT_EQ(keysOf(item), toQString(keys).split(separator).front()) << item;
  }

  // Each tooltip names the keys of its command, as the menu shows them.
  struct Tooltip {
    const char* control;
    QWidget* widget;
    std::string menuItem;
  };
  const Tooltip tooltips[] = {
      {"Start", &main_->header().startStopButton(), l10n::Header::start()},
      {"Object", objects.objectButton(), l10n::Table::object()},
      {"Log", main_->findChild<QWidget*>(QStringLiteral("logToggle")), l10n::Footer::showLog()},
      {"Save", main_->findChild<QWidget*>(QStringLiteral("saveLogButton")), l10n::Menu::saveLog()},
      {"Clear log", main_->findChild<QWidget*>(QStringLiteral("clearLogButton")), l10n::Menu::clearLog()},
  };
  for (const Tooltip& tooltip : tooltips) {
    SCOPED_TRACE(tooltip.control);
    ASSERT_NE(tooltip.widget, nullptr);
    const QString keys = keysOf(tooltip.menuItem);
    EXPECT_TRUE(tooltip.widget->toolTip().contains(QStringLiteral("(") + keys + QStringLiteral(")")))
        << tooltip.widget->toolTip().toStdString() << " does not name " << keys.toStdString();
  }

  // Each row of the help's table names every key of its commands, and nothing but keys the program
  // takes.
  const auto together = [](std::initializer_list<std::string> keys) {
    std::string joined;
    for (const std::string& key : keys)
      joined += (joined.empty() ? "" : std::string(l10n::CommandKeys::separator)) + key;
    return joined;
  };
  const std::vector<std::string> rows = {
      expected.startStop,
      expected.addObject,
      expected.deleteObjects,
      together({expected.newProject, expected.openProject, expected.saveProjectAs}),
      expected.exportObjects,
      expected.showLog,
      together({expected.saveLog, expected.clearLog}),
      expected.help,
  };
  const QStringList help = helpTableKeys();
  ASSERT_EQ(help.size(), qsizetype(rows.size())) << help.join(u'|').toStdString();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    SCOPED_TRACE(::testing::Message() << "help row " << row);
    EXPECT_EQ(help[qsizetype(row)].toStdString(), rows[row]);
    for (const QString& name : help[qsizetype(row)].split(separator))
      EXPECT_TRUE(known.contains(name)) << name.toStdString() << " is no key";
  }
}

}  // namespace
}  // namespace korvane
