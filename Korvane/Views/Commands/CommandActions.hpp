#pragma once

#include <QAction>
#include <QObject>

#include "Korvane/Model/ModelTypes.hpp"
#include "Localization/CommandKeys.hpp"

namespace korvane {

class SimulatorModel;
class AppSettings;
class UpdateChecker;

// Every command of the menu bar as one action, shared with the buttons that offer the same
// command (the header's Start/Stop, the footer's Log toggle), so a shortcut exists once and a
// button and its menu item can never disagree. Texts and enabling follow the model at once.
class CommandActions : public QObject {
  Q_OBJECT

 public:
  CommandActions(SimulatorModel& model, AppSettings& settings, QObject* parent = nullptr);

  QAction newProject;
  QAction openProject;
  QAction saveProjectAs;
  QAction saveLog;
  QAction exportObjects;
  QAction startStop;
  QAction addObject;
  // Deletes the table's selected objects; only the table that adds it takes its keys, and only
  // while it has the focus: in a text field the same keys delete the next character or word.
  QAction deleteObjects;
  QAction loadExample;
  QAction showLog;
  QAction clearLog;
  QAction autoscroll;
  QAction timestamps;
  QAction showRaw;
  QAction help;
  QAction checkForUpdates;
  QAction checkAutomatically;
  QAction quit;

  // An action's keys as the menus write them: the platform's names in the user's language (Qt's
  // own translations), every key of the action, separated by l10n::CommandKeys::separator.
  static QString keyNames(const QAction& action);
  // The keys of every command a text names, from the actions themselves.
  l10n::CommandKeys keys() const;

  // The two update items follow and drive the checker from now on.
  void attachUpdateChecker(UpdateChecker& checker);

  // Whether the log panel is shown: the stored "showLog" choice, kept by the showLog action.
  bool isLogShown() const { return showLog.isChecked(); }

  // The log options as the model holds them, and the user's choice of them.
  LogOptions logOptions() const { return logOptions_; }
  void setLogOptions(const LogOptions& options);

 signals:
  void helpRequested();
  void quitRequested();
  void logOptionsChanged(const LogOptions& options);

 private:
  void connectCommands();
  void followModel();
  void updateStartStop();
  void showLogOptions();

  SimulatorModel& model_;
  AppSettings& settings_;
  LogOptions logOptions_;
};

}  // namespace korvane
