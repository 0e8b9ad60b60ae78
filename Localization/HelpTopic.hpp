#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Localization/CommandKeys.hpp"
#include "Localization/Language.hpp"

namespace l10n {

// One row of a two-column help table.
struct HelpRow {
  std::string key;    // left cell
  std::string value;  // right cell

  bool operator==(const HelpRow&) const = default;
};

// One piece of a help page. Texts of paragraphs, bullets and tips carry inline Markdown:
// **name** for a control or setting, `name` for a BACnet name, a property name or an address.
struct HelpBlock {
  struct Paragraph {
    std::string text;
    bool operator==(const Paragraph&) const = default;
  };
  struct Heading {
    std::string text;
    bool operator==(const Heading&) const = default;
  };
  struct Bullets {
    std::vector<std::string> items;
    bool operator==(const Bullets&) const = default;
  };
  struct Table {
    std::vector<HelpRow> rows;
    bool operator==(const Table&) const = default;
  };
  struct Tip {
    std::string text;  // shown after the "Tip" label
    bool operator==(const Tip&) const = default;
  };
  struct Screenshot {
    std::string name;  // image name, looked up per language among the help screenshots
    std::string caption;
    bool operator==(const Screenshot&) const = default;
  };

  // The order of the alternatives is the order of the cases; hashing feeds the position.
  using Content = std::variant<Paragraph, Heading, Bullets, Table, Tip, Screenshot>;
  Content content;

  enum class Kind { paragraph, heading, bullets, table, tip, screenshot };
  Kind kind() const { return static_cast<Kind>(content.index()); }

  static HelpBlock paragraph(std::string text) { return {Paragraph{std::move(text)}}; }
  static HelpBlock heading(std::string text) { return {Heading{std::move(text)}}; }
  static HelpBlock bullets(std::vector<std::string> items) { return {Bullets{std::move(items)}}; }
  static HelpBlock table(std::vector<HelpRow> rows) { return {Table{std::move(rows)}}; }
  static HelpBlock tip(std::string text) { return {Tip{std::move(text)}}; }
  static HelpBlock screenshot(std::string name, std::string caption) {
    return {Screenshot{std::move(name), std::move(caption)}};
  }

  bool operator==(const HelpBlock&) const = default;
};

// One help page. `id` and `symbol` are the same in every language; the rest is in the language
// the topic was built for. Identified by `id`; equality covers all four fields.
struct HelpTopic {
  std::string id;  // "getting-started" and the like
  std::string title;
  std::string symbol;  // name of the icon shown beside the title ("play.circle" and the like)
  std::vector<HelpBlock> blocks;

  bool operator==(const HelpTopic&) const = default;

  // The text the help search matches: the title, then every block's texts in order (a table's
  // keys and values row by row, a screenshot's caption but not its image name), joined with
  // single spaces. Neither the id nor the symbol is part of it; Markdown markers stay in.
  std::string searchText() const;

  // The topic with the keys of the program's commands written where its texts name them. The pages
  // are written with the commands' names in braces ("Click **Start** ({startStop})."); only the
  // program knows its keys and their names in the user's language.
  HelpTopic namingKeys(const CommandKeys& keys) const;

  // The nine topics, each built in the language given (by default the process's language). All
  // languages give the same blocks of the same kinds, with the same numbers of bullets
  // and rows, the same table keys and the same screenshot names; only the texts differ.
  static HelpTopic gettingStarted(Language language = currentLanguage());
  static HelpTopic objects(Language language = currentLanguage());
  static HelpTopic simulation(Language language = currentLanguage());
  static HelpTopic clients(Language language = currentLanguage());
  static HelpTopic password(Language language = currentLanguage());
  static HelpTopic networks(Language language = currentLanguage());
  static HelpTopic behaviour(Language language = currentLanguage());
  static HelpTopic privacy(Language language = currentLanguage());
  static HelpTopic shortcuts(Language language = currentLanguage());

  // The nine topics in the order of the help window's list, built afresh on every call, with the
  // commands' keys still in braces.
  static std::vector<HelpTopic> all(Language language = currentLanguage());
};

namespace Help {
// The help window's list of topics: the nine topics in the current language, naming the keys
// given, built afresh on every call (nothing is cached).
std::vector<HelpTopic> topics(const CommandKeys& keys, Language language = currentLanguage());
}  // namespace Help

std::ostream& operator<<(std::ostream& out, const HelpRow& row);
std::ostream& operator<<(std::ostream& out, const HelpBlock& block);
std::ostream& operator<<(std::ostream& out, const HelpTopic& topic);

}  // namespace l10n

template <>
struct std::hash<l10n::HelpRow> {
  std::size_t operator()(const l10n::HelpRow& row) const noexcept;
};
template <>
struct std::hash<l10n::HelpBlock> {
  std::size_t operator()(const l10n::HelpBlock& block) const noexcept;
};
template <>
struct std::hash<l10n::HelpTopic> {
  std::size_t operator()(const l10n::HelpTopic& topic) const noexcept;
};
