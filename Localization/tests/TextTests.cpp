/*
 * Checks the table of text rows and the typed keys that format those texts. textRows is scanned
 * for unique ids under known namespaces, non-empty text in every language, the same placeholders
 * as English, and typography rules. givenTexts fixes the exact output of sample keys in all five
 * languages, each reached through a Key function that takes the language. Further tests cover keys
 * that must read alike, keys with no language, and formatting that fills every placeholder in one
 * pass, leaving inserted arguments as they are.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Localization/L10n.hpp"
#include "Localization/TextRows.hpp"

namespace {

using l10n::allLanguages;
using l10n::Language;
using l10n::textRows;
namespace Kind = l10n::Simulation;

// Returns whole matches, sorted, so two texts compare equal when they hold the same placeholders
// with the same repeats, in any order; e.g. "{b} then {a}" gives {"{a}", "{b}"}.
std::vector<std::string> matches(std::string_view text, const std::regex& pattern) {
  std::vector<std::string> found;
  // sregex_iterator walks std::string iterators, hence the copy of the view.
  const std::string subject(text);
  for (auto it = std::sregex_iterator(subject.begin(), subject.end(), pattern); it != std::sregex_iterator();
       ++it) {
    found.push_back(it->str());
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(TextRows, EveryKeyHasEveryLanguageWithTheSamePlaceholders) {
  const std::set<std::string> namespaces = {"Help",    "Header", "State", "Device", "Table",
                                            "Project", "Notice", "Log",   "Footer", "Simulation",
                                            "Updates", "Menu",   "Errors"};
  // A placeholder is a pair of braces with no brace inside, such as {port}.
  const std::regex placeholder(R"(\{[^{}]*\})");
  std::set<std::string_view> ids;
  for (const auto& row : textRows) {
    // insert returns false in second for an id seen before.
    EXPECT_TRUE(ids.insert(row.id).second) << "duplicate " << row.id;
    // The namespace is the part before the first dot; an id without a dot is taken whole and must
    // then equal a namespace.
    EXPECT_TRUE(namespaces.contains(std::string(row.id.substr(0, row.id.find('.'))))) << row.id;
    for (Language language : allLanguages) {
      const std::string_view text = row.text(language);
      EXPECT_FALSE(text.empty()) << row.id << ' ' << language;
      // Every language must carry the same placeholders as English, with the same repeats, so no
      // argument is dropped or doubled.
      EXPECT_EQ(matches(text, placeholder), matches(row.texts.en, placeholder)) << row.id << ' ' << language;
    }
  }
}

// A key written into a text would read in English in every language and could drift from the key
// itself: a text names a command's keys through {keys}, which the program fills from the command.
TEST(TextRows, NoTextNamesAKeyOfItsOwn) {
  // The same key pattern as the help page test, so texts and help pages follow one rule.
  const std::regex keyName(R"((Ctrl|Shift|Alt|Del|Delete)\+|\+(Del|Delete)\b|\bF1\b)");
  for (const auto& row : textRows) {
    for (Language language : allLanguages) {
      const std::string text(row.text(language));
      EXPECT_FALSE(std::regex_search(text, keyName)) << row.id << ' ' << language << ": " << text;
    }
  }
}

TEST(TextRows, TypographyAndLinuxWording) {
  // Words of another desktop platform that have no place in this program's texts.
  const std::string_view foreign[] = {"Mac", "⌘", "⇧", "⌫", "DMG", "Excel", "Numbers", "Applications"};
  for (const auto& row : textRows) {
    for (Language language : allLanguages) {
      // A plain substring search, so a listed word is caught inside longer words too.
      const std::string_view text = row.text(language);
      for (std::string_view word : foreign)
        EXPECT_EQ(text.find(word), text.npos) << row.id << ' ' << language;
      // Three periods in a row are rejected; the single ellipsis character is expected instead.
      EXPECT_EQ(text.find("..."), text.npos) << "ellipsis is one character: " << row.id << ' ' << language;
      // The typographic apostrophe is rejected, so texts use the plain one.
      EXPECT_EQ(text.find("’"), text.npos) << "apostrophes are plain: " << row.id << ' ' << language;
    }
    // French sets a space before the two-part punctuation marks.
    const std::string_view french = row.texts.fr;
    // Walks every :;?! in the French text; each must follow an ASCII space, and a mark at the
    // first position fails.
    for (std::size_t at = french.find_first_of(":;?!"); at != french.npos;
         at = french.find_first_of(":;?!", at + 1)) {
      EXPECT_TRUE(at > 0 && french[at - 1] == ' ') << row.id << ": " << french;
    }
  }
}

using Key = std::function<std::string(Language)>;

// One sample key: a name for failure messages, a function giving its text in a language, and the
// five expected texts.
struct Variants {
  const char* name;
  // Wraps a key call with its fixed arguments so every key can be called the same way, with the
  // language only.
  Key key;
  std::array<const char*, 5> texts;  // en, nl, de, fr, es
};

// The texts given word for word in all five languages.
const Variants givenTexts[] = {
    {"Help.windowTitle",
     [](Language l) { return l10n::Help::windowTitle(l); },
     {"Korvane Help", "Korvane-help", "Korvane – Hilfe", "Aide de Korvane", "Ayuda de Korvane"}},
    {"Header.start",
     [](Language l) { return l10n::Header::start(l); },
     {"Start", "Start", "Starten", "Démarrer", "Iniciar"}},
    {"Table.number", [](Language l) { return l10n::Table::number(l); }, {"No.", "Nr.", "Nr.", "N°", "N.º"}},
    {"Device.bytes",
     [](Language l) { return l10n::Device::bytes(1476, l); },
     {"1476 bytes", "1476 bytes", "1476 Bytes", "1476 octets", "1476 bytes"}},
    {"Simulation.minimum",
     [](Language l) { return l10n::Simulation::minimum(l); },
     {"Minimum", "Minimum", "Minimum", "Minimum", "Mínimo"}},
    {"Log.started",
     [](Language l) { return l10n::Log::started(1234, "127.0.0.1:47809", l); },
     {"Device 1234 started on 127.0.0.1:47809", "Device 1234 gestart op 127.0.0.1:47809",
      "Device 1234 gestartet auf 127.0.0.1:47809", "Device 1234 démarré sur 127.0.0.1:47809",
      "Device 1234 iniciado en 127.0.0.1:47809"}},
    {"Log.communication",
     [](Language l) { return l10n::Log::communication("disable-initiation", l); },
     {"Communication: disable-initiation", "Communicatie: disable-initiation",
      "Kommunikation: disable-initiation", "Communication : disable-initiation",
      "Comunicación: disable-initiation"}},
    {"Notice.portUnavailable",
     [](Language l) { return l10n::Notice::portUnavailable("BAC0", "Address in use", l); },
     {"UDP port BAC0 cannot be opened: Address in use. Is another program using the port?",
      "UDP-poort BAC0 kan niet worden geopend: Address in use. Gebruikt een ander programma de poort?",
      "UDP-Port BAC0 kann nicht geöffnet werden: Address in use. Verwendet ein anderes Programm den Port?",
      "Impossible d'ouvrir le port UDP BAC0 : Address in use. Un autre programme utilise-t-il le port ?",
      "No se puede abrir el puerto UDP BAC0: Address in use. ¿Lo usa otro programa?"}},
    {"Footer.counters",
     [](Language l) { return l10n::Footer::counters(0, 0, 0, 0, l); },
     {"Requests 0 · Responses 0 · Errors 0 · Subscriptions 0",
      "Verzoeken 0 · Antwoorden 0 · Fouten 0 · Abonnementen 0",
      "Anfragen 0 · Antworten 0 · Fehler 0 · Abonnements 0",
      "Requêtes 0 · Réponses 0 · Erreurs 0 · Abonnements 0",
      "Peticiones 0 · Respuestas 0 · Errores 0 · Suscripciones 0"}},
    {"Updates.checkNow",
     [](Language l) { return l10n::Updates::checkNow(l); },
     {"Check for Updates…", "Zoek naar updates…", "Nach Updates suchen …", "Rechercher les mises à jour…",
      "Buscar actualizaciones…"}},
    {"Project.notAProject",
     [](Language l) { return l10n::Project::notAProject("Plant.korvane", l); },
     {"Plant.korvane is not a Korvane project.", "Plant.korvane is geen Korvane-project.",
      "Plant.korvane ist kein Korvane-Projekt.", "Plant.korvane n'est pas un projet Korvane.",
      "Plant.korvane no es un proyecto de Korvane."}},
    {"kindName(none)",
     [](Language l) { return l10n::Simulation::kindName(Kind::Kind::none, l); },
     {"None", "Geen", "Keine", "Aucune", "Ninguna"}},
    {"kindName(counter)",
     [](Language l) { return l10n::Simulation::kindName(Kind::Kind::counter, l); },
     {"Counter", "Teller", "Zähler", "Compteur", "Contador"}},
    {"kindName(ramp)",
     [](Language l) { return l10n::Simulation::kindName(Kind::Kind::ramp, l); },
     {"Ramp", "Zaagtand", "Rampe", "Rampe", "Rampa"}},
    {"kindName(sine)",
     [](Language l) { return l10n::Simulation::kindName(Kind::Kind::sine, l); },
     {"Sine", "Sinus", "Sinus", "Sinus", "Seno"}},
    {"kindName(random)",
     [](Language l) { return l10n::Simulation::kindName(Kind::Kind::random, l); },
     {"Random", "Willekeurig", "Zufall", "Aléatoire", "Aleatorio"}},
    {"kindName(toggle)",
     [](Language l) { return l10n::Simulation::kindName(Kind::Kind::toggle, l); },
     {"Toggle", "Wisselen", "Wechseln", "Bascule", "Alternar"}},
    // Keys that are their own keys but must read exactly like another.
    {"Help.menuItem",
     [](Language l) { return l10n::Help::menuItem(l); },
     {"Korvane Help", "Korvane-help", "Korvane – Hilfe", "Aide de Korvane", "Ayuda de Korvane"}},
    // Integers go in as plain digits: no grouping, whatever the C locale says.
    {"Table.priorityHelp",
     [](Language l) { return l10n::Table::priorityHelp(16, l); },
     {"A client commands this value at priority 16. Click to release everything.",
      "Een client stuurt deze waarde aan met prioriteit 16. Klik om alles vrij te geven.",
      "Ein Client kommandiert diesen Wert mit Priorität 16. Klicken Sie, um alles freizugeben.",
      "Un client commande cette valeur à la priorité 16. Cliquez pour tout libérer.",
      "Un cliente comanda este valor con prioridad 16. Haga clic para liberarlo todo."}},
    {"Table.states",
     [](Language l) { return l10n::Table::states(-1234567, l); },
     {"-1234567 states", "-1234567 toestanden", "-1234567 Zustände", "-1234567 états", "-1234567 estados"}},
    {"Simulation.kindHelp(none)",
     [](Language l) { return l10n::Simulation::kindHelp(Kind::Kind::none, l); },
     {"", "", "", "", ""}},
};

// Column i is compared with allLanguages[i], so the five texts must follow that order; an empty
// expected string, as for kindHelp(none), requires an empty result.
TEST(Texts, GivenVariantsAreExact) {
  for (const auto& given : givenTexts) {
    for (std::size_t i = 0; i < allLanguages.size(); ++i) {
      EXPECT_EQ(given.key(allLanguages[i]), given.texts[i]) << given.name << ' ' << allLanguages[i];
    }
  }
}

// These are separate keys whose texts must match in every language, so a change to one needs the
// same change to its partner.
TEST(Texts, PairedKeysReadAlike) {
  for (Language l : allLanguages) {
    EXPECT_EQ(l10n::Help::menuItem(l), l10n::Help::windowTitle(l)) << l;
    EXPECT_EQ(l10n::State::stopped(l), l10n::Log::stopped(l)) << l;
    EXPECT_EQ(l10n::Device::name(l), l10n::Table::name(l)) << l;
    EXPECT_EQ(l10n::Device::description(l), l10n::Table::description(l)) << l;
  }
}

// These keys take no language and give the same text whatever the current language is.
TEST(Texts, LanguageFreeKeys) {
  EXPECT_EQ(l10n::Header::appName(), "Korvane");
  EXPECT_EQ(l10n::Header::deviceTitle(4194302), "Device 4194302");
  EXPECT_EQ(l10n::Header::deviceTitle(0), "Device 0");
  EXPECT_EQ(l10n::Device::readPropertyMultiple(), "ReadPropertyMultiple");
  EXPECT_EQ(l10n::Table::csv(), "CSV…");
  EXPECT_EQ(l10n::Table::numbered("Supply temperature", 12), "Supply temperature 12");
  // An empty name still gets the joining space, and the largest 32-bit unsigned value is written
  // in full.
  EXPECT_EQ(l10n::Table::numbered("", 4294967295U), " 4294967295");
  EXPECT_EQ(l10n::Menu::simulator(), "Simulator");
  EXPECT_EQ(l10n::Errors::ok(), "OK");
  EXPECT_EQ(l10n::Simulation::kindHelp(Kind::Kind::none), "");
}

// Every formatted key puts every argument in its place in every language: nothing in braces is left.
TEST(Texts, FormattedKeysPlaceEveryArgument) {
  // Each expected argument is searched for as written, and some include surrounding characters:
  // "(warmstart)" needs parentheses around it, and " 22 " spaces on both sides, in every language.
  const struct {
    const char* name;
    Key key;
    std::vector<std::string> arguments;
  } cases[] = {
      {"Device.bytes", [](Language l) { return l10n::Device::bytes(-7, l); }, {"-7"}},
      {"Table.priorityHelp", [](Language l) { return l10n::Table::priorityHelp(7, l); }, {"7"}},
      {"Table.states", [](Language l) { return l10n::Table::states(4194302, l); }, {"4194302"}},
      {"Project.notAProject", [](Language l) { return l10n::Project::notAProject("A.json", l); }, {"A.json"}},
      {"Project.alreadyRunningMessage",
       [](Language l) { return l10n::Project::alreadyRunningMessage("/home/ann/.local/share/Korvane", l); },
       {"/home/ann/.local/share/Korvane"}},
      {"Project.cannotLockMessage",
       [](Language l) { return l10n::Project::cannotLockMessage("/home/ann/.local/share/Korvane", "R7", l); },
       {"/home/ann/.local/share/Korvane", "R7"}},
      {"Project.keptBeside",
       [](Language l) { return l10n::Project::keptBeside("/home/ann/.local/share/Korvane/p.json", l); },
       {"/home/ann/.local/share/Korvane/p.json"}},
      {"Project.keptButNotBeside",
       [](Language l) { return l10n::Project::keptButNotBeside("/home/ann/p.json: Disk full", l); },
       {"/home/ann/p.json: Disk full"}},
      {"Project.changesNotSaved",
       [](Language l) { return l10n::Project::changesNotSaved("/home/ann/p.json: Disk full", l); },
       {"/home/ann/p.json: Disk full"}},
      {"Notice.portUnavailable",
       [](Language l) { return l10n::Notice::portUnavailable("P9", "R8", l); },
       {"P9", "R8"}},
      {"Log.started",
       [](Language l) { return l10n::Log::started(4194302, "0.0.0.0:47808", l); },
       {"4194302", "0.0.0.0:47808"}},
      {"Log.communication", [](Language l) { return l10n::Log::communication("enable", l); }, {"enable"}},
      {"Log.restart",
       [](Language l) { return l10n::Log::restart("warmstart", "10.0.0.2:47808", l); },
       {"(warmstart)", "10.0.0.2:47808"}},
      {"Footer.counters",
       [](Language l) { return l10n::Footer::counters(1476, 22, 333, 4, l); },
       {" 1476 ", " 22 ", " 333 ", " 4"}},
      {"Updates.available", [](Language l) { return l10n::Updates::available("2.1", l); }, {"Korvane 2.1 "}},
      {"Updates.availableMessage",
       [](Language l) { return l10n::Updates::availableMessage("1.0.3", l); },
       {"1.0.3"}},
      {"Updates.upToDateMessage",
       [](Language l) { return l10n::Updates::upToDateMessage("1.0.4", l); },
       {"Korvane 1.0.4 "}},
      {"Updates.checkFailedMessage",
       [](Language l) { return l10n::Updates::checkFailedMessage("Timed out", l); },
       {"Timed out"}},
      {"Errors.saveFailed",
       [](Language l) { return l10n::Errors::saveFailed("Disk full", l); },
       {"Disk full"}},
  };
  for (const auto& c : cases) {
    for (Language l : allLanguages) {
      const std::string text = c.key(l);
      // No opening brace may be left; the arguments here contain no braces, so any brace in the
      // output is an unfilled placeholder.
      EXPECT_EQ(text.find('{'), text.npos) << c.name << ' ' << l << ": " << text;
      for (const auto& argument : c.arguments) {
        // Each argument must appear somewhere in the output, in whatever place the language puts
        // it.
        EXPECT_NE(text.find(argument), text.npos) << c.name << ' ' << l << ": " << text;
      }
    }
  }
}

TEST(Texts, ArgumentsAreInsertedAsGivenInOnePass) {
  // Arguments that look like placeholders or printf specifiers come out unchanged, so substitution
  // does not rescan inserted text.
  EXPECT_EQ(l10n::Notice::portUnavailable("{reason}", "%1 {port} %2", Language::en),
            "UDP port {reason} cannot be opened: %1 {port} %2. Is another program using the port?");
  EXPECT_EQ(l10n::Log::restart("{who}", "{kind}", Language::en),
            "Restart ({who}) by {kind}: priorities and subscriptions cleared");
  EXPECT_EQ(l10n::Table::numbered("{n}", 3), "{n} 3");
  // An empty argument leaves nothing after the colon and its space.
  EXPECT_EQ(l10n::Errors::saveFailed("", Language::de), "Speichern fehlgeschlagen: ");
}

}  // namespace
