#include "Korvane/Views/Window/MainWindow.hpp"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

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

// Where a window of `length` starting at `start` lies within `room` from `first`: moved in as far
// as it must, and to `first` where it is longer than the room.
int within(int start, int length, int first, int room) {
  return std::max(first, std::min(start, first + room - length));
}

// The window opens at its default size where the screen has room for it, else as large as the
// screen's free area (without the desktop's panels) holds with the frame, never below its least
// size; and it lies inside that area. The frame is known only once the window manager has taken
// the window, after it is shown, so the fit runs again as the window manager places it, until it
// has framed it.
class OpeningPlacement : public QObject {
 public:
  explicit OpeningPlacement(QWidget& window) : QObject(&window), window_(window) {
    window_.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    if (event->type() == QEvent::Show) {
      fit();
    } else if (event->type() == QEvent::Move && window_.windowHandle() != nullptr) {
      const bool framed = !window_.windowHandle()->frameMargins().isNull();
      fit();
      if (framed) deleteLater();
    }
    return false;
  }

 private:
  void fit() {
    const QRect area = window_.screen()->availableGeometry();
    const QMargins frame =
        window_.windowHandle() != nullptr ? window_.windowHandle()->frameMargins() : QMargins();
    const QSize least = window_.minimumSize().expandedTo(window_.minimumSizeHint());
    const QSize fitted = window_.size().boundedTo(area.size().shrunkBy(frame)).expandedTo(least);
    if (fitted != window_.size()) window_.resize(fitted);
    const QSize outer = fitted.grownBy(frame);
    const QPoint corner = window_.frameGeometry().topLeft();
    const QPoint inside(within(corner.x(), outer.width(), area.left(), area.width()),
                        within(corner.y(), outer.height(), area.top(), area.height()));
    if (inside != corner) window_.move(inside);
  }

  QWidget& window_;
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
