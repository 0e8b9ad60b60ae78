#pragma once

#include <QColor>
#include <QIcon>
#include <QLineEdit>
#include <QPalette>
#include <QString>

namespace korvane::TableControls {

// The colour of values that the user cannot change right now, and of active simulations.
QColor accentColor(const QPalette& palette);
// The colour of secondary texts (the simulation "None") and of the dash of an empty cell.
QColor secondaryColor(const QPalette& palette);
QColor tertiaryColor(const QPalette& palette);
// The colour of the conflict marks.
QColor warningColor();

// A symbol by its name ("plus", "trash", "exclamationmark.triangle.fill"), tinted; a null icon when
// the symbol set has none of that name.
QIcon symbol(const QString& name, const QColor& color);

// A text field for numbers that commits every parsable text (`committed(double)`) and shows the
// committed number again on Return or when the focus leaves.
enum class NumberKind { integer, floatingPoint };
class NumberField : public QLineEdit {
  Q_OBJECT
 public:
  NumberField(NumberKind kind, const QString& placeholder, QWidget* parent = nullptr);
  void setValue(double value);
  double value() const { return value_; }

 signals:
  void committed(double value);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void userEdited(const QString& text);
  void revert();

  NumberKind kind_;
  double value_ = 0;
};

}  // namespace korvane::TableControls
