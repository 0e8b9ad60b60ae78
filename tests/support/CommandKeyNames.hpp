#pragma once

#include "Localization/CommandKeys.hpp"
#include "Localization/Language.hpp"

namespace korvane::testing {

// The keys of the program's commands as its menus and its help name them in each language, read off
// the running program (Qt names the keys, with its own translations loaded): the program only
// chooses the keys, so these are what a user of each language sees. Spanish names are the longest.
inline l10n::CommandKeys commandKeyNames(l10n::Language language) {
  switch (language) {
    case l10n::Language::en:
    case l10n::Language::nl:  // Qt's Dutch keeps the English key names
      return {.startStop = "Ctrl+R",
              .addObject = "Ctrl+Shift+D",
              .deleteObjects = "Del · Ctrl+Del",
              .newProject = "Ctrl+N",
              .openProject = "Ctrl+O",
              .saveProjectAs = "Ctrl+Shift+S",
              .exportObjects = "Ctrl+Shift+E",
              .showLog = "Ctrl+L",
              .saveLog = "Ctrl+S",
              .clearLog = "Ctrl+K",
              .help = "F1 · Ctrl+?"};
    case l10n::Language::de:
      return {.startStop = "Strg+R",
              .addObject = "Strg+Umschalt+D",
              .deleteObjects = "Entf · Strg+Entf",
              .newProject = "Strg+N",
              .openProject = "Strg+O",
              .saveProjectAs = "Strg+Umschalt+S",
              .exportObjects = "Strg+Umschalt+E",
              .showLog = "Strg+L",
              .saveLog = "Strg+S",
              .clearLog = "Strg+K",
              .help = "F1 · Strg+?"};
    case l10n::Language::fr:
      return {.startStop = "Ctrl+R",
              .addObject = "Ctrl+Maj+D",
              .deleteObjects = "Suppr · Ctrl+Suppr",
              .newProject = "Ctrl+N",
              .openProject = "Ctrl+O",
              .saveProjectAs = "Ctrl+Maj+S",
              .exportObjects = "Ctrl+Maj+E",
              .showLog = "Ctrl+L",
              .saveLog = "Ctrl+S",
              .clearLog = "Ctrl+K",
              .help = "F1 · Ctrl+?"};
    case l10n::Language::es:
      return {.startStop = "Control+R",
              .addObject = "Control+Mayúsculas+D",
              .deleteObjects = "Suprimir · Control+Suprimir",
              .newProject = "Control+N",
              .openProject = "Control+O",
              .saveProjectAs = "Control+Mayúsculas+S",
              .exportObjects = "Control+Mayúsculas+E",
              .showLog = "Control+L",
              .saveLog = "Control+S",
              .clearLog = "Control+K",
              .help = "F1 · Control+?"};
  }
  return {};
}

}  // namespace korvane::testing
