#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace korvane {

class CommandActions;

// What the table area shows while there are no objects: a short explanation and two buttons.
class EmptyTableView : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyTableView(CommandActions& actions, QWidget* parent = nullptr);

  QPushButton* objectButton() const { return objectButton_; }
  QPushButton* loadExampleButton() const { return loadExampleButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // The table's symbol in the secondary colour of the scheme shown now.
  void drawSymbol();

  QLabel* symbol_;
  QPushButton* objectButton_;
  QPushButton* loadExampleButton_;
};

}  // namespace korvane
