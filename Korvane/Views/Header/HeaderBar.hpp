#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QToolButton;

namespace korvane {

class AnchoredPopup;
class PortField;
class StatusDot;
class CommandActions;
class SimulatorModel;

// The dark bar at the top of the main window: where the device listens, its UDP port, the device
// settings button, the address clients ask, the status dot and Start/Stop. Drawn in the dark
// scheme whatever the window's own; the popover it opens follows the window's scheme.
class HeaderBar : public QWidget {
  Q_OBJECT

 public:
  HeaderBar(SimulatorModel& model, CommandActions& actions, QWidget* parent = nullptr);

  QWidget& listenPicker() { return *listenPicker_; }
  QAbstractButton& listenButton(int address);
  PortField& portField() { return *portField_; }
  QToolButton& deviceButton() { return *deviceButton_; }
  AnchoredPopup& settingsPopover() { return *settingsPopover_; }
  QLabel& clientsAskCaption() { return *caption_; }
  QLabel& endpointLabel() { return *endpoint_; }
  QToolButton& copyButton() { return *copy_; }
  StatusDot& statusDot() { return *statusDot_; }
  QToolButton& startStopButton() { return *startStop_; }

  // Every control and text at the width it asks for: none of them gives way, the window does not
  // get narrower than that.
  QSize minimumSizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* makeListenPicker();
  QWidget* makeClientAddress();
  void showModel();
  void showState();
  void styleStartStop();

  SimulatorModel& model_;
  QWidget* listenPicker_ = nullptr;
  QButtonGroup* listenGroup_ = nullptr;
  PortField* portField_ = nullptr;
  QToolButton* deviceButton_ = nullptr;
  AnchoredPopup* settingsPopover_ = nullptr;
  QLabel* caption_ = nullptr;
  QLabel* endpoint_ = nullptr;
  QToolButton* copy_ = nullptr;
  StatusDot* statusDot_ = nullptr;
  QToolButton* startStop_ = nullptr;
  bool keepingColours_ = false;
};

}  // namespace korvane
