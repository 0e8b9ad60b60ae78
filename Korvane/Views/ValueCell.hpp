#pragma once

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

class SimulatorModel;

// The Value column: a switch for binary objects, a number field for analog objects and a menu of
// the state names for multi-state objects. Locked while a running simulation or a client's command
// sets the value.
namespace ValueCell {

struct Lock {
  bool simulated = false;
  bool commanded = false;
  bool locked() const { return simulated || commanded; }
};
Lock lockOf(const SimulatorModel& model, const simulator::SimulatedObject& object);

// The number a typed text holds: trimmed, every "," read as ".", then the whole text in the strtod
// grammar of the "C" locale (hexadecimal included), whatever the process's locale. Not finite: none.
std::optional<double> parseNumber(std::string_view text);
// A number as the field shows it: single precision, written the way the log writes a real.
std::string valueText(double value);
// "2 · Heating" for the state number 2.
std::string stateChoiceLabel(int number, const std::string& name);
// The state number the menu selects for a value; none when no state has it.
std::optional<int> selectedState(const simulator::SimulatedObject& object, double value);

}  // namespace ValueCell

// The number field of an analog value. Return commits or turns the field red; leaving it commits a
// changed text quietly and shows the current value. While it has the focus a new value from the
// model never replaces what the user is typing.
class ValueField : public QLineEdit {
  Q_OBJECT

 public:
  explicit ValueField(std::function<void(double)> onSet, QWidget* parent = nullptr);
  // The value the cell shows now (the live value while running); taken over unless focused.
  void showValue(double value);
  void setLocked(ValueCell::Lock lock);
  bool isInvalid() const { return invalid_; }
  // The Return rule and the focus-loss rule; the key and focus events call them.
  void commitText();
  void commitOnFocusLoss();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void setInvalid(bool invalid);
  void updateLook();

  std::function<void(double)> onSet_;
  double value_ = 0;
  bool invalid_ = false;
  ValueCell::Lock lock_;
};

}  // namespace korvane
