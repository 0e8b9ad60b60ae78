#include "Korvane/Views/Help/HelpView.hpp"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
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

// The selected topic's title and symbol read on the selection like a selected row of the object
// table: the accent's teal or a scheme's light selected text on a light blue selection would not.
class TopicDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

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
  topicList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // long titles are cut with an ellipsis
  topicList_->setTextElideMode(Qt::ElideRight);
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
}

bool HelpView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == topicList_ && (event->type() == QEvent::Polish || event->type() == QEvent::FontChange ||
                                event->type() == QEvent::StyleChange)) {
    fitSidebar();
  }
  return QSplitter::eventFilter(watched, event);
}

int HelpView::sidebarWidthForTitles() const {
  // Each row as the list's style lays it out to draw it: the symbol and the whole title, each with
  // the style's margins, in the font the list draws with now.
  QStyleOptionViewItem row;
  row.initFrom(topicList_);
  row.widget = topicList_;
  row.font = topicList_->font();
  row.fontMetrics = QFontMetrics(row.font);
  row.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
  row.decorationSize = topicList_->iconSize();
  row.decorationPosition = QStyleOptionViewItem::Left;
  row.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  int widest = 0;
  for (const auto& topic : state_.topics()) {
    row.text = QString::fromStdString(topic.title);
    widest = std::max(
        widest,
        topicList_->style()->sizeFromContents(QStyle::CT_ItemViewItem, &row, QSize(), topicList_).width());
  }
  // Around the rows: the list's frame, its scroll bar while it scrolls, the sidebar's margins.
  const QScrollBar* scrollBar = topicList_->verticalScrollBar();
  const int scrollBarWidth = scrollBar->maximum() > scrollBar->minimum() ? scrollBar->sizeHint().width() : 0;
  const QMargins margins = sidebar_->layout()->contentsMargins();
  return widest + 2 * topicList_->frameWidth() + scrollBarWidth + margins.left() + margins.right();
}

void HelpView::fitSidebar() {
  const QList<int> current = sizes();
  if (current.size() < 2) return;
  const int width = std::max(kSidebarWidth, sidebarWidthForTitles());
  if (current[0] == width) return;
  const int total = std::max(current[0] + current[1], kMinimumSize.width());
  setSizes({width, total - width});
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
    item->setToolTip(item->text());  // the whole title where a narrow sidebar cuts it
    item->setSizeHint(QSize(0, kRowHeight));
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
}

}  // namespace korvane
