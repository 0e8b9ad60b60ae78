#pragma once

#include <QFrame>

#include "SimulatorCore/SimulatedObject.hpp"

class QComboBox;
class QLabel;

namespace korvane {

class SimulatorModel;
class LiveNumberField;

// The popup form of the Simulation column: the kind of simulation and its minimum, maximum and
// period, each written to the object at once.
class SimulationEditor : public QFrame {
  Q_OBJECT

 public:
  // `object` is the row as drawn: its kind and state names decide what the form offers.
  SimulationEditor(SimulatorModel& model, simulator::SimulatedObject object, QWidget* parent = nullptr);

  // Chooses a kind as the picker does, with the defaults that come with a change of kind.
  void chooseKind(simulator::Simulation::Kind kind);

  QComboBox* kindPicker() const { return kindPicker_; }
  LiveNumberField* minimumField() const { return minimum_; }
  LiveNumberField* maximumField() const { return maximum_; }
  LiveNumberField* periodField() const { return period_; }

 private:
  void writeSimulation(const std::function<void(simulator::Simulation&)>& change);
  void applyKindDefaults(simulator::Simulation::Kind kind);
  void showSimulation();

  SimulatorModel& model_;
  simulator::SimulatedObject object_;
  QComboBox* kindPicker_;
  LiveNumberField* minimum_;
  LiveNumberField* maximum_;
  LiveNumberField* period_;
  QLabel* description_;
};

}  // namespace korvane
