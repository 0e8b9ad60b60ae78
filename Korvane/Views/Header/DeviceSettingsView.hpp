#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace korvane {

class LiveNumberField;
class SwitchToggle;
class SimulatorModel;

// The device settings popover: identity, password and behaviour of the simulated device. Every
// user edit assigns a changed copy of the whole configuration to the model; values the model
// publishes are shown without being written back. Only the instance row is locked while running.
class DeviceSettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int formWidth = 440;

  explicit DeviceSettingsView(SimulatorModel& model, QWidget* parent = nullptr);

  LiveNumberField& instanceField() { return *instance_; }
  QWidget& instanceRow() { return *instanceRow_; }
  QLineEdit& nameField() { return *name_; }
  QLineEdit& descriptionField() { return *description_; }
  QLineEdit& locationField() { return *location_; }
  QLineEdit& passwordField() { return *password_; }
  QComboBox& longestMessagePicker() { return *maxAPDU_; }
  SwitchToggle& readPropertyMultipleSwitch() { return *readPropertyMultiple_; }
  SwitchToggle& covSwitch() { return *cov_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* makeInstanceRow();
  void showMonospacedFonts();
  void connectEdits();
  void instanceEdited(double typed);
  void passwordEdited(const QString& text);
  void showModel();
  void showState();

  SimulatorModel& model_;
  QLabel* instanceLabel_ = nullptr;
  QWidget* instanceRow_ = nullptr;
  LiveNumberField* instance_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* description_ = nullptr;
  QLineEdit* location_ = nullptr;
  QLineEdit* password_ = nullptr;
  QComboBox* maxAPDU_ = nullptr;
  SwitchToggle* readPropertyMultiple_ = nullptr;
  SwitchToggle* cov_ = nullptr;
};

}  // namespace korvane
