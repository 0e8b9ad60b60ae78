#pragma once

#include <QString>
#include <QWidget>

#include "Korvane/Model/ModelTypes.hpp"

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace korvane {

class PortBox;

// The header's UDP port editor: a box with the port as typed (decimal, or BAC0 to BACF) and a
// menu of the sixteen BACnet ports, followed by the same port in the other notation. An unusable
// text is kept as typed and marked by a red border while it can be edited. While the simulator
// runs the box is locked. Drawn for the header's dark colour scheme.
class PortField : public QWidget {
  Q_OBJECT

 public:
  explicit PortField(QWidget* parent = nullptr);

  QString text() const;
  // Shows a text from the program; never emits textEdited.
  void setText(const QString& text);

  // Running locks the box: the port cannot change while the device listens on it.
  void setState(SimulatorState state);

  // Whether the text names a port; what the border shows while the box can be edited.
  bool hasUsablePort() const;
  // The port in the other notation, empty when none is shown.
  QString readout() const;
  QString helpText() const;

  // The parts, for wiring and for tests.
  QLineEdit* lineEdit() const { return edit_; }
  QToolButton* menuButton() const { return menuButton_; }
  QMenu* portMenu() const { return menu_; }
  QWidget* box() const;

 signals:
  // The user typed or picked a port; every keystroke is reported.
  void textEdited(const QString& text);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void followFont();
  void buildMenu();
  void choosePort(const QString& name);
  void refresh();

  PortBox* box_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  QMenu* menu_ = nullptr;
  QLabel* readout_ = nullptr;
  bool locked_ = false;
};

}  // namespace korvane
