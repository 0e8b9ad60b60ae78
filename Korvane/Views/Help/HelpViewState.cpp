/*
 * Keeps the help window's state apart from any widget: the topic list, the selected id and the
 * search text. filteredTopics trims the search text and matches it against each topic's search
 * text after composing and case-folding both sides. setSearchText reruns that filter and moves the
 * selection onto the first result when the selected topic drops out. selectedTopic looks the id up
 * in the full list, so it can return a topic that the filter hides.
 */
#include "Korvane/Views/Help/HelpViewState.hpp"

#include <algorithm>

namespace korvane {

namespace {

QString comparable(const QString& text, const QLocale& locale) {
  // The locale's lower case first (a Turkish dotted capital I), then Unicode case folding, both on
  // the composed form, so that each character compares as one.
  return locale.toLower(text.normalized(QString::NormalizationForm_C)).toCaseFolded();
}

}  // namespace

QString trimmedHelpQuery(const QString& text) {
  const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

bool containsIgnoringCase(const QString& haystack, const QString& needle, const QLocale& locale) {
  // Both sides go through the same conversion, so forms line up: "É" and "e" followed by a
  // combining acute both become "é" before contains compares them.
  return comparable(haystack, locale).contains(comparable(needle, locale));
}

HelpViewState::HelpViewState(std::vector<l10n::HelpTopic> topics, QLocale locale)
    : topics_(std::move(topics)), locale_(std::move(locale)) {
  // An empty list leaves selection_ unset, so selectedTopic returns nullptr until a selection is
  // set.
  if (!topics_.empty()) selection_ = topics_.front().id;
}

void HelpViewState::setSelection(std::optional<std::string> id) {
  selection_ = std::move(id);
}

void HelpViewState::setSearchText(const QString& text) {
  searchText_ = text;
  const auto listed = filteredTopics();
  if (listed.empty()) return;
  const bool selectionListed =
      std::any_of(listed.begin(), listed.end(),
                  [this](const l10n::HelpTopic* topic) { return selection_ && topic->id == *selection_; });
  // This also covers an unset selection: the lambda then returns false for every topic, so the
  // first result is picked.
  if (!selectionListed) selection_ = listed.front()->id;
}

std::vector<const l10n::HelpTopic*> HelpViewState::filteredTopics() const {
  const QString query = trimmedHelpQuery(searchText_);
  std::vector<const l10n::HelpTopic*> listed;
  for (const auto& topic : topics_) {
    if (query.isEmpty() || containsIgnoringCase(QString::fromStdString(topic.searchText()), query, locale_))
      listed.push_back(&topic);
  }
  return listed;
}

const l10n::HelpTopic* HelpViewState::selectedTopic() const {
  if (!selection_) return nullptr;
  const auto found = std::find_if(topics_.begin(), topics_.end(),
                                  [this](const l10n::HelpTopic& topic) { return topic.id == *selection_; });
  // The topic is found by id on each call. The pointer points into topics_, which nothing here
  // changes after construction.
  return found == topics_.end() ? nullptr : &*found;
}

}  // namespace korvane
