/*
 * Builds the program's shared actions: texts, shortcuts and tooltips, wiring to the simulator
 * model and settings, and enabled and checked states kept in step with the model. The constructor
 * sets everything up, then connects the commands and follows the model, whose handlers run once at
 * once to fill the initial states. The update items stay disabled until attachUpdateChecker links
 * them to a checker. The log option checkboxes send user choices to the model and mirror the
 * model's options back, emitting logOptionsChanged only on a real change.
 */
#include "Korvane/Views/Commands/CommandActions.hpp"

#include <QStringList>

#include "BACnetCore/BACnetPort.hpp"
#include "Korvane/Model/AppSettings.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Model/UpdateChecker.hpp"
#include "Localization/L10n.hpp"
#include "SimulatorCore/ObjectKind.hpp"

namespace korvane {

namespace {

// Makes the action checkable with its starting state.
void makeToggle(QAction& action, bool checked) {
  action.setCheckable(true);
  action.setChecked(checked);
}

}  // namespace

CommandActions::CommandActions(SimulatorModel& model, AppSettings& settings, QObject* parent)
    : QObject(parent), model_(model), settings_(settings) {
  newProject.setText(toQString(l10n::Project::newProject()));
  newProject.setShortcut(QKeySequence::New);
  openProject.setText(toQString(l10n::Project::open()));
  openProject.setShortcut(QKeySequence::Open);
  saveProjectAs.setText(toQString(l10n::Project::saveAs()));
  saveProjectAs.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  saveLog.setText(toQString(l10n::Menu::saveLog()));
  saveLog.setShortcut(QKeySequence::Save);
  exportObjects.setText(toQString(l10n::Menu::exportObjects()));
  exportObjects.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  startStop.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  addObject.setText(toQString(l10n::Table::object()));
  addObject.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  // The platform's Delete sequence is not taken whole: on some desktops it also holds Ctrl+D, an
  // editing key of text fields.
  deleteObjects.setText(toQString(l10n::Table::deleteObject()));
  // Delete alone and Ctrl+Delete are given instead.
  deleteObjects.setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Delete)});
  // Unlike the menu's commands, deletion fires only when the widget holding the action has focus.
  deleteObjects.setShortcutContext(Qt::WidgetShortcut);
  loadExample.setText(toQString(l10n::Table::loadExample()));
  showLog.setText(toQString(l10n::Footer::showLog()));
  showLog.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  // The shortcut is set first because the tooltip quotes it.
  showLog.setToolTip(toQString(l10n::Footer::showLogHelp(keyNames(showLog).toStdString())));
  // Set before connectCommands, so restoring the saved state does not write it back.
  makeToggle(showLog, settings_.boolean(AppSettings::showLogKey, false));
  clearLog.setText(toQString(l10n::Menu::clearLog()));
  clearLog.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  // The footer's buttons for these two have no keys of their own; their tooltips name the menu's.
  saveLog.setToolTip(toQString(l10n::Footer::saveHelp(keyNames(saveLog).toStdString())));
  clearLog.setToolTip(toQString(l10n::Footer::clearHelp(keyNames(clearLog).toStdString())));
  autoscroll.setText(toQString(l10n::Footer::autoscroll()));
  timestamps.setText(toQString(l10n::Footer::timestamps()));
  showRaw.setText(toQString(l10n::Footer::showRaw()));
  for (QAction* option : {&autoscroll, &timestamps, &showRaw}) option->setCheckable(true);
  help.setText(toQString(l10n::Help::menuItem()));
  // F1 is the desktop's help key; Ctrl+? is the program's own.
  help.setShortcuts({QKeySequence(QKeySequence::HelpContents), QKeySequence(Qt::CTRL | Qt::Key_Question)});
  checkForUpdates.setText(toQString(l10n::Updates::checkNow()));
  checkAutomatically.setText(toQString(l10n::Updates::checkAutomatically()));
  checkAutomatically.setCheckable(true);
  // Without an update checker there is nothing to ask or switch.
  checkForUpdates.setEnabled(false);
  checkAutomatically.setEnabled(false);
  quit.setText(toQString(l10n::Menu::quit()));
  quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  // The menu's shortcuts work in every window of the program, as the menu bar would elsewhere.
  for (QAction* action : {&newProject, &openProject, &saveProjectAs, &saveLog, &exportObjects, &startStop,
                          &addObject, &showLog, &clearLog, &help, &quit}) {
    action->setShortcutContext(Qt::ApplicationShortcut);
  }

  // The table's project menu lists its commands without their keys; the menu bar shows them.
  for (QAction* action : {&newProject, &openProject, &saveProjectAs, &loadExample}) {
    action->setShortcutVisibleInContextMenu(false);
  }

  // Commands are wired before the model is followed; the options' first sync uses setChecked,
  // which sends no triggered.
  connectCommands();
  followModel();
}

