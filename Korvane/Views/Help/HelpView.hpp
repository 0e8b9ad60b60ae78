#pragma once

#include <QSplitter>
#include <vector>

#include "Korvane/Views/Help/HelpTopicView.hpp"
#include "Korvane/Views/Help/HelpViewState.hpp"
#include "Localization/HelpTopic.hpp"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace korvane {

// The help window's content: a sidebar with the search field and the list of topics, and the
// page of the selected topic beside it.
class HelpView : public QSplitter {
  Q_OBJECT

 public:
  explicit HelpView(std::vector<l10n::HelpTopic> topics, HelpPageSettings settings = {},
                    QWidget* parent = nullptr);

  const HelpViewState& state() const { return state_; }

  // The parts a test or the window reaches for.
  QLineEdit* searchField() const { return searchField_; }
  QListWidget* topicList() const { return topicList_; }
  QLabel* noTopicsLabel() const { return noTopicsLabel_; }
  // The page on show, or none when no topic is selected.
  HelpTopicView* currentPage() const { return currentPage_; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Ctrl+W and Escape close the window the view is in.
  void addCloseKeys();
  void searchChanged(const QString& text);
  void rowSelected();
  void fillList();
  void showSelectedTopic();
  // The width of a row of the list that shows `title` on one line.
  int rowWidth(const QString& title) const;
  // The sidebar's width around rows of that width.
  int sidebarAround(int rows) const;
  // The sidebar's width at which every title of the list shows whole on one line.
  int sidebarWidthForTitles() const;
  // The narrowest the sidebar gets: the search field's prompt and every word of a title stand whole.
  int sidebarLeastWidth() const;
  // The narrowest the page gets without cutting its content; none while no page is on show.
  int pageLeastWidth() const;
  // Holds the sidebar and the page at least at those widths, and the window wide enough for both.
  void keepLeastSizes();
  // Gives the sidebar the width of its titles, or the usual width where that is more, as long as
  // the page keeps its least width beside it; the page takes the rest.
  void fitSidebar();

  HelpViewState state_;
  HelpPageSettings settings_;
  QWidget* sidebar_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  QListWidget* topicList_ = nullptr;
  QLabel* noTopicsLabel_ = nullptr;
  QWidget* detail_ = nullptr;
  HelpTopicView* currentPage_ = nullptr;
  bool listScrolls_ = false;
  bool dividerPlaced_ = false;  // the user has dragged the divider
};

}  // namespace korvane
