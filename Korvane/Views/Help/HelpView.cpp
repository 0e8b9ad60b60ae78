#include "Korvane/Views/Help/HelpView.hpp"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

constexpr int kSidebarMinimumWidth = 190;
constexpr int kSidebarWidth = 210;
constexpr QSize kMinimumSize(720, 460);
constexpr int kIdRole = Qt::UserRole;
constexpr int kRowHeight = 26;

}  // namespace

HelpView::HelpView(std::vector<l10n::HelpTopic> topics, HelpPageSettings settings, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), state_(std::move(topics)), settings_(std::move(settings)) {
  setWindowTitle(QString::fromStdString(l10n::Help::windowTitle(settings_.language)));
  setMinimumSize(kMinimumSize);
  setChildrenCollapsible(false);

  auto* sidebar = new QWidget(this);
  sidebar->setObjectName(QStringLiteral("helpSidebar"));
  sidebar->setMinimumWidth(kSidebarMinimumWidth);
  auto* column = new QVBoxLayout(sidebar);
  column->setContentsMargins(8, 8, 0, 8);
  column->setSpacing(6);

  searchField_ = new QLineEdit(sidebar);
  searchField_->setPlaceholderText(QString::fromStdString(l10n::Help::searchPrompt(settings_.language)));
  searchField_->setClearButtonEnabled(true);
  column->addWidget(searchField_);

  topicList_ = new QListWidget(sidebar);
  topicList_->setSelectionMode(QAbstractItemView::SingleSelection);
  topicList_->setFrameShape(QFrame::NoFrame);
  topicList_->setIconSize(QSize(16, 16));
  topicList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // long titles are cut with an ellipsis
  topicList_->setTextElideMode(Qt::ElideRight);
  column->addWidget(topicList_, 1);

  // Drawn centred over the empty list; clicks go through to the list.
  noTopicsLabel_ = new QLabel(QString::fromStdString(l10n::Help::noTopics(settings_.language)), topicList_);
  noTopicsLabel_->setAlignment(Qt::AlignCenter);
  noTopicsLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  noTopicsLabel_->setForegroundRole(QPalette::PlaceholderText);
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
  // Wide enough for the longest title of the language (a row is its symbol and its title, each
  // with the style's margin on both sides); the user may still drag it narrower.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, topicList_) + 1;
  int widestRow = 0;
  for (int row = 0; row < topicList_->count(); ++row) {
    const int title = topicList_->fontMetrics().horizontalAdvance(topicList_->item(row)->text());
    widestRow = std::max(widestRow, topicList_->iconSize().width() + title + 4 * margin);
  }
  const int sidebarWidth = std::max(kSidebarWidth, widestRow + column->contentsMargins().left());
  setSizes({sidebarWidth, kMinimumSize.width() - sidebarWidth});
  showSelectedTopic();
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
    item->setIcon(QIcon(
        SymbolIcon::pixmap(QString::fromStdString(topic->symbol), QSize(16, 16), tint, devicePixelRatioF())));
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
