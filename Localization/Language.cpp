/*
 * Works out the process's interface language from a list of language identifiers given through
 * setSystemPreferredLanguages, or else from the LANGUAGE, LC_ALL, LC_MESSAGES and LANG environment
 * variables. Each identifier is cut to its leading letters, lowercased and matched against the
 * supported two-letter codes. The first match wins, and English is the fallback. currentLanguage
 * fixes its answer on its first call, so a list set after that is never read.
 */
#include "Localization/Language.hpp"

#include <cstdlib>
#include <mutex>

namespace l10n {

std::string_view twoLetterCode(Language language) {
  switch (language) {
    case Language::en:
      return "en";
    case Language::nl:
      return "nl";
    case Language::de:
      return "de";
    case Language::fr:
      return "fr";
    case Language::es:
      return "es";
  }
  // Reached only for a value outside the listed enumerators, which then reads as English.
  return "en";
}

std::optional<Language> languageFromTwoLetterCode(std::string_view code) {
  for (Language language : allLanguages) {
    if (twoLetterCode(language) == code) return language;
  }
  return std::nullopt;
}

std::string languageCode(std::string_view identifier) {
  // Both BCP 47 tags ("de-CH") and POSIX locale names ("de_CH.UTF-8@euro") start with the language.
  const auto end = identifier.find_first_of("-_.@");
  const std::string_view subtag = identifier.substr(0, end);
  std::string code;
  for (char c : subtag) {
    const bool upper = c >= 'A' && c <= 'Z';
    // Any non-letter in the leading subtag makes the whole result empty, and an empty result
    // matches no language: "x1-y" gives "", while "de_CH.UTF-8@euro" gives "de".
    if (!upper && !(c >= 'a' && c <= 'z')) return {};
    code.push_back(upper ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return code;
}

Language preferredLanguage(std::span<const std::string> preferredLanguages) {
  for (const std::string& identifier : preferredLanguages) {
    if (auto language = languageFromTwoLetterCode(languageCode(identifier))) return *language;
  }
  return Language::en;
}

std::vector<std::string> environmentPreferredLanguages() {
  std::vector<std::string> tags;
  if (const char* list = std::getenv("LANGUAGE"); list != nullptr) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      // Empty entries are skipped, so "de::fr" and ":de" give "de","fr" and "de" alone.
      if (colon != 0) tags.emplace_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // Only the first non-empty one of these is added, after all of LANGUAGE's entries.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      tags.emplace_back(value);
      break;
    }
  }
  return tags;
}

namespace {

std::mutex systemListMutex;
std::optional<std::vector<std::string>> systemList;

}  // namespace

void setSystemPreferredLanguages(std::vector<std::string> preferredLanguages) {
  const std::lock_guard lock(systemListMutex);
  systemList = std::move(preferredLanguages);
}

Language currentLanguage() {
  // A function-local static is initialised exactly once, even when two threads ask at the same time.
  static const Language chosen = [] {
    const std::lock_guard lock(systemListMutex);
    // A list that was set wins even when it is empty, and an empty list yields English rather than
    // the environment's choice.
    if (systemList) return preferredLanguage(*systemList);
    return preferredLanguage(environmentPreferredLanguages());
  }();
  return chosen;
}

std::ostream& operator<<(std::ostream& out, Language language) {
  return out << twoLetterCode(language);
}

}  // namespace l10n
