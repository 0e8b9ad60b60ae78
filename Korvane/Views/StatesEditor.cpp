/*
 * A popup with a plain text field in which each line names a state of the object with the given
 * id. Every edit parses the whole text and writes the resulting names to the model through
 * ObjectBinding. The text is filled once, from the stored names or the fallback, and after that
 * only the user changes it. Parsing stores between 2 and 64 names, or an empty list when fewer
 * than two lines have text.
 */
#include "Korvane/Views/StatesEditor.hpp"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/BrandColors.hpp"
#include "Korvane/Views/ObjectBinding.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

// The most names one object keeps; lines past this count are dropped.
constexpr std::size_t maxStates = 64;

// Tabs and Unicode space separators, such as the ordinary space and the no-break space, count as
// space here.
bool isSpace(QChar c) {
  return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Removes space one character at a time from each end and keeps inner space: "  Open  Valve\t"
// becomes "Open  Valve".
QString trimmedLine(QString line) {
  while (!line.isEmpty() && isSpace(line.front())) line.remove(0, 1);
  while (!line.isEmpty() && isSpace(line.back())) line.chop(1);
  return line;
}

}  // namespace

StatesEditor::StatesEditor(SimulatorModel& model, simulator::UUID id, std::vector<std::string> fallback,
                           QWidget* parent)
    : QFrame(parent, Qt::Popup), model_(model), id_(id), edit_(new QPlainTextEdit(this)) {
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
  edit_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { border: 1px solid rgba(%1, %2, %3, %4); border-radius: 6px; }")
          .arg(border.red())
          .arg(border.green())
          .arg(border.blue())
          .arg(border.alpha()));
  layout->addWidget(edit_);

  auto* hint = new QLabel(QString::fromStdString(l10n::Table::stateNamesHelp()), this);
  hint->setWordWrap(true);
  hint->setFixedWidth(260);
  QFont caption = hint->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  hint->setFont(caption);
  hint->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(hint);

  // This is connected before setPlainText, so loading the text emits textChanged and writes the
  // parsed names at once; when fewer than two names were stored, the fallback names get written
  // then.
  connect(edit_, &QPlainTextEdit::textChanged, this, &StatesEditor::textChanged);
  const auto stored = ObjectBinding::read(model_, id_).stateTexts;
  edit_->setPlainText(loadStateText(stored, fallback));
}

std::vector<std::string> StatesEditor::parseStateLines(const QString& text) {
  std::vector<std::string> names;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString name = trimmedLine(line);
    if (!name.isEmpty()) names.push_back(name.toStdString());
  }
  // A single name gives no names at all: "On\n\n" stores an empty list, while "On\nOff" stores
  // both names.
  if (names.size() < 2) return {};
  // For example, 70 non-empty lines keep the first 64.
  if (names.size() > maxStates) names.resize(maxStates);
  return names;
}

QString StatesEditor::loadStateText(const std::vector<std::string>& texts,
                                    const std::vector<std::string>& fallback) {
  // The same threshold as parseStateLines: zero or one stored name opens the fallback.
  const auto& names = texts.size() < 2 ? fallback : texts;
  QStringList lines;
  for (const auto& name : names) lines << QString::fromStdString(name);
  return lines.join(QLatin1Char('\n'));
}

void StatesEditor::textChanged() {
  auto names = parseStateLines(edit_->toPlainText());
  // The names are moved into the object; the lambda captures them by reference.
  ObjectBinding::write(model_, id_,
                       [&](simulator::SimulatedObject& object) { object.stateTexts = std::move(names); });
}

}  // namespace korvane
