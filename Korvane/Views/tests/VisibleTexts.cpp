#include "Korvane/Views/tests/VisibleTexts.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QToolButton>
#include <QtMath>
#include <algorithm>

#include "Korvane/Views/Controls/HeadElidedLabel.hpp"
#include "Korvane/Views/Notices/NoticeBanner.hpp"

namespace korvane::testing {

namespace {

const QChar ellipsis(0x2026);

// A button's or a label's text as the user reads it: "&Save" reads "Save", "A && B" reads "A & B".
QString withoutMnemonic(const QString& text) {
  QString read;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    read += text[i];
  }
  return read;
}

// A text document laid out as a label lays out its text: no margin of its own, the label's font.
void fillDocument(QTextDocument& document, const VisibleText& text, bool richText, const QString& source) {
  document.setDocumentMargin(0);
  document.setDefaultFont(text.font);
  if (richText) {
    document.setHtml(source);
  } else {
    document.setPlainText(source);
  }
}

QString pathOf(const QWidget& widget, const QWidget& root) {
  QStringList parts;
  for (const QWidget* at = &widget; at != nullptr; at = at->parentWidget()) {
    parts.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                             : at->objectName());
    if (at == &root) break;
  }
  return parts.join(QLatin1Char('/'));
}

class Walk {
 public:
  explicit Walk(QWidget& root) : root_(root) {}

  std::vector<VisibleText> run() {
    visit(root_, root_.rect());
    return std::move(texts_);
  }

