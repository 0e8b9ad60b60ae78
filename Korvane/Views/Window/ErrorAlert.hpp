#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QWidget;

namespace korvane {

class SimulatorModel;

// The "Something went wrong" alert over the main window, shown while the model holds an error
// message. Dismissing it in any way clears the message, so the next failure shows again.
class ErrorAlert : public QObject {
  Q_OBJECT

 public:
  ErrorAlert(SimulatorModel& model, QWidget& window);

  // The alert on screen, or null.
  QMessageBox* box() const { return box_; }

 private:
  void follow();

  SimulatorModel& model_;
  QWidget& window_;
  QPointer<QMessageBox> box_;
};

}  // namespace korvane
