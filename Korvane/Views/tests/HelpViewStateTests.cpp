/*
 * Tests HelpViewState, which holds a topic list, a search text and a selected topic id, and
 * derives the listed topics from the search. Each test builds a fresh state from three small
 * fixture topics or from the real English topics, sets a selection and then a search text, and
 * reads back filteredTopics(), selection() and selectedTopic(). The tables below pin which texts
 * the search looks at (titles, table cells, captions, Markdown as written), how the query is
 * trimmed and folded, and how the selection is kept or moved when the listed topics change.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Korvane/Views/Help/HelpViewState.hpp"

namespace {

using korvane::HelpViewState;
using l10n::HelpBlock;
using l10n::HelpTopic;

// Three small topics; ids and the image name hold words that no text holds.
std::vector<HelpTopic> fixtureTopics() {
  // Each topic is id, title, image name and blocks; "overview" and "first-topic" appear only as an
  // image name and an id, so the cases that search for them prove those fields are not searched.
  return {
      {"first-topic",
       "Getting started",
       "play.circle",
       {HelpBlock::paragraph("Click **Start**."),
        HelpBlock::screenshot("overview", "The example running: a client commands the fan")}},
      {"second-topic", "Objects", "tablecells", {HelpBlock::table({{"AI · BI", "Inputs: measured values"}})}},
      {"third-topic",
       "Network",
       "network",
       {HelpBlock::tip("Ask `127.0.0.1:47809`."), HelpBlock::bullets({"Caf\u00e9 au lait", "port BAC1"})}},
  };
}

// The ids of the listed topics in their listed order, so a case also checks that filtering keeps
// the topics' order.
std::vector<std::string> listedIds(const HelpViewState& state) {
  std::vector<std::string> ids;
  for (const auto* topic : state.filteredTopics()) ids.push_back(topic->id);
  return ids;
}

// The title names the case in the failure trace, as the cases share one test.
struct FilterCase {
  const char* title;
  QString query;
  std::vector<std::string> expected;
};

const std::vector<std::string> kAll = {"first-topic", "second-topic", "third-topic"};

// Only spaces and tabs around the query are trimmed; "cafe au" finds nothing because the fixture
// holds "Café au lait"; "t" is in every title, so the last case checks that all three come back in
// order.
const std::vector<FilterCase> kFilterCases = {
    {"empty query lists all", QString(), kAll},
    {"a tab alone lists all", QStringLiteral("\t"), kAll},
    {"spaces alone list all", QStringLiteral("   "), kAll},
    {"spaces around the query are ignored", QStringLiteral("  objects  "), {"second-topic"}},
    {"tabs around the query are ignored", QStringLiteral("\tobjects\t"), {"second-topic"}},
    {"a line break is not trimmed", QStringLiteral("objects\n"), {}},
    {"case does not matter", QStringLiteral("OBJECTS"), {"second-topic"}},
    {"table keys match", QStringLiteral("ai · bi"), {"second-topic"}},
    {"table values match", QStringLiteral("measured"), {"second-topic"}},
    {"captions match", QStringLiteral("commands the fan"), {"first-topic"}},
    {"image names do not match", QStringLiteral("overview"), {}},
    {"ids do not match", QStringLiteral("first-topic"), {}},
    {"Markdown markers are part of the text", QStringLiteral("**start**"), {"first-topic"}},
    {"code spans match with their address", QStringLiteral("127.0.0.1:47809"), {"third-topic"}},
    {"a decomposed accent matches the composed one", QStringLiteral("cafe\u0301"), {"third-topic"}},
    {"an accented capital matches", QStringLiteral("CAF\u00c9"), {"third-topic"}},
    {"an accent is not ignored", QStringLiteral("cafe au"), {}},
    {"several topics keep their order", QStringLiteral("t"), kAll},
};

TEST(HelpViewState, FiltersByTrimmedCaseInsensitiveQuery) {
  for (const auto& testCase : kFilterCases) {
    SCOPED_TRACE(testCase.title);
    // A fresh state for each case, so no earlier search or selection carries over.
    HelpViewState state(fixtureTopics(), QLocale(QLocale::English));
    state.setSearchText(testCase.query);
    EXPECT_EQ(listedIds(state), testCase.expected);
  }
}

TEST(HelpViewState, StartsWithTheFirstTopicAndAnEmptySearch) {
  HelpViewState state(fixtureTopics());
  EXPECT_EQ(state.selection(), std::optional<std::string>("first-topic"));
  EXPECT_TRUE(state.searchText().isEmpty());

  // With no topics there is nothing to select: no selection, no selected topic and an empty list.
  HelpViewState empty({});
  EXPECT_EQ(empty.selection(), std::nullopt);
  EXPECT_EQ(empty.selectedTopic(), nullptr);
  EXPECT_TRUE(empty.filteredTopics().empty());
}

struct FixUpCase {
  const char* title;
  std::optional<std::string> selection;
  QString query;
  std::optional<std::string> expected;
};

// The selection is set before the search: it stays when its topic is still listed or when nothing
// is listed, and otherwise moves to the first listed topic; an id matching no topic also moves to
// the first.
const std::vector<FixUpCase> kFixUpCases = {
    {"selected topic filtered out: first match", "first-topic", QStringLiteral("network"), "third-topic"},
    {"selected topic still listed: kept", "third-topic", QStringLiteral("t"), "third-topic"},
    {"no hits: selection kept", "second-topic", QStringLiteral("zzz"), "second-topic"},
    {"no selection: first listed", std::nullopt, QStringLiteral("o"), "first-topic"},
    {"no selection and no hits: still none", std::nullopt, QStringLiteral("zzz"), std::nullopt},
    {"selection of an unknown id: first listed", "gone", QString(), "first-topic"},
};

TEST(HelpViewState, SearchKeepsTheSelectionAmongTheResults) {
  for (const auto& testCase : kFixUpCases) {
    SCOPED_TRACE(testCase.title);
    HelpViewState state(fixtureTopics());
    state.setSelection(testCase.selection);
    state.setSearchText(testCase.query);
    EXPECT_EQ(state.selection(), testCase.expected);
  }
}

// While the search lists nothing, selectedTopic() still resolves the selection against the full
// topic list, and clearing the search lists all three again without moving the selection.
TEST(HelpViewState, SelectedTopicComesFromTheFullListWhileTheSearchHasNoHits) {
  HelpViewState state(fixtureTopics());
  state.setSelection("second-topic");
  state.setSearchText(QStringLiteral("no such words"));
  EXPECT_TRUE(state.filteredTopics().empty());
  ASSERT_NE(state.selectedTopic(), nullptr);
  EXPECT_EQ(state.selectedTopic()->id, "second-topic");

  state.setSearchText(QString());
  EXPECT_EQ(listedIds(state), kAll);
  EXPECT_EQ(state.selection(), std::optional<std::string>("second-topic"));
}

// "getting-started" is a real topic's id, not its text, so it has no hits.
TEST(HelpViewState, FindsTheRealTopicsByTheirTexts) {
  HelpViewState state(l10n::HelpTopic::all(l10n::Language::en));
  state.setSearchText(QStringLiteral("RELINQUISH-default"));
  ASSERT_EQ(listedIds(state), std::vector<std::string>{"simulation"});
  EXPECT_EQ(state.selection(), std::optional<std::string>("simulation"));
  state.setSearchText(QStringLiteral("getting-started"));
  EXPECT_TRUE(state.filteredTopics().empty());
}

}  // namespace
