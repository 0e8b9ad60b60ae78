#include "Korvane/Views/Window/MessageBoxUpdatePresenter.hpp"

#include <QPushButton>
#include <map>

#include "Localization/L10n.hpp"

namespace korvane {

namespace {

void setPlainTexts(QMessageBox& box, const QString& title, const QString& message) {
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(title);
  // The informative text would guess its format; the message goes into the main text instead.
  box.setText(title + QStringLiteral("\n\n") + message);
}

}  // namespace

UpdateChoice MessageBoxUpdatePresenter::showUpdateAvailable(const UpdateAvailableAlert& alert) {
  QMessageBox box(window_);
  box.setIcon(QMessageBox::Information);
  setPlainTexts(box, alert.title, alert.message);
  std::map<QAbstractButton*, UpdateChoice> choices;
  for (const UpdateChoice choice : alert.choices) {
    // One role for all: each desktop's button layout groups, moves or reverses buttons by role,
    // and keeps only the buttons of one role in the order they were added, left to right.
    QPushButton* button = box.addButton(updateChoiceText(choice), QMessageBox::ActionRole);
    choices.emplace(button, choice);
    if (choices.size() == 1) box.setDefaultButton(button);
    if (choice == UpdateChoice::later) box.setEscapeButton(button);
  }
  box.exec();
  const auto chosen = choices.find(box.clickedButton());
  return chosen == choices.end() ? UpdateChoice::later : chosen->second;
}

void MessageBoxUpdatePresenter::showUpToDate(const QString& title, const QString& message) {
  inform(QMessageBox::Information, title, message);
}

void MessageBoxUpdatePresenter::showCheckFailed(const QString& title, const QString& message) {
  inform(QMessageBox::Warning, title, message);
}

void MessageBoxUpdatePresenter::inform(QMessageBox::Icon icon, const QString& title, const QString& message) {
  QMessageBox box(window_);
  box.setIcon(icon);
  setPlainTexts(box, title, message);
  box.addButton(QString::fromStdString(l10n::Errors::ok()), QMessageBox::AcceptRole);
  box.exec();
}

}  // namespace korvane
