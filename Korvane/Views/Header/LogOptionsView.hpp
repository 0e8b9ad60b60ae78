#pragma once

#include <QWidget>

class QCheckBox;

namespace korvane {

class SimulatorModel;

// The log options popover: Autoscroll, Timestamps and Show raw messages, written into the model
// on every click.
class LogOptionsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int formWidth = 360;

  explicit LogOptionsView(SimulatorModel& model, QWidget* parent = nullptr);

  QCheckBox& autoscrollSwitch() { return *autoscroll_; }
  QCheckBox& timestampsSwitch() { return *timestamps_; }
  QCheckBox& showRawSwitch() { return *showRaw_; }

 private:
  void showModel();

  SimulatorModel& model_;
  QCheckBox* autoscroll_;
  QCheckBox* timestamps_;
  QCheckBox* showRaw_;
};

}  // namespace korvane