void CommandActions::connectCommands() {
  connect(&newProject, &QAction::triggered, &model_, [this] { model_.newProject(); });
  connect(&openProject, &QAction::triggered, &model_, [this] { model_.openProject(); });
  connect(&saveProjectAs, &QAction::triggered, &model_, [this] { model_.saveProjectAs(); });
  connect(&saveLog, &QAction::triggered, &model_, [this] { model_.saveLog(); });
  connect(&exportObjects, &QAction::triggered, &model_, [this] { model_.exportObjectsCSV(); });
  // The same action starts or stops, depending on the model's current state.
  connect(&startStop, &QAction::triggered, &model_, [this] {
    if (model_.isRunning()) {
      model_.stop();
    } else {
      model_.start();
    }
  });
  connect(&addObject, &QAction::triggered, &model_,
          [this] { model_.addObject(simulator::ObjectKind::analogInput); });
  connect(&loadExample, &QAction::triggered, &model_, [this] { model_.loadExampleProject(); });
  // toggled fires for any change of the check after this point, so each is stored.
  connect(&showLog, &QAction::toggled, this,
          [this](bool on) { settings_.setBoolean(AppSettings::showLogKey, on); });
  connect(&clearLog, &QAction::triggered, &model_, [this] { model_.clearLog(); });
  // Only the user's choices reach the model: `triggered` is not emitted by setChecked.
  for (QAction* option : {&autoscroll, &timestamps, &showRaw}) {
    // Sends all three checks together, so one click carries the whole set.
    connect(option, &QAction::triggered, this, [this] {
      setLogOptions({autoscroll.isChecked(), timestamps.isChecked(), showRaw.isChecked()});
    });
  }
  connect(&help, &QAction::triggered, this, &CommandActions::helpRequested);
  connect(&quit, &QAction::triggered, this, &CommandActions::quitRequested);
}

// Each shortcut in the platform's own spelling, joined by the localized separator; an action
// without shortcuts gives an empty string.
QString CommandActions::keyNames(const QAction& action) {
  QStringList names;
  for (const QKeySequence& keys : action.shortcuts()) names << keys.toString(QKeySequence::NativeText);
  return names.join(QString::fromUtf8(l10n::CommandKeys::separator));
}

// A snapshot of the current shortcut texts for each listed command.
l10n::CommandKeys CommandActions::keys() const {
  const auto of = [](const QAction& action) { return keyNames(action).toStdString(); };
  return {.startStop = of(startStop),
          .addObject = of(addObject),
          .deleteObjects = of(deleteObjects),
          .newProject = of(newProject),
          .openProject = of(openProject),
          .saveProjectAs = of(saveProjectAs),
          .exportObjects = of(exportObjects),
          .showLog = of(showLog),
          .saveLog = of(saveLog),
          .clearLog = of(clearLog),
          .help = of(help)};
}

void CommandActions::attachUpdateChecker(UpdateChecker& checker) {
  // Follows a check that may already be running.
  checkForUpdates.setEnabled(!checker.checking());
  checkAutomatically.setEnabled(true);
  checkAutomatically.setChecked(checker.automatic());
  // The check only starts the request and returns; the item stays disabled until it ends.
  connect(&checkForUpdates, &QAction::triggered, &checker, &UpdateChecker::checkNow);
  connect(&checker, &UpdateChecker::checkingChanged, this,
          [this](bool checking) { checkForUpdates.setEnabled(!checking); });
  // triggered carries the new checked state as the argument to setAutomatic.
  connect(&checkAutomatically, &QAction::triggered, &checker, &UpdateChecker::setAutomatic);
  // setChecked emits no triggered, so this cannot loop back into setAutomatic.
  connect(&checker, &UpdateChecker::automaticChanged, &checkAutomatically, &QAction::setChecked);
}

// Each handler is connected and also called once, so the actions start out matching the model.
void CommandActions::followModel() {
  const auto followOutput = [this] { saveLog.setEnabled(!model_.outputIsEmpty()); };
  const auto followObjects = [this] { exportObjects.setEnabled(!model_.objects().empty()); };
  connect(&model_, &SimulatorModel::outputIsEmptyChanged, this, followOutput);
  connect(&model_, &SimulatorModel::objectsChanged, this, followObjects);
  connect(&model_, &SimulatorModel::stateChanged, this, &CommandActions::updateStartStop);
  connect(&model_, &SimulatorModel::portTextChanged, this, &CommandActions::updateStartStop);
  connect(&model_, &SimulatorModel::logOptionsChanged, this, &CommandActions::showLogOptions);
  followOutput();
  followObjects();
  updateStartStop();
  showLogOptions();
}

// An unchanged set is not sent, sparing the model a needless update.
void CommandActions::setLogOptions(const LogOptions& options) {
  if (options != model_.logOptions()) model_.setLogOptions(options);
}

// The checks always mirror the model; the signal goes out only when the options differ from the
// last ones held in logOptions_.
void CommandActions::showLogOptions() {
  const LogOptions options = model_.logOptions();
  autoscroll.setChecked(options.autoscroll);
  timestamps.setChecked(options.timestamps);
  showRaw.setChecked(options.showRaw);
  if (options == logOptions_) return;
  logOptions_ = options;
  emit logOptionsChanged(options);
}

void CommandActions::updateStartStop() {
  const bool running = model_.isRunning();
  startStop.setText(toQString(running ? l10n::Header::stop() : l10n::Header::start()));
  const std::string keys = keyNames(startStop).toStdString();
  startStop.setToolTip(toQString(running ? l10n::Header::stopHelp(keys) : l10n::Header::startHelp(keys)));
  // A running device can always be stopped; a stopped one starts only on a usable port.
  startStop.setEnabled(running || bacnet::BACnetPort::parse(model_.portText()).has_value());
}

}  // namespace korvane
