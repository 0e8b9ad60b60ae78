/*
 * Provides the model's window services through Qt's standard file dialogs and a three-button
 * message box, each modal over the window held in window_. Each file chooser turns the empty path
 * of a cancelled dialog into no value, and the replace question maps the clicked button back to
 * the model's answer.
 */
#include "Korvane/Views/Window/DialogWindowServices.hpp"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "Localization/L10n.hpp"

namespace korvane {

namespace {

QString filter(WindowServices::FileKind kind) {
  switch (kind) {
    case WindowServices::FileKind::project:
      return QStringLiteral("JSON (*.json)");
    case WindowServices::FileKind::csv:
      return QStringLiteral("CSV (*.csv)");
    case WindowServices::FileKind::plainText:
      return QStringLiteral("Text (*.txt)");
  }
  // Reached only for a value outside the enum; an empty filter puts no restriction on the files
  // listed.
  return {};
}

std::optional<QString> chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace

std::optional<QString> DialogWindowServices::chooseFileToOpen(FileKind kind) {
  // The empty caption and directory leave both to the dialog's defaults.
  return chosen(QFileDialog::getOpenFileName(window_, {}, {}, filter(kind)));
}

std::optional<QString> DialogWindowServices::chooseFileToSave(FileKind kind, const QString& proposedName) {
  // The proposed name is placed in the user's documents folder, so "Objects.csv" opens as
  // Objects.csv inside Documents.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return chosen(QFileDialog::getSaveFileName(window_, {}, QDir(folder).filePath(proposedName), filter(kind)));
}

WindowServices::ReplaceAnswer DialogWindowServices::askToSaveBeforeReplacing() {
  QMessageBox box(window_);
  box.setIcon(QMessageBox::Question);
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(l10n::Project::replaceTitle()));
  box.setInformativeText(QString::fromStdString(l10n::Project::replaceMessage()));
  QPushButton* save = box.addButton(QString::fromStdString(l10n::Project::save()), QMessageBox::AcceptRole);
  QPushButton* dontSave =
      box.addButton(QString::fromStdString(l10n::Project::dontSave()), QMessageBox::DestructiveRole);
  QPushButton* cancel =
      box.addButton(QString::fromStdString(l10n::Project::cancel()), QMessageBox::RejectRole);
  // Save is the default, so Return keeps the user's work.
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return ReplaceAnswer::save;
  if (box.clickedButton() == dontSave) return ReplaceAnswer::dontSave;
  // Escape, closing the box and any other outcome all count as cancel, so the list is replaced
  // only after a clear choice.
  return ReplaceAnswer::cancel;
}

}  // namespace korvane
