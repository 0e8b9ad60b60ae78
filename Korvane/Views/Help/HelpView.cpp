#include "Korvane/Views/Help/HelpView.hpp"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SelectedItem.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

constexpr int kSidebarMinimumWidth = 190;
constexpr int kSidebarWidth = 210;
constexpr QSize kMinimumSize(720, 460);
constexpr int kIdRole = Qt::UserRole;
constexpr int kSymbolRole = Qt::UserRole + 1;
constexpr int kRowHeight = 26;
constexpr int kRowPadding = 3;  // above and below a title of two lines or more

// The selected topic's title and symbol read on the selection like a selected row of the object
// table: the accent's teal or a scheme's light selected text on a light blue selection would not.
// A title wider than the sidebar wraps between its words, and its row grows with its lines.
class TopicDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* list = qobject_cast<const QAbstractItemView*>(option.widget);
    if (list == nullptr) return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    row.rect = QRect(0, 0, list->viewport()->width(), kRowHeight);
    row.features |= QStyleOptionViewItem::WrapText;
    // The title's lines at the width the style leaves it beside the symbol, inside its margins.
    const QStyle* style = list->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &row, list).width() - 2 * margin;
    QTextDocument lines;
    lines.setDocumentMargin(0);
    lines.setDefaultFont(row.font);
    lines.setPlainText(row.text);
    lines.setTextWidth(std::max(1, width));
    const int height = qCeil(lines.size().height());
    return {row.rect.width(), std::max(kRowHeight, height + 2 * kRowPadding)};
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    showOnSelection(*option, index.data(kSymbolRole).toString());
  }
};

}  // namespace

HelpView::HelpView(std::vector<l10n::HelpTopic> topics, HelpPageSettings settings, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), state_(std::move(topics)), settings_(std::move(settings)) {
  setWindowTitle(QString::fromStdString(l10n::Help::windowTitle(settings_.language)));
  setMinimumSize(kMinimumSize);
  setChildrenCollapsible(false);

  auto* sidebar = new QWidget(this);
  sidebar_ = sidebar;
  sidebar->setObjectName(QStringLiteral("helpSidebar"));
  sidebar->setMinimumWidth(kSidebarMinimumWidth);
  auto* column = new QVBoxLayout(sidebar);
  column->setContentsMargins(8, 8, 0, 8);
  column->setSpacing(6);

  searchField_ = new QLineEdit(sidebar);
  searchField_->setPlaceholderText(QString::fromStdString(l10n::Help::searchPrompt(settings_.language)));
  searchField_->setClearButtonEnabled(true);
  keepPlaceholderColour(*searchField_);
  column->addWidget(searchField_);

  topicList_ = new QListWidget(sidebar);
  topicList_->setSelectionMode(QAbstractItemView::SingleSelection);
  topicList_->setFrameShape(QFrame::NoFrame);
  topicList_->setIconSize(QSize(16, 16));
  topicList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  topicList_->setWordWrap(true);  // a title wider than the sidebar takes more lines
  topicList_->setResizeMode(QListView::Adjust);
  topicList_->setItemDelegate(new TopicDelegate(topicList_));
  column->addWidget(topicList_, 1);

  // Drawn centred over the empty list; clicks go through to the list.
  noTopicsLabel_ = new QLabel(QString::fromStdString(l10n::Help::noTopics(settings_.language)), topicList_);
  noTopicsLabel_->setAlignment(Qt::AlignCenter);
  noTopicsLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  keepCaptionColour(*noTopicsLabel_, CaptionGround::base);
  auto* overlay = new QVBoxLayout(topicList_);
  overlay->addWidget(noTopicsLabel_);

  detail_ = new QWidget(this);
  auto* detailLayout = new QVBoxLayout(detail_);
  detailLayout->setContentsMargins(0, 0, 0, 0);

  addWidget(sidebar);
  addWidget(detail_);
  setStretchFactor(0, 0);
  setStretchFactor(1, 1);

  connect(this, &QSplitter::splitterMoved, this, [this] { dividerPlaced_ = true; });
  connect(searchField_, &QLineEdit::textChanged, this, &HelpView::searchChanged);
  connect(topicList_, &QListWidget::itemSelectionChanged, this, &HelpView::rowSelected);
  fillList();
  // Wide enough for the longest title of the language; the user may still drag it narrower. The
  // list's font is only final once the style and the desktop's theme have polished it, and the
  // desktop's font may change while the window is open: the width follows, and the scroll bar.
  fitSidebar();
  topicList_->installEventFilter(this);
  connect(topicList_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int minimum, int maximum) {
    if (listScrolls_ == (maximum > minimum)) return;
    listScrolls_ = maximum > minimum;
    fitSidebar();
  });
  showSelectedTopic();
  addCloseKeys();
}

