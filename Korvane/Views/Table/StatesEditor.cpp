/*
 * Shows a popup text editor for a row's Unit cell, loaded once from the stored state names and the
 * names the cell shows, and writes the parsed names back on every keystroke. The text is split
 * into names by ObjectCellRules::parseStateLines and stored as a QStringList in the edit role.
 */
#include "Korvane/Views/Table/StatesEditor.hpp"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "Korvane/Model/ObjectCellRules.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"
#include "Korvane/Views/Table/ObjectTableModel.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

// A variant that does not convert to a string list gives an empty vector.
std::vector<std::string> textsOf(const QVariant& list) {
  std::vector<std::string> texts;
  for (const QString& text : list.toStringList()) texts.push_back(text.toStdString());
  return texts;
}

}  // namespace

StatesEditor::StatesEditor(const QModelIndex& unitCell, QWidget* parent)
    : QFrame(parent, Qt::Popup), cell_(unitCell), edit_(new QPlainTextEdit(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(8);

  auto* title = new QLabel(QString::fromStdString(l10n::Table::stateNames()), this);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  layout->addWidget(title);

  edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edit_->setFixedSize(260, 150);
  QColor border = headerBackgroundColor();
  border.setAlphaF(0.35f);
  edit_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; }")
                           .arg(styleSheetColour(border)));
  layout->addWidget(edit_);

  auto* hint = new QLabel(QString::fromStdString(l10n::Table::stateNamesHelp()), this);
  hint->setWordWrap(true);
  hint->setFixedWidth(260);
  hint->setFont(captionFont(hint->font()));
  keepCaptionColour(*hint);
  layout->addWidget(hint);

  // Connecting before setPlainText means the initial load itself emits textChanged, so the loaded
  // text is parsed and written back once on opening.
  connect(edit_, &QPlainTextEdit::textChanged, this, &StatesEditor::textChanged);
  edit_->setPlainText(
      ObjectCellRules::loadStateText(textsOf(cell_.data(Qt::EditRole)), textsOf(cell_.data(stateNamesRole))));
  // Typing right after the click that opened the editor goes on from the last state.
  edit_->moveCursor(QTextCursor::End);
  edit_->setFocus(Qt::PopupFocusReason);
}

void StatesEditor::textChanged() {
  // The persistent index turns invalid if the row is removed while the popup is open; further
  // typing then writes nothing.
  if (!cell_.isValid()) return;
  QStringList names;
  for (const auto& name : ObjectCellRules::parseStateLines(edit_->toPlainText())) {
    names << QString::fromStdString(name);
  }
  const_cast<QAbstractItemModel*>(cell_.model())->setData(cell_, names, Qt::EditRole);
}

}  // namespace korvane
