#pragma once

#include <QWidget>

#include "Korvane/Model/ModelTypes.hpp"

namespace korvane {

// A 10-pixel dot in the header: green while the simulator runs, grey otherwise. Read out as
// "Running" or "Stopped", which is also its tooltip.
class StatusDot : public QWidget {
  Q_OBJECT

 public:
  explicit StatusDot(QWidget* parent = nullptr);

  void setState(SimulatorState state);
  SimulatorState state() const { return state_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SimulatorState state_ = SimulatorState::stopped;
};

}  // namespace korvane
