/*
 * Builds the four top-level menus from the shared command actions, so each item shares its text,
 * shortcut and enabled and checked state with every other place the same QAction is added; the
 * menus add no behaviour of their own.
 */
#include "Korvane/Views/Window/ApplicationMenus.hpp"

#include <QMenu>
#include <QMenuBar>

#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

void populateMenuBar(QMenuBar& menuBar, CommandActions& actions) {
  QMenu* application = menuBar.addMenu(QString::fromStdString(l10n::Header::appName()));
  // The object names give each menu a fixed handle that does not change with its translated title.
  application->setObjectName(QStringLiteral("applicationMenu"));
  application->addAction(&actions.checkForUpdates);
  application->addAction(&actions.checkAutomatically);
  application->addSeparator();
  application->addAction(&actions.quit);

  QMenu* file = menuBar.addMenu(QString::fromStdString(l10n::Menu::file()));
  file->setObjectName(QStringLiteral("fileMenu"));
  file->addAction(&actions.newProject);
  file->addAction(&actions.openProject);
  file->addSeparator();
  file->addAction(&actions.saveProjectAs);
  file->addAction(&actions.saveLog);
  file->addSeparator();
  file->addAction(&actions.exportObjects);

  // The Simulator menu has three sections: running the simulator, filling the object list, and the
  // log's display options.
  QMenu* simulator = menuBar.addMenu(QString::fromStdString(l10n::Menu::simulator()));
  simulator->setObjectName(QStringLiteral("simulatorMenu"));
  simulator->addAction(&actions.startStop);
  simulator->addSeparator();
  simulator->addAction(&actions.addObject);
  simulator->addAction(&actions.loadExample);
  simulator->addSeparator();
  simulator->addAction(&actions.showLog);
  simulator->addAction(&actions.clearLog);
  simulator->addAction(&actions.autoscroll);
  simulator->addAction(&actions.timestamps);
  simulator->addAction(&actions.showRaw);

  QMenu* help = menuBar.addMenu(QString::fromStdString(l10n::Menu::help()));
  help->setObjectName(QStringLiteral("helpMenu"));
  help->addAction(&actions.help);
}

}  // namespace korvane