void HelpView::addCloseKeys() {
  // The desktop's key for closing a window (Ctrl+W), and Escape as in the desktop's other help
  // windows. Escape first empties a search field that holds a query and has the focus, as a
  // search field does; the next Escape closes the window.
  auto* close = new QShortcut(QKeySequence::Close, this);
  connect(close, &QShortcut::activated, this, [this] { window()->close(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] {
    if (searchField_->hasFocus() && !searchField_->text().isEmpty()) {
      searchField_->clear();
      return;
    }
    window()->close();
  });
}

bool HelpView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == topicList_ && (event->type() == QEvent::Polish || event->type() == QEvent::FontChange ||
                                event->type() == QEvent::StyleChange)) {
    fitSidebar();
  }
  return QSplitter::eventFilter(watched, event);
}

int HelpView::rowWidth(const QString& title) const {
  // The row as the list's style lays it out to draw it: the symbol and the title, each with the
  // style's margins, in the font the list draws with now.
  QStyleOptionViewItem row;
  row.initFrom(topicList_);
  row.widget = topicList_;
  row.font = topicList_->font();
  row.fontMetrics = QFontMetrics(row.font);
  row.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
  row.decorationSize = topicList_->iconSize();
  row.decorationPosition = QStyleOptionViewItem::Left;
  row.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  row.text = title;
  return topicList_->style()->sizeFromContents(QStyle::CT_ItemViewItem, &row, QSize(), topicList_).width();
}

int HelpView::sidebarAround(int rows) const {
  // Around the rows: the list's frame, its scroll bar while it scrolls, the sidebar's margins.
  const QScrollBar* scrollBar = topicList_->verticalScrollBar();
  const int scrollBarWidth = scrollBar->maximum() > scrollBar->minimum() ? scrollBar->sizeHint().width() : 0;
  const QMargins margins = sidebar_->layout()->contentsMargins();
  return rows + 2 * topicList_->frameWidth() + scrollBarWidth + margins.left() + margins.right();
}

int HelpView::sidebarWidthForTitles() const {
  int widest = 0;
  for (const auto& topic : state_.topics())
    widest = std::max(widest, rowWidth(QString::fromStdString(topic.title)));
  return sidebarAround(widest);
}

int HelpView::sidebarLeastWidth() const {
  // The rows wrap between words: the widest word of a title stands whole.
  int widestWord = 0;
  for (const auto& topic : state_.topics()) {
    const QStringList words = QString::fromStdString(topic.title).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) widestWord = std::max(widestWord, rowWidth(word));
  }
  // The search field's prompt stands whole: the field draws it inside its frame, two pixels in
  // from either side, with room for the cursor.
  QStyleOptionFrame field;
  field.initFrom(searchField_);
  field.lineWidth = searchField_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &field, searchField_);
  const QMargins textMargins = searchField_->textMargins();
  const int prompt =
      qCeil(QFontMetricsF(searchField_->font()).horizontalAdvance(searchField_->placeholderText())) + 2 * 2 +
      2 + textMargins.left() + textMargins.right();
  const int fieldWidth =
      searchField_->style()
          ->sizeFromContents(QStyle::CT_LineEdit, &field, QSize(prompt, searchField_->fontMetrics().height()),
                             searchField_)
          .width();
  const QMargins margins = sidebar_->layout()->contentsMargins();
  return std::max(
      {kSidebarMinimumWidth, sidebarAround(widestWord), fieldWidth + margins.left() + margins.right()});
}

int HelpView::pageLeastWidth() const {
  return currentPage_ != nullptr ? currentPage_->minimumSizeHint().width() : 0;
}

