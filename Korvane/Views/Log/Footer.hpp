#pragma once

#include <QWidget>

class QPushButton;
class QToolButton;

namespace korvane {

class AnchoredPopup;
class CommandActions;
class HeadElidedLabel;
class SimulatorModel;

// The bar under the content: the log options, the Log toggle, the frame counters, and Save and
// Clear for the log.
class Footer : public QWidget {
  Q_OBJECT

 public:
  Footer(SimulatorModel& model, CommandActions& actions, QWidget* parent = nullptr);

  QToolButton& logOptionsButton() { return *logOptions_; }
  AnchoredPopup& logOptionsPopover() { return *logOptionsPopover_; }
  QToolButton& logToggle() { return *logToggle_; }
  HeadElidedLabel& counters() { return *counters_; }
  QPushButton& saveButton() { return *save_; }
  QPushButton& clearButton() { return *clear_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void followFont();
  void showCounters();

  SimulatorModel& model_;
  QToolButton* logOptions_ = nullptr;
  AnchoredPopup* logOptionsPopover_ = nullptr;
  QToolButton* logToggle_ = nullptr;
  HeadElidedLabel* counters_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* clear_ = nullptr;
};

}  // namespace korvane