 private:
  // `clip`: the part of the root that the widget's ancestors leave it, in the root's coordinates.
  // A widget squeezed to nothing where it should stand is not hidden: its texts, and those of
  // the widgets inside it, are cut whole.
  void visit(QWidget& widget, const QRect& clip, bool squeezed = false) {
    if (!widget.isVisible()) return;
    const QRect area(widget.mapTo(&root_, QPoint(0, 0)), widget.size());
    QRect shown = area & clip;
    if (shown.isEmpty()) {
      if (!squeezed && (!area.isEmpty() || !clip.contains(area.topLeft()))) return;
      squeezed = true;
      shown = QRect(area.topLeft(), QSize(0, 0));
    }
    visible_ = shown;
    collect(widget);
    for (QObject* child : widget.children()) {
      if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget && !childWidget->isWindow()) {
        visit(*childWidget, shown, squeezed);
      }
    }
  }

  VisibleText start(QWidget& widget, const QString& text) const {
    VisibleText entry;
    entry.text = text;
    entry.shown = text;
    entry.font = widget.font();
    entry.widget = &widget;
    entry.rect = widget.rect();
    entry.visible = visible_.translated(-widget.mapTo(&root_, QPoint(0, 0)));
    entry.where = pathOf(widget, root_);
    return entry;
  }

  void add(VisibleText entry) {
    if (entry.text.trimmed().isEmpty()) return;
    texts_.push_back(std::move(entry));
  }

  void collect(QWidget& widget) {
    if (auto* label = qobject_cast<QLabel*>(&widget)) return addLabel(*label);
    if (auto* menu = qobject_cast<QMenu*>(&widget)) return addMenuItems(*menu);
    if (auto* banner = qobject_cast<NoticeBanner*>(&widget)) return addNotice(*banner);
    if (auto* label = qobject_cast<HeadElidedLabel*>(&widget)) {
      VisibleText entry = start(widget, label->text());
      entry.shown = label->shownText();
      entry.rect = label->contentsRect();
      entry.layout = TextLayout::elided;
      return add(std::move(entry));
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) return addButton(*button);
    if (auto* edit = qobject_cast<QLineEdit*>(&widget)) return addLineEdit(*edit);
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) return addComboBox(*combo);
    if (auto* tabs = qobject_cast<QTabBar*>(&widget)) return addTabs(*tabs);
    if (auto* header = qobject_cast<QHeaderView*>(&widget)) return addHeader(*header);
    if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) return addCells(*view);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(&widget)) return addDocument(*edit, edit->toPlainText());
    if (auto* edit = qobject_cast<QTextEdit*>(&widget)) return addDocument(*edit, edit->toPlainText());
  }

  void addLabel(QLabel& label) {
    if (label.text().isEmpty()) return;
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    QString text = label.text();
    if (rich) {
      QTextDocument document;
      document.setHtml(text);
      text = document.toPlainText();
    } else if (label.textFormat() != Qt::MarkdownText) {
      text = label.buddy() != nullptr ? withoutMnemonic(text) : text;
    }
    VisibleText entry = start(label, text);
    entry.rect =
        label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    entry.layout = label.wordWrap() ? TextLayout::wordWrapped : TextLayout::oneLine;
    entry.richSource = rich ? label.text() : QString();
    // A label lays its text out in a document where it is rich or can be selected, else as the
    // painter draws it.
    const bool selectable =
        (label.textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) != 0;
    const bool document = rich || label.textFormat() == Qt::MarkdownText || selectable;
    entry.breaking = document ? LineBreaking::document : LineBreaking::fontMetrics;
    // A label that cuts its own text ends it in "…" and tells the whole text in its tooltip.
    const QString tip = label.toolTip();
    if (!rich && text.endsWith(ellipsis) && tip.size() > text.size() &&
        tip.startsWith(text.chopped(1).trimmed())) {
      entry.text = tip;
      entry.layout = TextLayout::elided;
    }
    add(std::move(entry));
  }

  // A button draws its label in what its size hint asks beyond the label, taken from its width.
  void addButton(QAbstractButton& button) {
    const QString text = withoutMnemonic(button.text());
    if (text.isEmpty()) return;
    if (auto* tool = qobject_cast<QToolButton*>(&button);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) {
      return;
    }
    VisibleText entry = start(button, text);
    const int textWidth = entry.oneLineWidth();
    entry.room = button.width() - (button.sizeHint().width() - textWidth);
    if (auto* push = qobject_cast<QPushButton*>(&button)) {
      QStyleOptionButton option;
      option.initFrom(push);
      option.text = push->text();
      option.icon = push->icon();
      option.iconSize = push->iconSize();
      entry.rect = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
    } else if (qobject_cast<QCheckBox*>(&button) || qobject_cast<QRadioButton*>(&button)) {
      QStyleOptionButton option;
      option.initFrom(&button);
      option.text = button.text();
      const auto element =
          qobject_cast<QCheckBox*>(&button) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
      entry.rect = button.style()->subElementRect(element, &option, &button);
    } else {
      const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
      entry.rect = button.rect().adjusted(frame, frame, -frame, -frame);
    }
    add(std::move(entry));
  }

  // A line edit draws its text (or, while empty, its placeholder cut with "…") between two pixels
  // of margin inside its contents, beside the buttons it holds, with a pixel kept for the cursor.
  void addLineEdit(QLineEdit& edit) {
    const bool placeholder = edit.text().isEmpty();
    VisibleText entry = start(edit, placeholder ? edit.placeholderText() : edit.displayText());
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    QRect room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    room = room.marginsRemoved(edit.textMargins());
    for (QObject* child : edit.children()) {
      auto* side = qobject_cast<QWidget*>(child);
      if (side == nullptr || !side->isVisible() || !side->geometry().intersects(room)) continue;
      if (side->geometry().center().x() < room.center().x()) {
        room.setLeft(side->geometry().right() + 1);
      } else {
        room.setRight(side->geometry().left() - 1);
      }
    }
    entry.rect = room.adjusted(2, 0, -2, 0);
    entry.room = entry.rect.width() - 1;
    if (placeholder) {
      entry.shown = QFontMetrics(entry.font).elidedText(entry.text, Qt::ElideRight, entry.rect.width());
    }
    add(std::move(entry));
  }

  void addComboBox(QComboBox& combo) {
    if (combo.isEditable()) return;  // its line edit draws the text
    VisibleText entry = start(combo, combo.currentText());
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.currentText = combo.currentText();
    option.editable = false;
    entry.rect =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    add(std::move(entry));
  }

  void addTabs(QTabBar& tabs) {
    for (int tab = 0; tab < tabs.count(); ++tab) {
      if (!tabs.isTabVisible(tab)) continue;
      VisibleText entry = start(tabs, withoutMnemonic(tabs.tabText(tab)));
      entry.rect = tabs.tabRect(tab);
      entry.room = entry.rect.width() - tabs.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &tabs);
      entry.layout = tabs.elideMode() == Qt::ElideNone ? TextLayout::oneLine : TextLayout::elided;
      entry.where += QStringLiteral("[%1]").arg(tab);
      add(std::move(entry));
    }
  }

  // Each section's title in the room the style leaves it, cut with "…" as the header cuts it.
  void addHeader(QHeaderView& header) {
    if (header.model() == nullptr) return;
    const int count = header.count();
    for (int visual = 0; visual < count; ++visual) {
      const int section = header.logicalIndex(visual);
      if (header.isSectionHidden(section) || header.sectionSize(section) == 0) continue;
      const QString title = header.model()->headerData(section, header.orientation()).toString();
      VisibleText entry = start(*header.viewport(), title);
      const QVariant font = header.model()->headerData(section, header.orientation(), Qt::FontRole);
      if (font.canConvert<QFont>()) entry.font = font.value<QFont>();
      QStyleOptionHeader option;
      option.initFrom(&header);
      option.section = section;
      option.orientation = header.orientation();
      option.text = title;
      option.fontMetrics = QFontMetrics(entry.font);
      const int position = header.sectionViewportPosition(section);
      option.rect = header.orientation() == Qt::Horizontal
                        ? QRect(position, 0, header.sectionSize(section), header.viewport()->height())
                        : QRect(0, position, header.viewport()->width(), header.sectionSize(section));
      if (!option.rect.intersects(header.viewport()->rect())) continue;
      if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section) {
        option.sortIndicator = header.sortIndicatorOrder() == Qt::AscendingOrder
                                   ? QStyleOptionHeader::SortDown
                                   : QStyleOptionHeader::SortUp;
      }
      entry.rect = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
      entry.layout = header.textElideMode() == Qt::ElideNone ? TextLayout::oneLine : TextLayout::elided;
      if (entry.layout == TextLayout::elided) {
        entry.shown = option.fontMetrics.elidedText(title, header.textElideMode(), entry.rect.width());
      }
      entry.where = pathOf(header, root_) + QStringLiteral("[%1]").arg(section);
      add(std::move(entry));
    }
  }

  // The visible cells of a flat view, each in the room the style gives its text inside the cell,
  // cut as the view's elide mode cuts it. A cell that holds a widget is that widget's to draw.
  void addCells(QAbstractItemView& view) {
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) return;
    const auto* table = qobject_cast<QTableView*>(&view);
    QStyle* style = view.style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const auto* list = qobject_cast<QListView*>(&view);
    const bool wordWrap = (table != nullptr && table->wordWrap()) || (list != nullptr && list->wordWrap());
    for (int row = 0; row < model->rowCount(view.rootIndex()); ++row) {
      if (table != nullptr && table->isRowHidden(row)) continue;
      for (int column = 0; column < model->columnCount(view.rootIndex()); ++column) {
        if (table != nullptr && table->isColumnHidden(column)) continue;
        const QModelIndex index = model->index(row, column, view.rootIndex());
        const QRect cell = view.visualRect(index);
        if (!cell.intersects(view.viewport()->rect()) || view.indexWidget(index) != nullptr) continue;
        VisibleText entry = start(*view.viewport(), index.data(Qt::DisplayRole).toString());
        if (const QVariant font = index.data(Qt::FontRole); font.canConvert<QFont>()) {
          entry.font = font.value<QFont>().resolve(view.font());
        }
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = cell;
        option.font = entry.font;
        option.fontMetrics = QFontMetrics(entry.font);
        // The style's text rect is the text's own box within the cell: asked for a line wider than
        // any cell, it is the room the cell gives.
        option.text = QString(1000, QLatin1Char('W'));
        option.features = QStyleOptionViewItem::HasDisplay;
        if (!index.data(Qt::DecorationRole).isNull()) {
          option.features |= QStyleOptionViewItem::HasDecoration;
          option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(16, 16);
        }
        // Across, the room the style leaves the text; down, the whole cell.
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
        entry.rect = QRect(text.left() + margin, cell.top(), text.width() - 2 * margin, cell.height());
        if (wordWrap) {
          entry.layout = TextLayout::wordWrapped;
        } else if (view.textElideMode() != Qt::ElideNone) {
          entry.layout = TextLayout::elided;
          entry.shown = option.fontMetrics.elidedText(entry.text, view.textElideMode(), entry.rect.width());
        }
        entry.where = pathOf(view, root_) + QStringLiteral("[%1,%2]").arg(row).arg(column);
        add(std::move(entry));
      }
    }
  }

  // An open menu draws each item's text, beside its check or icon and before its shortcut, in the
  // room the menu makes for the widest: what the menu asks beyond that text comes off its width.
  void addMenuItems(QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    int widest = 0;
    for (const QAction* action : actions) {
      if (!action->isVisible() || action->isSeparator()) continue;
      widest = std::max(widest, start(menu, withoutMnemonic(action->text())).oneLineWidth());
    }
    const int around = menu.sizeHint().width() - widest;
    for (int item = 0; item < actions.size(); ++item) {
      const QAction* action = actions[item];
      if (!action->isVisible() || action->isSeparator()) continue;
      VisibleText entry = start(menu, withoutMnemonic(action->text()));
      entry.font = action->font().resolve(menu.font());
      entry.rect = menu.actionGeometry(actions[item]);
      entry.room = menu.width() - around;
      entry.where += QStringLiteral("[%1]").arg(item);
      add(std::move(entry));
    }
  }

  // A notice paints its message itself, wrapped in the room beside its symbol.
  void addNotice(NoticeBanner& banner) {
    VisibleText entry = start(banner, banner.text());
    entry.rect = banner.messageRect();
    entry.layout = TextLayout::wordWrapped;
    add(std::move(entry));
  }

  void addDocument(QAbstractScrollArea& edit, const QString& text) {
    VisibleText entry = start(*edit.viewport(), text);
    entry.rect = edit.viewport()->rect();
    entry.layout = TextLayout::scrolling;
    entry.where = pathOf(edit, root_);
    add(std::move(entry));
  }

  QWidget& root_;
  QRect visible_;  // the part of the widget being collected that its ancestors leave on show, in the root's
  std::vector<VisibleText> texts_;
};

}  // namespace

