#pragma once

#include <QMainWindow>
#include <memory>

class QSplitter;

namespace korvane {

class CommandActions;
class DialogWindowServices;
class ErrorAlert;
class Footer;
class HeaderBar;
class NoticeBanners;
class SimulatorModel;

// The simulator window: the header bar, the object table and the log in a split, the notices and
// the logo behind them, the footer, the menu bar and the error alert. It assembles these parts and
// keeps the title; each part follows the model on its own.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr QSize minimumContentSize{980, 540};
  static constexpr QSize defaultSize{1180, 760};
  static constexpr int tableMinimumHeight = 220;
  static constexpr int logMinimumHeight = 110;

  MainWindow(SimulatorModel& model, CommandActions& actions, QWidget* parent = nullptr);
  ~MainWindow() override;

  HeaderBar& header() { return *header_; }
  Footer& footer() { return *footer_; }
  QSplitter& split() { return *split_; }
  QWidget& logArea() { return *log_; }
  NoticeBanners& notices() { return *notices_; }
  ErrorAlert& errorAlert() { return *errorAlert_; }

 signals:
  // The user closed the window: the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* makeContentArea(CommandActions& actions);
  void showLog(bool shown);
  void showTitle();
  void showNotices();
  void followAppearance();

  SimulatorModel& model_;
  HeaderBar* header_ = nullptr;
  Footer* footer_ = nullptr;
  QSplitter* split_ = nullptr;
  QWidget* table_ = nullptr;
  QWidget* log_ = nullptr;
  NoticeBanners* notices_ = nullptr;
  QWidget* backdrop_ = nullptr;
  ErrorAlert* errorAlert_ = nullptr;
  std::unique_ptr<DialogWindowServices> services_;
};

}  // namespace korvane
