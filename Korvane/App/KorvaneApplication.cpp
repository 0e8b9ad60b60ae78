#include "Korvane/App/KorvaneApplication.hpp"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Korvane/App/QtTranslations.hpp"
#include "Korvane/App/QuitSignals.hpp"
#include "Korvane/App/RunningCopy.hpp"
#include "Korvane/Model/ModelParts.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Model/UpdateChecker.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Window/MainWindow.hpp"
#include "Korvane/Views/Window/MessageBoxUpdatePresenter.hpp"
#include "Korvane/Views/Window/WindowCoordinator.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

void KorvaneApplication::nameApplication() {
  QApplication::setOrganizationName(QStringLiteral("Korvane"));
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  // No display name: the desktop platforms append it to every window title, and the titles name
  // the program already where they should.
  QApplication::setDesktopFileName(QStringLiteral("korvane"));
}

namespace {

// A launch from the desktop shows no error output: the box is where the user learns why no window
// came, and which folder's project it is about.
void tellWhyNoWindow(const QString& title, const QString& message) {
  QMessageBox box;
  box.setIcon(QMessageBox::Information);
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(toQString(l10n::Header::appName()));
  box.setText(title + QStringLiteral("\n\n") + message);
  box.setDefaultButton(box.addButton(toQString(l10n::Errors::ok()), QMessageBox::AcceptRole));
  box.exec();
}

}  // namespace

std::optional<int> KorvaneApplication::endUnlessFirstCopy(RunningCopy& copy) {
  const std::string folder = QDir::toNativeSeparators(copy.dataFolder().value_or(QString())).toStdString();
  switch (copy.claim()) {
    case RunningCopy::Outcome::run:
      return std::nullopt;
    case RunningCopy::Outcome::shownElsewhere:
      return EXIT_SUCCESS;
    case RunningCopy::Outcome::noAnswer:
      std::fputs("korvane: another copy is running with the same project, but it did not answer\n", stderr);
      tellWhyNoWindow(toQString(l10n::Project::alreadyRunning()),
                      toQString(l10n::Project::alreadyRunningMessage(folder)));
      return EXIT_FAILURE;
    case RunningCopy::Outcome::cannotLock: {
      const std::string why = copy.lock()->why().toStdString();
      std::fprintf(stderr, "korvane: the data folder %s cannot be locked: %s\n", folder.c_str(), why.c_str());
      tellWhyNoWindow(toQString(l10n::Project::cannotLock()),
                      toQString(l10n::Project::cannotLockMessage(folder, why)));
      return EXIT_FAILURE;
    }
  }
  return EXIT_FAILURE;
}

KorvaneApplication::KorvaneApplication(UpdateCheckerSetup updates, std::shared_ptr<DataFolderLock> folderLock)
    : qtTranslations_(installQtTranslations(l10n::currentLanguage())) {
  // Under a file-size limit a write past it then fails with EFBIG, which the writer reports as it
  // does a full disk and which keeps the old file; left at its default, the signal would end the
  // program in the middle of a save, and the edit with it.
  std::signal(SIGXFSZ, SIG_IGN);
  ModelEnvironment environment = ModelEnvironment::standard();
  environment.folderLock = std::move(folderLock);
  modelParts_ = std::make_unique<ModelParts>(std::move(environment));
  model_ = std::make_unique<SimulatorModel>(*modelParts_);
  windows_ = std::make_unique<WindowCoordinator>(*model_, modelParts_->settings());
  quitSignals_ = new QuitSignals(this);
  updatePresenter_ = std::make_unique<MessageBoxUpdatePresenter>(windows_->mainWindow());
  updateChecker_ =
      std::make_unique<UpdateChecker>(modelParts_->settings().store(), *updatePresenter_, std::move(updates));
  windows_->actions().attachUpdateChecker(*updateChecker_);

  connect(windows_.get(), &WindowCoordinator::finishing, this, &KorvaneApplication::ending);
  // The main window's end is the program's end; the help window alone never keeps it going.
  QApplication::setQuitOnLastWindowClosed(false);
  connect(windows_.get(), &WindowCoordinator::quitRequested, qApp, &QCoreApplication::quit,
          Qt::QueuedConnection);
  // A quit signal is no request that a window could turn down: the device stops, the project is
  // written, and the program ends whatever it is doing (a box open, a window being shown again).
  connect(quitSignals_, &QuitSignals::received, this, [this] {
    windows_->finish();
    QCoreApplication::exit(EXIT_SUCCESS);
  });
  // Whatever ends the run (a window, Ctrl+Q, a signal, the session), stop and save first.
  connect(qApp, &QCoreApplication::aboutToQuit, windows_.get(), &WindowCoordinator::finish);
}

KorvaneApplication::~KorvaneApplication() {
  updateChecker_.reset();
  windows_.reset();
  model_.reset();
  modelParts_.reset();
}

void KorvaneApplication::launch() {
  windows_->showMainWindow();
  updateChecker_->checkIfDue(UpdateChecker::launchDelay);
}

void KorvaneApplication::showMainWindow() {
  MainWindow& main = windows_->mainWindow();
  if (main.isMinimized()) main.setWindowState(main.windowState() & ~Qt::WindowMinimized);
  windows_->showMainWindow();
}

}  // namespace korvane
