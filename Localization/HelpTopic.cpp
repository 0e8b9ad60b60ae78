/*
 * Derives views of help topics built elsewhere. searchText gathers pointers to every text a reader
 * sees and joins them. namingKeys copies a topic and rewrites those same texts through substitute,
 * and Help::topics applies that to the list from HelpTopic::all. appendTexts and rewriteTexts must
 * visit the same fields of each block kind, or the search and the key naming drift apart. The
 * std::hash specialisations chain combine over the same fields the defaulted equality compares.
 */
#include "Localization/HelpTopic.hpp"

#include <array>

#include "Localization/Placeholders.hpp"

namespace l10n {

namespace {

// Merges the lambdas into one visitor for std::visit: overload resolution picks the lambda whose
// parameter matches the active alternative. A generic const auto& lambda, as in the printer and
// the block hash, takes every alternative no other lambda matches.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce aggregate bases by itself

// Appends addresses, not copies, so the pointers are valid only while the block lives; searchText
// reads them before returning. A table adds key then value per row, and a screenshot adds only its
// caption.
void appendTexts(const HelpBlock& block, std::vector<const std::string*>& parts) {
  std::visit(Overloaded{
                 [&](const HelpBlock::Paragraph& p) { parts.push_back(&p.text); },
                 [&](const HelpBlock::Heading& h) { parts.push_back(&h.text); },
                 [&](const HelpBlock::Bullets& b) {
                   for (const auto& item : b.items) parts.push_back(&item);
                 },
                 [&](const HelpBlock::Table& t) {
                   for (const auto& row : t.rows) {
                     parts.push_back(&row.key);
                     parts.push_back(&row.value);
                   }
                 },
                 [&](const HelpBlock::Tip& t) { parts.push_back(&t.text); },
                 [&](const HelpBlock::Screenshot& s) { parts.push_back(&s.caption); },
             },
             block.content);
}

// Every text of a block that a reader sees, to be rewritten in place.
template <typename Rewrite>
void rewriteTexts(HelpBlock& block, const Rewrite& rewrite) {
  // Visits the same fields in the same order as appendTexts, so every text namingKeys renames is
  // also one the search matches.
  std::visit(Overloaded{
                 [&](HelpBlock::Paragraph& p) { rewrite(p.text); },
                 [&](HelpBlock::Heading& h) { rewrite(h.text); },
                 [&](HelpBlock::Bullets& b) {
                   for (auto& item : b.items) rewrite(item);
                 },
                 [&](HelpBlock::Table& t) {
                   for (auto& row : t.rows) {
                     rewrite(row.key);
                     rewrite(row.value);
                   }
                 },
                 [&](HelpBlock::Tip& t) { rewrite(t.text); },
                 [&](HelpBlock::Screenshot& s) { rewrite(s.caption); },
             },
             block.content);
}

// Folds value into seed through xor, a fixed constant and shifts of the current seed, so the
// result depends on call order: key then value generally differs from value then key.
void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

void combine(std::size_t& seed, const std::string& text) {
  combine(seed, std::hash<std::string>{}(text));
}

const char* kindName(HelpBlock::Kind kind) {
  switch (kind) {
    case HelpBlock::Kind::paragraph:
      return "paragraph";
    case HelpBlock::Kind::heading:
      return "heading";
    case HelpBlock::Kind::bullets:
      return "bullets";
    case HelpBlock::Kind::table:
      return "table";
    case HelpBlock::Kind::tip:
      return "tip";
    case HelpBlock::Kind::screenshot:
      return "screenshot";
  }
  // Only a Kind outside the six enumerators reaches this fallback.
  return "?";
}

}  // namespace

// For title "Objects", a paragraph "Add **one**" and a table row "A" | "B", the result is "Objects
// Add **one** A B"; an empty text still gets its separating space.
std::string HelpTopic::searchText() const {
  std::vector<const std::string*> parts{&title};
  for (const auto& block : blocks) appendTexts(block, parts);
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += ' ';
    text += *parts[i];
  }
  return text;
}

