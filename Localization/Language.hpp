#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace l10n {

// The five languages of the user interface, in the order the application lists them.
enum class Language { en, nl, de, fr, es };

inline constexpr std::array<Language, 5> allLanguages = {Language::en, Language::nl, Language::de,
                                                         Language::fr, Language::es};

// One text in English, Dutch, German, French and Spanish: the shape of every translated text, the
// short ones of the user interface and the help pages alike.
struct Translations {
  std::string_view en, nl, de, fr, es;

  constexpr std::string_view text(Language language) const {
    switch (language) {
      case Language::en:
        return en;
      case Language::nl:
        return nl;
      case Language::de:
        return de;
      case Language::fr:
        return fr;
      case Language::es:
        return es;
    }
    return en;
  }
};

// The two-letter code: "en", "nl", "de", "fr" or "es".
std::string_view twoLetterCode(Language language);

// Exactly one of the five codes, case-sensitive and untrimmed; anything else gives none.
std::optional<Language> languageFromTwoLetterCode(std::string_view code);

// The language code of one locale identifier or language tag ("de-CH", "zh-Hans-CN", "de_DE.UTF-8"):
// the first subtag in lower case, or the empty text when the identifier has no language subtag.
std::string languageCode(std::string_view identifier);

// The choosing rule: the first preferred language whose language code is one of ours decides;
// a list without one (or an empty list) gives English.
Language preferredLanguage(std::span<const std::string> preferredLanguages);

// The system's preferred languages as the C library environment states them (LANGUAGE, then
// LC_ALL, LC_MESSAGES or LANG). Used only when the application has not passed its own list.
std::vector<std::string> environmentPreferredLanguages();

// Hands over the system's preferred languages, most preferred first. The application calls this
// once at start, before the first text is read; once the language has been chosen it has no effect.
void setSystemPreferredLanguages(std::vector<std::string> preferredLanguages);

// The language of this process: chosen once, on first use, from the system's preferred languages,
// and unchanged afterwards. Safe to call from several threads.
Language currentLanguage();

std::ostream& operator<<(std::ostream& out, Language language);

}  // namespace l10n
