#pragma once

#include <QTranslator>
#include <memory>

#include "Localization/Language.hpp"

namespace korvane {

// Qt's own texts (the file dialogs, the standard buttons, the text fields' context menus) in the
// program's language, from the Qt translations the system has installed. None for English, which
// they are written in, and none when the system has no translation for the language; installed in
// the application for as long as the returned translator lives.
std::unique_ptr<QTranslator> installQtTranslations(l10n::Language language);

}  // namespace korvane