// Works on a copy, so the original keeps its braces and can be named again with other keys.
HelpTopic HelpTopic::namingKeys(const CommandKeys& keys) const {
  const std::array<Argument, 11> names = {{
      {"startStop", keys.startStop},
      {"addObject", keys.addObject},
      {"deleteObjects", keys.deleteObjects},
      {"newProject", keys.newProject},
      {"openProject", keys.openProject},
      {"saveProjectAs", keys.saveProjectAs},
      {"exportObjects", keys.exportObjects},
      {"showLog", keys.showLog},
      {"saveLog", keys.saveLog},
      {"clearLog", keys.clearLog},
      {"help", keys.help},
  }};
  const auto rewrite = [&names](std::string& text) { text = substitute(text, names); };
  HelpTopic named = *this;
  rewrite(named.title);
  for (auto& block : named.blocks) rewriteTexts(block, rewrite);
  return named;
}

std::vector<HelpTopic> HelpTopic::all(Language language) {
  return {gettingStarted(language), objects(language),  simulation(language),
          clients(language),        password(language), networks(language),
          behaviour(language),      privacy(language),  shortcuts(language)};
}

std::vector<HelpTopic> Help::topics(const CommandKeys& keys, Language language) {
  // Each topic is replaced by its named copy, keeping the order all gives.
  std::vector<HelpTopic> topics = HelpTopic::all(language);
  for (auto& topic : topics) topic = topic.namingKeys(keys);
  return topics;
}

std::ostream& operator<<(std::ostream& out, const HelpRow& row) {
  return out << '"' << row.key << "\" | \"" << row.value << '"';
}

std::ostream& operator<<(std::ostream& out, const HelpBlock& block) {
  // Bullets print as bullets("a"; "b"), a table's rows are separated by "; ", and a screenshot
  // prints its name then its quoted caption. The generic lambda covers paragraph, heading and tip,
  // each of which has a text field.
  out << kindName(block.kind()) << '(';
  std::visit(Overloaded{
                 [&](const HelpBlock::Bullets& b) {
                   for (std::size_t i = 0; i < b.items.size(); ++i)
                     out << (i ? "; \"" : "\"") << b.items[i] << '"';
                 },
                 [&](const HelpBlock::Table& t) {
                   for (std::size_t i = 0; i < t.rows.size(); ++i) out << (i ? "; " : "") << t.rows[i];
                 },
                 [&](const HelpBlock::Screenshot& s) { out << s.name << ", \"" << s.caption << '"'; },
                 [&](const auto& text) { out << '"' << text.text << '"'; },
             },
             block.content);
  return out << ')';
}

std::ostream& operator<<(std::ostream& out, const HelpTopic& topic) {
  // Only the number of blocks is printed, not their contents.
  return out << "HelpTopic(" << topic.id << ", \"" << topic.title << "\", " << topic.blocks.size()
             << " blocks)";
}

}  // namespace l10n

std::size_t std::hash<l10n::HelpRow>::operator()(const l10n::HelpRow& row) const noexcept {
  std::size_t seed = 0;
  l10n::combine(seed, row.key);
  l10n::combine(seed, row.value);
  return seed;
}

std::size_t std::hash<l10n::HelpBlock>::operator()(const l10n::HelpBlock& block) const noexcept {
  // Seeding with the alternative's position keeps a paragraph "x" and a heading "x" from hashing
  // alike, though their texts are equal.
  std::size_t seed = block.content.index();
  std::visit(l10n::Overloaded{
                 [&](const l10n::HelpBlock::Bullets& b) {
                   for (const auto& item : b.items) l10n::combine(seed, item);
                 },
                 [&](const l10n::HelpBlock::Table& t) {
                   for (const auto& row : t.rows) l10n::combine(seed, std::hash<l10n::HelpRow>{}(row));
                 },
                 [&](const l10n::HelpBlock::Screenshot& s) {
                   l10n::combine(seed, s.name);
                   l10n::combine(seed, s.caption);
                 },
                 [&](const auto& text) { l10n::combine(seed, text.text); },
             },
             block.content);
  return seed;
}

// Mixes id, title and symbol, then each block's hash in order, so reordering the blocks changes
// the result.
std::size_t std::hash<l10n::HelpTopic>::operator()(const l10n::HelpTopic& topic) const noexcept {
  std::size_t seed = 0;
  l10n::combine(seed, topic.id);
  l10n::combine(seed, topic.title);
  l10n::combine(seed, topic.symbol);
  for (const auto& block : topic.blocks) l10n::combine(seed, std::hash<l10n::HelpBlock>{}(block));
  return seed;
}
