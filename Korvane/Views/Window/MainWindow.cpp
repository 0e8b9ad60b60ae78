#include "Korvane/Views/Window/MainWindow.hpp"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Log/Footer.hpp"
#include "Korvane/Views/Log/OutputArea.hpp"
#include "Korvane/Views/Notices/NoticeBanners.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Table/ObjectTableView.hpp"
#include "Korvane/Views/Window/ApplicationMenus.hpp"
#include "Korvane/Views/Window/DialogWindowServices.hpp"
#include "Korvane/Views/Window/ErrorAlert.hpp"
#include "Korvane/Views/Window/LogoBackdrop.hpp"
#include "Korvane/Views/Window/OpeningPlacement.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

constexpr int tableIdealHeight = 440;
constexpr int logIdealHeight = 190;

// The window's content: never smaller than the window's least size, and wider where the header
// or the table needs more in the chosen language, so nothing in it is ever cut.
class ContentStack : public QWidget {
 public:
  using QWidget::QWidget;

  QSize minimumSizeHint() const override {
    return QWidget::minimumSizeHint().expandedTo(MainWindow::minimumContentSize);
  }
};

}  // namespace

MainWindow::MainWindow(SimulatorModel& model, CommandActions& actions, QWidget* parent)
    : QMainWindow(parent), model_(model) {
  setObjectName(QStringLiteral("simulator"));
  populateMenuBar(*menuBar(), actions);
  // Shortcuts without a menu item still belong to the window.
  addAction(&actions.quit);

  auto* stack = new ContentStack(this);
  auto* column = new QVBoxLayout(stack);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new HeaderBar(model_, actions, stack);
  column->addWidget(header_);
  column->addWidget(makeContentArea(actions), 1);
  auto* divider = new QFrame(stack);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Mid);
  column->addWidget(divider);
  footer_ = new Footer(model_, actions, stack);
  column->addWidget(footer_);
  setCentralWidget(stack);
  resize(defaultSize);
  new OpeningPlacement(*this);

  services_ = std::make_unique<DialogWindowServices>(*this);
  model_.setWindowServices(services_.get());
  errorAlert_ = new ErrorAlert(model_, *this);

  connect(&actions.showLog, &QAction::toggled, this, &MainWindow::showLog);
  connect(&model_, &SimulatorModel::deviceChanged, this, &MainWindow::showTitle);
  connect(&model_, &SimulatorModel::stateChanged, this, &MainWindow::showTitle);
  for (const auto signal : {&SimulatorModel::startProblemChanged, &SimulatorModel::stateChanged,
                            &SimulatorModel::listenAddressChanged, &SimulatorModel::communicationChanged}) {
    connect(&model_, signal, this, &MainWindow::showNotices);
  }
  showNotices();
  showLog(actions.isLogShown());
  showTitle();
  followAppearance();
}

MainWindow::~MainWindow() {
  model_.setWindowServices(nullptr);
}

QWidget* MainWindow::makeContentArea(CommandActions& actions) {
  auto* area = new QWidget(this);
  area->setObjectName(QStringLiteral("contentArea"));
  auto* layers = new QGridLayout(area);
  layers->setContentsMargins(0, 0, 0, 0);

  // Back to front: the faint logo, the table with the log, the notices.
  backdrop_ = new LogoBackdrop(area);
  layers->addWidget(backdrop_, 0, 0);

  split_ = new QSplitter(Qt::Vertical, area);
  split_->setObjectName(QStringLiteral("contentSplit"));
  split_->setChildrenCollapsible(false);
  table_ = new ObjectTableView(model_, actions, split_);
  table_->setMinimumHeight(tableMinimumHeight);
  log_ = new OutputArea(model_.output(), split_);
  log_->setMinimumHeight(logMinimumHeight);
  split_->addWidget(table_);
  split_->addWidget(log_);
  split_->setStretchFactor(0, 1);
  split_->setStretchFactor(1, 0);
  split_->setSizes({tableIdealHeight, logIdealHeight});
  layers->addWidget(split_, 0, 0);

  // The notices lay themselves over the area and let clicks through around their banners.
  notices_ = new NoticeBanners(area);
  connect(notices_, &NoticeBanners::enableRequested, &model_, [this] { model_.resetCommunication(); });
  return area;
}

void MainWindow::showLog(bool shown) {
  log_->setVisible(shown);
}

void MainWindow::showNotices() {
  notices_->setInputs({.startProblem = model_.startProblem(),
                       .state = model_.state(),
                       .listenAddress = model_.listenAddress(),
                       .communication = model_.communication()});
}

void MainWindow::showTitle() {
  // The desktop has no subtitle: the run state follows the name in the title.
  const std::string state = model_.isRunning() ? l10n::State::running() : l10n::State::stopped();
  setWindowTitle(QString::fromStdString(model_.deviceDisplayName() + " \u2014 " + state));
}

// The log lies on the backdrop, which draws with the window's palette: its lines take colours that
// read there, the lines already written included.
void MainWindow::followAppearance() {
  model_.output().setColours(readableLogColours(palette()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closed();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) followAppearance();
  if (event->type() == QEvent::FontChange) passFontToStyledWidgets(*this);
}

}  // namespace korvane
