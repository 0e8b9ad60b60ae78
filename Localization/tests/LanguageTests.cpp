/*
 * Checks the five languages and their codes, the choice of a language from a list of preferred
 * locales, and the process-wide current language. preferredLanguage takes the first entry whose
 * language part is one of the five codes, in any case and with region, encoding or modifier
 * ignored, and falls back to English. The current language is fixed on first use, so each test
 * that sets it runs its checks in a child process through EXPECT_EXIT and reports by exit code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Localization/L10n.hpp"
#include "Localization/Language.hpp"

namespace {

using l10n::Language;

TEST(Language, CodesInOrderAndExactRawValues) {
  std::vector<std::string> codes;
  for (Language language : l10n::allLanguages) codes.emplace_back(l10n::twoLetterCode(language));
  EXPECT_EQ(codes, (std::vector<std::string>{"en", "nl", "de", "fr", "es"}));

  // Only the five lowercase codes, exactly as written, map to a language; upper case, a region,
  // surrounding blanks, an empty string or an unknown code give nullopt.
  const struct {
    const char* text;
    std::optional<Language> expected;
  } cases[] = {
      {"en", Language::en},  {"nl", Language::nl},  {"de", Language::de},    {"fr", Language::fr},
      {"es", Language::es},  {"EN", std::nullopt},  {"en-US", std::nullopt}, {"", std::nullopt},
      {" es", std::nullopt}, {"es ", std::nullopt}, {"pt", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(l10n::languageFromTwoLetterCode(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Language, ChoiceFromPreferredLanguages) {
  // Each case gives a preferred list in priority order and the language expected from it; an empty
  // list gives English.
  const struct {
    std::vector<std::string> preferred;
    Language expected;
  } cases[] = {
      {{"de-CH"}, Language::de},
      {{"de-AT"}, Language::de},
      {{"nl-BE"}, Language::nl},
      {{"fr-CA"}, Language::fr},
      {{"es-419"}, Language::es},
      {{"en-GB"}, Language::en},
      {{"pt-BR", "de-DE"}, Language::de},
      {{"pt-BR", "fr-FR"}, Language::fr},
      {{"pt-BR"}, Language::en},
      {{}, Language::en},
      {{"zh-Hans-CN", "nl-NL"}, Language::nl},
      {{"es"}, Language::es},
      // Locale identifiers as the system writes them: underscores, encodings, modifiers, any case.
      {{"de_DE.UTF-8"}, Language::de},
      {{"fr_BE@euro"}, Language::fr},
      {{"NL-nl"}, Language::nl},
      // Entries without one of our language codes are skipped, not taken as English.
      {{"", "C", "POSIX", "d", "es"}, Language::es},
      {{"x-private", "und-DE", "fr"}, Language::fr},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& entry : c.preferred) shown += "[" + entry + "]";
    EXPECT_EQ(l10n::preferredLanguage(c.preferred), c.expected) << shown;
  }
}

// The process-wide choice happens once, so each case runs in a fresh process and reports by exit code.
[[noreturn]] void chooseFromTheSystemList() {
  // The first call to currentLanguage fixes the choice from this list: pt-BR has no known code and
  // is passed over, de-CH gives German.
  l10n::setSystemPreferredLanguages({"pt-BR", "de-CH"});
  const bool chosen = l10n::currentLanguage() == Language::de;
  l10n::setSystemPreferredLanguages({"fr-FR"});  // too late: the choice stands
  const bool kept = l10n::currentLanguage() == Language::de;
  // Keys called without a language follow the current language, while an explicit language still
  // wins, as the French text shows.
  const bool texts =
      l10n::Header::start() == "Starten" &&
      l10n::Log::started(1234, "127.0.0.1:47809") == "Device 1234 gestartet auf 127.0.0.1:47809" &&
      l10n::Header::start(Language::fr) == "Démarrer";
  std::exit(chosen && kept && texts ? 0 : 1);
}

[[noreturn]] void chooseFromTheEnvironment() {
  // With no list set, the environment is read: LANGUAGE is split on colons and comes before
  // LC_ALL, so pt_BR is passed over and fr_FR is chosen ahead of de_DE.UTF-8.
  setenv("LANGUAGE", "pt_BR:fr_FR", 1);
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const bool list =
      l10n::environmentPreferredLanguages() == std::vector<std::string>{"pt_BR", "fr_FR", "de_DE.UTF-8"};
  std::exit(list && l10n::currentLanguage() == Language::fr ? 0 : 1);
}

class CurrentLanguage : public ::testing::Test {
 protected:
  // The threadsafe style re-runs the test binary in the child, so the child chooses its language
  // afresh instead of inheriting a choice already made in the parent.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CurrentLanguage, ChosenOnceFromTheSystemListAndUsedByEveryKey) {
  EXPECT_EXIT(chooseFromTheSystemList(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CurrentLanguage, FallsBackToTheEnvironmentWhenNoListWasGiven) {
  EXPECT_EXIT(chooseFromTheEnvironment(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
