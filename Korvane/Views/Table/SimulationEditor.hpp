#pragma once

#include <QFrame>
#include <QPersistentModelIndex>

#include "SimulatorCore/SimulatedObject.hpp"

class QComboBox;
class QLabel;

namespace korvane {

class LiveNumberField;

// The popup form of the Simulation column: the kind of simulation and its minimum, maximum and
// period, each written to the object at once through the table model's Simulation cell.
class SimulationEditor : public QFrame {
  Q_OBJECT

 public:
  // `simulationCell` is the row's Simulation cell; the row's kind of object decides what the form
  // offers.
  explicit SimulationEditor(const QModelIndex& simulationCell, QWidget* parent = nullptr);

  // Chooses a kind as the picker does, with the defaults that come with a change of kind.
  void chooseKind(simulator::Simulation::Kind kind);

  QComboBox* kindPicker() const { return kindPicker_; }
  LiveNumberField* minimumField() const { return minimum_; }
  LiveNumberField* maximumField() const { return maximum_; }
  LiveNumberField* periodField() const { return period_; }

 private:
  simulator::Simulation simulation() const;
  void writeSimulation(const std::function<void(simulator::Simulation&)>& change);
  void showSimulation();
  void focusFirstField();

  QPersistentModelIndex cell_;
  simulator::ObjectKind objectKind_;
  QComboBox* kindPicker_;
  LiveNumberField* minimum_;
  LiveNumberField* maximum_;
  LiveNumberField* period_;
  QLabel* description_;
  // The simulation the form shows.
  simulator::Simulation shown_;
};

}  // namespace korvane