int VisibleText::oneLineWidth() const {
  if (!richSource.isEmpty()) {
    QTextDocument document;
    fillDocument(document, *this, true, richSource);
    return qCeil(document.idealWidth());
  }
  const QFontMetricsF metrics(font);
  qreal widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return qCeil(widest);
}

int VisibleText::roomOnOneLine() const {
  const int given = room >= 0 ? room : rect.width();
  // What the ancestors hide at the right is cut too (a page wider than its scroll area's view).
  if (visible.isNull()) return 0;
  return std::min(given, visible.right() - rect.left() + 1);
}

bool VisibleText::fitsWhole() const {
  switch (layout) {
    case TextLayout::scrolling:
      return true;
    case TextLayout::oneLine:
    case TextLayout::elided:
      return oneLineWidth() <= roomOnOneLine();
    case TextLayout::wordWrapped: {
      const int width = std::min(rect.width(), roomOnOneLine());
      if (breaking == LineBreaking::fontMetrics) {
        // As the label measures its height for its width and then draws: a word wider than the
        // width stands out of it, the lines below the rect are cut off.
        const QRect bounds =
            QFontMetrics(font).boundingRect(QRect(0, 0, rect.width(), QWIDGETSIZE_MAX),
                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        return bounds.width() <= width && bounds.height() <= rect.height();
      }
      QTextDocument document;
      fillDocument(document, *this, !richSource.isEmpty(), richSource.isEmpty() ? text : richSource);
      QTextOption option = document.defaultTextOption();
      option.setWrapMode(QTextOption::WordWrap);
      document.setDefaultTextOption(option);
      document.setTextWidth(rect.width());
      // A word wider than the width stands out of it; the lines below the rect are cut off.
      return qCeil(document.idealWidth()) <= width && qFloor(document.size().height()) <= rect.height();
    }
  }
  return true;
}

std::ostream& operator<<(std::ostream& out, const VisibleText& text) {
  out << '"' << text.text.toStdString() << '"';
  if (text.shown != text.text) out << " shown as \"" << text.shown.toStdString() << '"';
  out << " in " << text.where.toStdString() << " (" << QFontInfo(text.font).family().toStdString() << ' '
      << text.font.pointSizeF() << " pt, needs " << text.oneLineWidth() << " px on one line, room "
      << text.roomOnOneLine() << " x " << text.rect.height() << ')';
  return out;
}

std::vector<VisibleText> visibleTexts(QWidget& root) {
  return Walk(root).run();
}

namespace {

// The states `widget` can show as a control, or none where the user cannot handle it.
std::vector<ControlState> statesOf(const QWidget& widget) {
  const bool control =
      qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
      qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
      qobject_cast<const QAbstractItemView*>(&widget) || qobject_cast<const QTabBar*>(&widget);
  if (!control || !widget.isEnabled()) return {};
  std::vector<ControlState> states{ControlState::hovered};
  if (widget.focusPolicy() & Qt::TabFocus) states.push_back(ControlState::focused);
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    states.push_back(ControlState::pressed);
    if (button->isCheckable()) states.push_back(ControlState::switched);
  }
  return states;
}

void collectControls(QWidget& widget, std::vector<ControlStates>& controls) {
  if (!widget.isVisible()) return;
  if (std::vector<ControlState> states = statesOf(widget); !states.empty()) {
    controls.push_back({&widget, std::move(states)});
  }
  for (QObject* child : widget.children()) {
    if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget && !childWidget->isWindow()) {
      collectControls(*childWidget, controls);
    }
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, ControlState state) {
  switch (state) {
    case ControlState::hovered:
      return out << "hovered";
    case ControlState::focused:
      return out << "focused";
    case ControlState::pressed:
      return out << "pressed";
    case ControlState::switched:
      return out << "switched";
  }
  return out;
}

std::vector<ControlStates> controlsWithStates(QWidget& root) {
  std::vector<ControlStates> controls;
  collectControls(root, controls);
  return controls;
}

ShownInState::ShownInState(QWidget& control, ControlState state)
    : control_(&control), focusBefore_(QApplication::focusWidget()), state_(state) {
  auto* button = qobject_cast<QAbstractButton*>(&control);
  switch (state) {
    case ControlState::hovered:
      control.setAttribute(Qt::WA_UnderMouse, true);
      shown_ = true;
      break;
    case ControlState::focused:
      control.setFocus(Qt::TabFocusReason);
      // Tab selects a field's text; a selection's colours are the desktop's, a state of the text
      // rather than of the field.
      if (auto* edit = qobject_cast<QLineEdit*>(&control)) edit->deselect();
      shown_ = control.hasFocus();
      break;
    case ControlState::pressed:
      if (button != nullptr) button->setDown(true);
      shown_ = button != nullptr && button->isDown();
      break;
    case ControlState::switched:
      if (button != nullptr) {
        const bool before = button->isChecked();
        button->click();
        shown_ = button->isChecked() != before;
      }
      break;
  }
  control.update();
  QApplication::processEvents();
}

ShownInState::~ShownInState() {
  if (control_.isNull()) return;
  auto* button = qobject_cast<QAbstractButton*>(control_.data());
  switch (state_) {
    case ControlState::hovered:
      control_->setAttribute(Qt::WA_UnderMouse, false);
      break;
    case ControlState::focused:
      if (!focusBefore_.isNull()) {
        focusBefore_->setFocus(Qt::OtherFocusReason);
      } else {
        control_->clearFocus();
      }
      break;
    case ControlState::pressed:
      if (button != nullptr) button->setDown(false);
      break;
    case ControlState::switched:
      if (button != nullptr && shown_) button->click();
      break;
  }
  if (!control_.isNull()) control_->update();
  QApplication::processEvents();
}

}  // namespace korvane::testing
