#include "Korvane/App/QtTranslations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <string_view>

namespace korvane {

std::unique_ptr<QTranslator> installQtTranslations(l10n::Language language) {
  if (language == l10n::Language::en) return nullptr;
  auto translator = std::make_unique<QTranslator>();
  // Only the base module: the program uses no other Qt module with texts of its own.
  const std::string_view code = l10n::twoLetterCode(language);
  const QString name =
      QStringLiteral("qtbase_") + QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
  if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return nullptr;
  if (!QCoreApplication::installTranslator(translator.get())) return nullptr;
  return translator;
}

}  // namespace korvane
