#pragma once

#include <QLocale>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "Localization/HelpTopic.hpp"

namespace korvane {

// What the help window shows, without any widget: the topics, the selected topic's id and the
// search text. Neither the selection nor the search is stored anywhere.
class HelpViewState {
 public:
  // Selects the first topic (none when the list is empty) and starts with an empty search.
  explicit HelpViewState(std::vector<l10n::HelpTopic> topics, QLocale locale = QLocale());

  const std::vector<l10n::HelpTopic>& topics() const { return topics_; }
  const std::optional<std::string>& selection() const { return selection_; }
  const QString& searchText() const { return searchText_; }

  // The user picked a row of the list (or none).
  void setSelection(std::optional<std::string> id);

  // A change of the search text keeps the selection among the results: when the selected topic
  // is filtered out (or none is selected) the first listed topic is selected; when nothing
  // matches, the selection stays, so the page keeps showing the topic the user was reading.
  void setSearchText(const QString& text);

  // The topics whose search text contains the query (trimmed of spaces and tabs), without regard
  // to case and with canonically equivalent characters matching; all topics for an empty query.
  std::vector<const l10n::HelpTopic*> filteredTopics() const;

  // The selected topic from the full list, so a topic hidden by a search without hits stays shown.
  const l10n::HelpTopic* selectedTopic() const;

 private:
  std::vector<l10n::HelpTopic> topics_;
  QLocale locale_;
  std::optional<std::string> selection_;
  QString searchText_;
};

// The query as the filter uses it: spaces and tabs removed from both ends, line breaks kept.
QString trimmedHelpQuery(const QString& text);

// Whether `haystack` contains `needle` ignoring case in `locale`, with canonically equivalent
// forms (a composed "é" and "e" with a combining accent) matching.
bool containsIgnoringCase(const QString& haystack, const QString& needle, const QLocale& locale);

}  // namespace korvane
