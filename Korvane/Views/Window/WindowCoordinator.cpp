/*
 * Owns the command actions and the main window, builds the help window on demand, and ends the
 * run. The quit command and the main window's closed signal share one handler. That handler calls
 * finish() and then emits quitRequested, so help is closed, the model stopped and the project
 * saved for quit before the program is asked to end.
 */
#include "Korvane/Views/Window/WindowCoordinator.hpp"

#include <QVBoxLayout>
#include <QWidget>

#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Help/HelpView.hpp"
#include "Korvane/Views/Style/ToolTipWrapping.hpp"
#include "Korvane/Views/Window/MainWindow.hpp"
#include "Korvane/Views/Window/OpeningPlacement.hpp"
#include "Localization/HelpTopic.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

WindowCoordinator::WindowCoordinator(SimulatorModel& model, AppSettings& settings, QObject* parent)
    : QObject(parent), model_(model) {
  // Long tooltips wrap at a readable width in both windows, and in whatever they open.
  new ToolTipWrapping(this);
  // Made first, because the main window is built on *actions_.
  actions_ = std::make_unique<CommandActions>(model_, settings);
  main_ = std::make_unique<MainWindow>(model_, *actions_);
  connect(actions_.get(), &CommandActions::helpRequested, this, &WindowCoordinator::showHelpWindow);
  const auto end = [this] {
    finish();
    emit quitRequested();
  };
  connect(actions_.get(), &CommandActions::quitRequested, this, end);
  connect(main_.get(), &MainWindow::closed, this, end);
}

WindowCoordinator::~WindowCoordinator() {
  // The help window has no parent, so only this deletes it. Once closed it has already deleted
  // itself, help_ is null, and the delete does nothing.
  delete help_.data();
  main_.reset();
}

void WindowCoordinator::showMainWindow() {
  main_->show();
  main_->raise();
  main_->activateWindow();
}

void WindowCoordinator::showHelpWindow() {
  if (!help_) {
    // Closing deletes it (WA_DeleteOnClose) and turns help_ null, so a later request builds it
    // anew.
    help_ = new QWidget(nullptr, Qt::Window);
    help_->setObjectName(QStringLiteral("help"));
    help_->setAttribute(Qt::WA_DeleteOnClose);
    help_->setWindowTitle(QString::fromStdString(l10n::Help::windowTitle()));
    help_->resize(helpDefaultSize);
    new OpeningPlacement(*help_);
    auto* layout = new QVBoxLayout(help_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new HelpView(l10n::Help::topics(actions_->keys()), {}, help_));
  }
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void WindowCoordinator::finish() {
  if (finished_) return;
  finished_ = true;
  emit finishing();
  if (help_) help_->close();
  model_.stop();
  model_.saveNow(SaveOccasion::quit);
}

}  // namespace korvane
