#pragma once

#include <QLineEdit>
#include <functional>

#include "Korvane/Model/ObjectCellRules.hpp"

namespace korvane {

// The number field of an analog value. Return commits or turns the field red; leaving it commits a
// changed text quietly and shows the current value. While it has the focus a new value from the
// model never replaces what the user is typing.
class ValueField : public QLineEdit {
  Q_OBJECT

 public:
  explicit ValueField(std::function<void(double)> onSet, QWidget* parent = nullptr);
  // The value the cell shows now (the live value while running); taken over unless focused.
  void showValue(double value);
  void setLocked(ValueLock lock);
  bool isInvalid() const { return invalid_; }
  // The Return rule and the focus-loss rule; the key and focus events call them.
  void commitText();
  void commitOnFocusLoss();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setInvalid(bool invalid);
  void updateLook();

  std::function<void(double)> onSet_;
  double value_ = 0;
  bool invalid_ = false;
  ValueLock lock_;
  bool updatingLook_ = false;
};

}  // namespace korvane
