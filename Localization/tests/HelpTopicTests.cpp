/*
 * Checks the help pages that HelpTopic::all builds for each language. The tests cover topic order,
 * ids, symbols and titles, and require every translation to keep the English block layout, code
 * spans and count of bold names. They also check typography per language and what a search finds.
 * Small helpers do what the help window does: matches trims a query and compares it against
 * searchText without regard to case, and textsOf and allTexts flatten a topic into the strings a
 * reader sees. Pages with key names filled in come from l10n::Help::topics with the French key
 * names in kKeys, so expected key strings read in French.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "Localization/HelpTopic.hpp"
#include "Localization/L10n.hpp"
#include "tests/support/CommandKeyNames.hpp"

namespace {

using l10n::HelpBlock;
using l10n::HelpRow;
using l10n::HelpTopic;
using l10n::Language;

// Several tests index by position, so this order must line up with the title columns below and
// with the five texts of each entry elsewhere (en, nl, de, fr, es, as LanguageTests checks).
const auto& kLanguages = l10n::allLanguages;

// Keys as the program names them in French: every command's its own.
const l10n::CommandKeys kKeys = korvane::testing::commandKeyNames(l10n::Language::fr);

// What the help window does with a query: trim it, then look for it in the search text without
// regard to case.
bool matches(const HelpTopic& topic, std::string query) {
  // The cast to unsigned char keeps isspace from seeing a negative value for bytes of multi-byte
  // UTF-8 letters.
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  // Erases everything before the first non-blank character; a query of only blanks becomes empty
  // and then matches every topic, since finding an empty string succeeds at 0.
  query.erase(query.begin(), std::find_if(query.begin(), query.end(), notSpace));
  // base() of the reverse iterator points just past the last non-blank character, so what follows
  // it is the trailing blank run; e.g. "  ctrl+maj+e\t" ends as "ctrl+maj+e".
  query.erase(std::find_if(query.rbegin(), query.rend(), notSpace).base(), query.end());
  // Folds byte by byte, so only ASCII letters change case; accented letters must be typed in the
  // case the text uses.
  auto lower = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // Both sides are folded, so "Ctrl+Maj+E" and "ctrl+maj+e" find the same topics.
  return lower(topic.searchText()).find(lower(query)) != std::string::npos;
}

// Ids come back in the order of the topics given, so expected lists are written in topic order.
std::vector<std::string> idsMatching(const std::vector<HelpTopic>& topics, const std::string& query) {
  std::vector<std::string> ids;
  for (const auto& topic : topics)
    if (matches(topic, query)) ids.push_back(topic.id);
  return ids;
}

// Every text of a block, in order (the texts a reader sees, screenshot names left out).
std::vector<std::string> textsOf(const HelpBlock& block) {
  std::vector<std::string> texts;
  // A bullet list gives its items, one string each.
  if (const auto* bullets = std::get_if<HelpBlock::Bullets>(&block.content)) return bullets->items;
  // A table gives only each row's value; the keys are compared verbatim with English in
  // EveryLanguageHasTheStructureOfEnglish instead.
  if (const auto* table = std::get_if<HelpBlock::Table>(&block.content)) {
    for (const auto& row : table->rows) texts.push_back(row.value);
    return texts;
  }
  // A screenshot gives its caption and not its image name.
  if (const auto* shot = std::get_if<HelpBlock::Screenshot>(&block.content)) return {shot->caption};
  // Every other kind that has a text member gives that one string; a kind without one gives
  // nothing.
  std::visit(
      [&](const auto& b) {
        if constexpr (requires { b.text; }) texts.push_back(b.text);
      },
      block.content);
  return texts;
}

// The title comes first, then the texts of each block in block order.
std::vector<std::string> allTexts(const HelpTopic& topic) {
  std::vector<std::string> texts{topic.title};
  for (const auto& block : topic.blocks) {
    const auto more = textsOf(block);
    texts.insert(texts.end(), more.begin(), more.end());
  }
  return texts;
}

// Collects capture group 1 of each match, the part between the delimiters; e.g. "give `a` and `b`"
// with the code pattern yields {"a", "b"}.
std::vector<std::string> spans(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1]);
  return found;
}

// ---- structure --------------------------------------------------------------------------------

TEST(HelpTopics, NineTopicsInOrderWithTheirSymbols) {
  // Pairs of topic id and symbol name, in the order HelpTopic::all must return them, the same in
  // every language.
  const std::vector<std::pair<std::string, std::string>> expected = {{"getting-started", "play.circle"},
                                                                     {"objects", "tablecells"},
                                                                     {"simulation", "waveform.path"},
                                                                     {"clients", "arrow.left.arrow.right"},
                                                                     {"password", "key"},
                                                                     {"networks", "network"},
                                                                     {"behaviour", "cpu"},
                                                                     {"privacy", "lock.shield"},
                                                                     {"shortcuts", "keyboard"}};
  for (const auto& language : kLanguages) {
    SCOPED_TRACE(language);
    const auto topics = HelpTopic::all(language);
    // ASSERT ends this language before the index loop could read past a shorter list.
    ASSERT_EQ(topics.size(), expected.size());
    for (std::size_t i = 0; i < topics.size(); ++i) {
      EXPECT_EQ(topics[i].id, expected[i].first);
      EXPECT_EQ(topics[i].symbol, expected[i].second);
    }
  }
}

TEST(HelpTopics, TitlesInEveryLanguage) {
  // Rows are topics in order and columns follow kLanguages, so titles[t][l] is compared with topic
  // t of language kLanguages[l].
  const std::vector<std::vector<std::string>> titles = {
      {"Getting started", "Aan de slag", "Erste Schritte", "Premiers pas", "Primeros pasos"},
      {"Objects", "Objecten", "Objekte", "Objets", "Objetos"},
      {"Simulation", "Simulatie", "Simulation", "Simulation", "Simulación"},
      {"Writing, priorities and COV", "Schrijven, prioriteiten en COV", "Schreiben, Prioritäten und COV",
       "Écriture, priorités et COV", "Escritura, prioridades y COV"},
      {"Password and device management", "Wachtwoord en apparaatbeheer", "Passwort und Geräteverwaltung",
       "Mot de passe et gestion de l'appareil", "Contraseña y gestión del dispositivo"},
      {"Network and port", "Netwerk en poort", "Netzwerk und Port", "Réseau et port", "Red y puerto"},
      {"Imitating a small device", "Een klein apparaat nabootsen", "Ein kleines Gerät nachbilden",
       "Imiter un petit appareil", "Imitar un dispositivo pequeño"},
      {"Privacy and security", "Privacy en veiligheid", "Datenschutz und Sicherheit",
       "Confidentialité et sécurité", "Privacidad y seguridad"},
      {"Keyboard shortcuts", "Toetscombinaties", "Tastaturkurzbefehle", "Raccourcis clavier",
       "Atajos de teclado"},
  };
  for (std::size_t l = 0; l < kLanguages.size(); ++l) {
    const auto topics = HelpTopic::all(kLanguages[l]);
    for (std::size_t t = 0; t < titles.size(); ++t) EXPECT_EQ(topics[t].title, titles[t][l]) << kLanguages[l];
  }
}

// English is the reference: at each position every language must have the same topic, block count,
// block kind, bullet count, table keys and screenshot name.
TEST(HelpTopics, EveryLanguageHasTheStructureOfEnglish) {
  const auto english = HelpTopic::all(Language::en);
  // The capture is the text between backquotes, such as a BACnet error name; these spans must
  // match English exactly.
  const std::regex code("`([^`]*)`");
  // The capture is the text between double asterisks; only the number of such spans must match,
  // because the names in them are translated.
  const std::regex bold("\\*\\*([^*]+)\\*\\*");
  for (const auto& language : kLanguages) {
    SCOPED_TRACE(language);
    const auto topics = HelpTopic::all(language);
    ASSERT_EQ(topics.size(), english.size());
    for (std::size_t t = 0; t < topics.size(); ++t) {
      SCOPED_TRACE(english[t].id);
      // ASSERT stops this topic before indexing blocks that exist in only one of the two lists.
      ASSERT_EQ(topics[t].blocks.size(), english[t].blocks.size());
      for (std::size_t b = 0; b < english[t].blocks.size(); ++b) {
        SCOPED_TRACE(b);
        const auto& block = topics[t].blocks[b];
        const auto& reference = english[t].blocks[b];
        // The kinds are asserted equal first, so std::get on reference.content below cannot throw
        // for a different alternative.
        ASSERT_EQ(block.kind(), reference.kind());
        if (const auto* bullets = std::get_if<HelpBlock::Bullets>(&block.content)) {
          EXPECT_EQ(bullets->items.size(), std::get<HelpBlock::Bullets>(reference.content).items.size());
        }
        if (const auto* table = std::get_if<HelpBlock::Table>(&block.content)) {
          const auto& rows = std::get<HelpBlock::Table>(reference.content).rows;
          ASSERT_EQ(table->rows.size(), rows.size());
          // Table keys are compared verbatim: they are not translated.
          for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(table->rows[r].key, rows[r].key);
        }
        if (const auto* shot = std::get_if<HelpBlock::Screenshot>(&block.content)) {
          EXPECT_EQ(shot->name, std::get<HelpBlock::Screenshot>(reference.content).name);
        }
        // BACnet names and addresses stay as they are; every control named in English is named
        // (in its own words) in the other languages too.
        const auto texts = textsOf(block), referenceTexts = textsOf(reference);
        // texts and referenceTexts have the same length here because kind, bullet count and row
        // count already matched; a paragraph, heading or tip gives one text each.
        for (std::size_t i = 0; i < texts.size(); ++i) {
          // Code spans must be the same and in the same order; e.g. `password-failure` reads the
          // same in every language.
          EXPECT_EQ(spans(texts[i], code), spans(referenceTexts[i], code)) << texts[i];
          // Only the count of bold names is compared, since each language names a control in its
          // own words.
          EXPECT_EQ(spans(texts[i], bold).size(), spans(referenceTexts[i], bold).size()) << texts[i];
          EXPECT_FALSE(texts[i].empty());
        }
      }
    }
  }
}

// Screenshot names are gathered across all topics in topic then block order, so one screenshot per
// language, named overview, is the only accepted result.
TEST(HelpTopics, ScreenshotsAreNamedTheSameInEveryLanguage) {
  for (const auto& language : kLanguages) {
    std::vector<std::string> names;
    for (const auto& topic : HelpTopic::all(language))
      for (const auto& block : topic.blocks)
        if (const auto* shot = std::get_if<HelpBlock::Screenshot>(&block.content))
          names.push_back(shot->name);
    EXPECT_EQ(names, std::vector<std::string>{"overview"}) << language;
  }
}

TEST(HelpTopics, TextsSpeakOfThisPlatform) {
  // Names of another desktop platform's keys, products and install steps have no place here.
  const std::regex foreign("\\bMac\\b|⌘|⇧|⌫|⌥|\\bExcel\\b|\\bNumbers\\b|\\bDMG\\b|\\bFinder\\b|Applications");
  // Checks the title and every reader text of each topic; screenshot image names are not looked
  // at.
  for (const auto& language : kLanguages)
    for (const auto& topic : HelpTopic::all(language))
      for (const auto& text : allTexts(topic))
        EXPECT_FALSE(std::regex_search(text, foreign)) << language << ": " << text;
}

TEST(HelpTopics, FrenchKeepsItsSpaceBeforeDoublePunctuation) {
  // Outside code spans (an address holds a colon), ":", ";", "?" and "!" follow a no-break space in
  // French and no other language uses one.
  const std::string noBreak = "\u00A0";
  const std::regex code("`[^`]*`");
  for (const auto& language : kLanguages)
    for (const auto& topic : HelpTopic::all(language))
      for (const auto& text : allTexts(topic)) {
        // Each code span becomes `code`, which holds none of the four marks, so only prose is
        // checked.
        const std::string prose = std::regex_replace(text, code, "`code`");
        for (std::size_t i = 0; i < prose.size(); ++i) {
          if (std::string(":;?!").find(prose[i]) == std::string::npos) continue;
          // The no-break space is two bytes in UTF-8, so the two bytes before the mark are
          // compared; i >= 2 keeps compare inside the string.
          const bool spaced = i >= 2 && prose.compare(i - 2, 2, noBreak) == 0;
          // Both ways are checked: in French each mark must have the no-break space before it, and
          // in any other language none may.
          EXPECT_EQ(spaced, language == Language::fr) << language << ": " << text;
        }
        // Outside French the no-break space may not appear anywhere, code spans included, since
        // this checks the raw text.
        if (language != Language::fr) {
          EXPECT_EQ(text.find(noBreak), std::string::npos) << text;
        }
      }
}

// The password topic must end with a tip of one sentence: exactly one period, and that period is
// its last character.
TEST(HelpTopics, PasswordTipIsOneSentenceInEveryLanguage) {
  for (const auto& language : kLanguages) {
    const auto topic = HelpTopic::password(language);
    // ASSERT on the kind first, so std::get below cannot throw.
    ASSERT_EQ(topic.blocks.back().kind(), HelpBlock::Kind::tip);
    const auto& text = std::get<HelpBlock::Tip>(topic.blocks.back().content).text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '.'), 1) << text;
    EXPECT_EQ(text.back(), '.') << text;
  }
  // The English tip's wording is fixed on top of the checks above.
  EXPECT_EQ(std::get<HelpBlock::Tip>(HelpTopic::password(Language::en).blocks.back().content).text,
            "Reading and writing values has no password in BACnet.");
}

TEST(HelpTopics, FixedEnglishTexts) {
  // Each pair is a topic id and a text that must appear verbatim in that English topic's search
  // text. Bold markers, backquotes and brace names such as {startStop} are part of what is
  // expected, since all() leaves keys unfilled. Adjacent literals join into one string, so the
  // spaces at the splits belong to the text.
  const std::vector<std::pair<std::string, std::string>> fixed = {
      {"getting-started", "The example running: a client commands the setpoint and the fan"},
      {"getting-started", "Put the objects together in the table, or start from the example."},
      {"getting-started", "Click **Start** ({startStop})."},
      {"getting-started",
       "Have your client ask the address shown in the header. The copy button puts it on the clipboard."},
      {"getting-started", "Change values in the table and watch in the log what the client asks and writes."},
      {"getting-started", "The project is saved by itself and is there again next time."},
      {"objects",
       "AI · BI · MSI Inputs: measured values. A client can only write them while they are out of service."},
      {"objects", "AO · BO · MSO Outputs: a client commands them with a priority."},
      {"objects", "AV · BV · MSV Values, such as setpoints and modes: also commanded with a priority."},
      {"objects",
       "When you add or delete an object, or change a number or name, the device's database-revision goes "
       "up, also "
       "while the simulator is stopped. A building management system that watches it then reads the object "
       "list "
       "again. If a client still asks for a deleted object, it gets `unknown-object`; discover the device "
       "again in "
       "that client."},
      {"password", "A wrong or missing password gives `password-failure`, as on a real controller."},
      {"password",
       "When communication is disabled, the device answers nothing except enabling and restarting. A notice "
       "appears with an **Enable** button."},
      {"password", "A restart clears what clients wrote at priorities and ends all COV subscriptions."},
      {"networks",
       "Two BACnet programs on one computer cannot share the same port well: answers then reach only one of "
       "the "
       "two. Give each its own port."},
      {"behaviour",
       "If an answer does not fit in the longest message, the simulator aborts with "
       "`segmentation-not-supported`. "
       "A good client then reads the list in pieces."},
      {"behaviour", "When a service is off, the simulator rejects it with `unrecognized-service`."},
      {"privacy",
       "By default the simulator only listens on this computer. With All networks an orange notice appears: "
       "anyone "
       "on the network can then read and write."},
      {"privacy",
       "The simulated device announces itself with vendor number 999. That number is not officially "
       "assigned; use "
       "the simulator for testing only."},
  };
  const auto topics = HelpTopic::all(Language::en);
  for (const auto& [id, text] : fixed) {
    const auto topic =
        std::find_if(topics.begin(), topics.end(), [&id = id](const auto& t) { return t.id == id; });
    ASSERT_NE(topic, topics.end());
    // A substring search, so the text may sit anywhere in the joined title and blocks.
    EXPECT_NE(topic->searchText().find(text), std::string::npos) << id << ": " << text;
  }
}

TEST(HelpTopics, NameControlsAsTheWindowLabelsThem) {
  // A name in bold is a control or setting the reader looks for on screen, so it must be that
  // control's label in the same language.
  const std::regex bold("\\*\\*([^*]+)\\*\\*");
  for (const auto language : kLanguages) {
    // Built per language from the same keys the window uses, plus the program name and two names
    // that read the same in every language.
    const std::set<std::string> labels = {
        l10n::Header::start(language),
        l10n::Header::thisMacOnly(language),
        l10n::Header::allNetworks(language),
        l10n::Table::unit(language),
        l10n::Table::simulation(language),
        l10n::Table::priority(language),
        l10n::Table::outOfService(language),
        l10n::Notice::enable(language),
        l10n::Header::appName(),
        "Device",  // the device button reads "Device <instance>" in every language
        "COV"};
    for (const auto& topic : HelpTopic::all(language))
      for (const auto& text : allTexts(topic))
        for (const auto& name : spans(text, bold))
          EXPECT_TRUE(labels.count(name)) << language << ": " << name;
  }
}

TEST(HelpTopics, PasswordTipRepeatsThePasswordFieldsLastSentence) {
  for (const auto language : kLanguages) {
    const auto topic = HelpTopic::password(language);
    const auto& tip = std::get<HelpBlock::Tip>(topic.blocks.back().content).text;
    const std::string help = l10n::Device::passwordHelp(language);
    // Keeps the start of substr in range: a tip longer than the help text fails here instead of
    // making substr throw.
    ASSERT_GE(help.size(), tip.size());
    EXPECT_EQ(help.substr(help.size() - tip.size()), tip) << language;
  }
}

// The pages name no key themselves: the shortcut table and the texts name a command's keys by the
// command's name in braces, which the help window fills with the keys the menus show.
TEST(HelpTopics, NameNoKeysOfTheirOwn) {
  // Matches a modifier followed by a plus, a plus followed by Del or Delete, or F1 as a word; e.g.
  // "Ctrl+R" hits on "Ctrl+", while "{startStop}" does not.
  const std::regex keyName(R"((Ctrl|Shift|Alt|Del|Delete)\+|\+(Del|Delete)\b|\bF1\b)");
  // One or more letter-only command names in braces, joined by " · ", such as "{a} · {b}";
  // regex_match requires the whole key to have this form.
  const std::regex commandKeys(R"(\{[A-Za-z]+\}( · \{[A-Za-z]+\})*)");
  for (const auto& language : kLanguages) {
    for (const auto& topic : HelpTopic::all(language)) {
      // Checks the unfilled pages, so a hit means a page wrote a key itself rather than through a
      // brace name.
      EXPECT_FALSE(std::regex_search(topic.searchText(), keyName)) << language << ' ' << topic.id;
    }
    const HelpTopic shortcuts = HelpTopic::shortcuts(language);
    // The shortcut table is the first block of that topic; at() throws rather than read past an
    // empty block list.
    for (const auto& row : std::get<HelpBlock::Table>(shortcuts.blocks.at(0).content).rows)
      EXPECT_TRUE(std::regex_match(row.key, commandKeys)) << language << ' ' << row.key;
  }
}

// ---- search text ------------------------------------------------------------------------------

// The help window's list is built in the current language, and in every language it names the keys
// given wherever a text names a command's keys, leaving no name in braces behind.
TEST(HelpTopics, TopicsKeyUsesTheCurrentLanguageAndNamesTheKeysGiven) {
  // The overload without a language must give the same topics as the one passed currentLanguage().
  EXPECT_EQ(l10n::Help::topics(kKeys), l10n::Help::topics(kKeys, l10n::currentLanguage()));
  for (const auto language : kLanguages) {
    const auto topics = l10n::Help::topics(kKeys, language);
    const auto unnamed = HelpTopic::all(language);
    ASSERT_EQ(topics.size(), unnamed.size());
    // Holds the search text of all topics of one language; the French key strings come only from
    // kKeys, so finding each one in every language shows the filled keys do not depend on the page
    // language.
    std::string everything;
    for (std::size_t i = 0; i < topics.size(); ++i) {
      EXPECT_EQ(topics[i].id, unnamed[i].id);
      // Filling in keys leaves ids and titles as they were.
      EXPECT_EQ(topics[i].title, unnamed[i].title) << language;
      // No opening brace may remain, so every brace name on every page found its keys.
      EXPECT_EQ(topics[i].searchText().find('{'), std::string::npos)
          << language << ": " << topics[i].searchText();
      everything += topics[i].searchText();
    }
    // The names given (the French ones), which no page writes itself, in every language.
    for (const char* key : {"Ctrl+R", "Ctrl+Maj+D", "Suppr · Ctrl+Suppr", "Ctrl+Maj+E", "F1"})
      EXPECT_NE(everything.find(key), std::string::npos) << language << ": " << key;
  }
  // Third block of the first topic, second bullet: the French text with {startStop} replaced by
  // kKeys' "Ctrl+R".
  EXPECT_EQ(
      std::get<HelpBlock::Bullets>(l10n::Help::topics(kKeys, Language::fr)[0].blocks[2].content).items[1],
      "Cliquez sur **Démarrer** (Ctrl+R).");
}

TEST(HelpSearchText, JoinsTitleAndEveryBlockInOrder) {
  const HelpTopic topic{
      "some-id",
      "Title",
      "some.symbol",
      {HelpBlock::paragraph("A **bold** paragraph."), HelpBlock::heading("Heading"),
       HelpBlock::bullets({"one", "two"}), HelpBlock::table({HelpRow{"k1", "v1"}, HelpRow{"k2", "v2"}}),
       HelpBlock::tip("Tip `code`"), HelpBlock::screenshot("image-name", "Caption")}};
  // Parts are joined with one space: title, then paragraph and heading as written, bullets item by
  // item, each table row as key then value, the tip's text, and the screenshot's caption without
  // its image name.
  EXPECT_EQ(topic.searchText(), "Title A **bold** paragraph. Heading one two k1 v1 k2 v2 Tip `code` Caption");
  // With no blocks the result is the title alone, with no trailing space.
  EXPECT_EQ(HelpTopic({"id", "Only a title", "symbol", {}}).searchText(), "Only a title");
}

TEST(HelpSearchText, ShortcutsAlternateKeyAndMeaning) {
  // namingKeys replaces each brace name with kKeys' French keys, so the keys read "Ctrl+Maj+D" on
  // an English page; each row adds its key and then its meaning.
  EXPECT_EQ(
      HelpTopic::shortcuts(Language::en).namingKeys(kKeys).searchText(),
      "Keyboard shortcuts Ctrl+R Start or stop Ctrl+Maj+D Add an object Suppr · Ctrl+Suppr Delete the "
      "selected objects Ctrl+N · Ctrl+O · Ctrl+Maj+S New project, open, save as Ctrl+Maj+E Export the "
      "objects as CSV Ctrl+L Show or hide the log Ctrl+S · Ctrl+K Save the log, clear the log F1 · Ctrl+? "
      "This help");
}

TEST(HelpSearchText, WhatASearchFinds) {
  struct Case {
    std::string query;
    std::vector<std::string> ids;
  };
  // Each case lists the ids of the topics whose filled search text holds the trimmed, folded
  // query, in topic order; an empty list means no topic matches, as for an id, a symbol or an
  // image name, which are not part of the search text.
  const std::vector<Case> cases = {
      {"Ctrl+Maj+E", {"shortcuts"}},           // only through the table key
      {"  ctrl+maj+e\t", {"shortcuts"}},       // trimmed, any case
      {"relinquish-default", {"simulation"}},  // a BACnet name in backquotes
      {"`relinquish-default`", {"simulation"}},
      {"getting-started", {}},  // an id alone is not searched
      {"tablecells", {}},       // nor a symbol
      {"overview", {}},         // nor a screenshot's image name
      {"client commands the setpoint", {"getting-started"}},
      {"**Start**", {"getting-started"}},
      {"password-failure", {"password"}},
  };
  // Searches the filled topics, so table keys are real keys and not brace names.
  const auto topics = l10n::Help::topics(kKeys, Language::en);
  for (const auto& c : cases) EXPECT_EQ(idsMatching(topics, c.query), c.ids) << "query: " << c.query;
  // BACnet names and shortcuts are the same in every language.
  for (const auto& language : kLanguages) {
    // relinquish-default lies in a code span and Ctrl+Maj+E comes from kKeys, so neither changes
    // with the page language.
    const auto localized = l10n::Help::topics(kKeys, language);
    EXPECT_EQ(idsMatching(localized, "relinquish-default"), std::vector<std::string>{"simulation"})
        << language;
    EXPECT_EQ(idsMatching(localized, "Ctrl+Maj+E"), std::vector<std::string>{"shortcuts"}) << language;
  }
}

// ---- values -----------------------------------------------------------------------------------

TEST(HelpTopicValue, EqualityAndHashCoverEveryField) {
  // Two calls for the same language build equal values, and another language gives different ones.
  const auto topics = HelpTopic::all(Language::de);
  EXPECT_EQ(topics, HelpTopic::all(Language::de));
  EXPECT_NE(topics, HelpTopic::all(Language::nl));

  // The set starts with the German topics and then receives all of them again among the rest; it
  // reaches 9 topics times 5 languages, 45, only if equality and hashing tell every topic apart
  // and the repeated German topics add nothing.
  std::unordered_set<HelpTopic> distinct(topics.begin(), topics.end());
  for (const auto& language : kLanguages)
    for (const auto& topic : HelpTopic::all(language)) distinct.insert(topic);
  EXPECT_EQ(distinct.size(), 9u * 5u);
  // Equal topics built by separate calls hash alike.
  EXPECT_EQ(std::hash<HelpTopic>{}(topics[0]), std::hash<HelpTopic>{}(HelpTopic::all(Language::de)[0]));

  // The same text in blocks of different kinds is not the same block.
  EXPECT_NE(HelpBlock::paragraph("x"), HelpBlock::tip("x"));
  // The kind takes part in the hash as well as in equality, so a paragraph and a tip with the same
  // text are expected to hash differently.
  EXPECT_NE(std::hash<HelpBlock>{}(HelpBlock::paragraph("x")), std::hash<HelpBlock>{}(HelpBlock::tip("x")));
  // The image name counts for equality even when the captions are the same.
  EXPECT_NE(HelpBlock::screenshot("a", "c"), HelpBlock::screenshot("b", "c"));
}

}  // namespace