void HelpView::keepLeastSizes() {
  if (searchField_ == nullptr || topicList_ == nullptr) return;  // still being built
  const int sidebar = sidebarLeastWidth();
  const int page = pageLeastWidth();
  if (sidebar_->minimumWidth() != sidebar) sidebar_->setMinimumWidth(sidebar);
  // A page that now needs more room than the divider leaves it (a larger font, another topic)
  // takes it from the sidebar, down to the sidebar's least.
  const QList<int> current = sizes();
  if (current.size() == 2 && current[1] < page && current[0] > sidebar) {
    const int total = current[0] + current[1];
    const int width = std::max(sidebar, total - page);
    setSizes({width, total - width});
  }
  // The window holds the sidebar and the page at their least; at the usual text sizes that is
  // its own least size, a large font may need more.
  const QSize least(std::max(kMinimumSize.width(), sidebar + handleWidth() + page), kMinimumSize.height());
  if (minimumSize() == least) return;
  setMinimumSize(least);
  updateGeometry();  // the window's layout takes the new least size
}

void HelpView::fitSidebar() {
  keepLeastSizes();
  const QList<int> current = sizes();
  if (current.size() < 2) return;
  const int total = std::max(current[0] + current[1], minimumWidth() - handleWidth());
  // Wide enough for the longest title as long as the page keeps the room it has beside a sidebar of
  // the usual width in the window's least size, and its own least width: in the least window the
  // titles wrap, in a wider one they stand on one line.
  const int least = sidebar_->minimumWidth();
  const int page = std::max(pageLeastWidth(), kMinimumSize.width() - kSidebarWidth - handleWidth());
  const int width =
      std::clamp(std::max(kSidebarWidth, sidebarWidthForTitles()), least, std::max(least, total - page));
  if (current[0] == width) return;
  setSizes({width, total - width});
}

void HelpView::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  // Until the user places the divider, the window's width sets it: the sidebar's titles wrap in a
  // narrow window and stand on one line in a wide one.
  if (!dividerPlaced_) fitSidebar();
}

bool HelpView::event(QEvent* event) {
  const bool handled = QSplitter::event(event);
  // A page's least width changes with its topic and its font.
  if (event->type() == QEvent::LayoutRequest) keepLeastSizes();
  return handled;
}

void HelpView::changeEvent(QEvent* event) {
  QSplitter::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) fillList();  // the symbols take the accent colour
}

void HelpView::searchChanged(const QString& text) {
  const auto before = state_.selection();
  state_.setSearchText(text);
  fillList();
  if (state_.selection() != before) showSelectedTopic();
}

void HelpView::rowSelected() {
  const auto selected = topicList_->selectedItems();
  if (selected.isEmpty()) return;  // a list emptied by the search keeps the page on show
  state_.setSelection(selected.front()->data(kIdRole).toString().toStdString());
  showSelectedTopic();
}

void HelpView::fillList() {
  const QSignalBlocker blocker(topicList_);
  topicList_->clear();
  const QColor tint = accentColor(palette());
  const auto listed = state_.filteredTopics();
  for (const auto* topic : listed) {
    auto* item = new QListWidgetItem(QString::fromStdString(topic->title), topicList_);
    item->setData(kIdRole, QString::fromStdString(topic->id));
    item->setToolTip(item->text());
    const QString symbol = QString::fromStdString(topic->symbol);
    item->setData(kSymbolRole, symbol);
    item->setIcon(QIcon(SymbolIcon::pixmap(symbol, QSize(16, 16), tint, devicePixelRatioF())));
    if (state_.selection() == topic->id) item->setSelected(true);
  }
  noTopicsLabel_->setVisible(listed.empty());
}

void HelpView::showSelectedTopic() {
  const l10n::HelpTopic* topic = state_.selectedTopic();
  if (currentPage_ && topic && currentPage_->topic() == *topic) return;
  delete currentPage_;
  currentPage_ = nullptr;
  if (!topic) return;
  currentPage_ = new HelpTopicView(*topic, settings_, detail_);
  detail_->layout()->addWidget(currentPage_);
  keepLeastSizes();
}

}  // namespace korvane
