// Qt's own dialogs speak the program's language: the system's Qt translations are loaded for it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>

#include "Korvane/App/QtTranslations.hpp"

namespace korvane {
namespace {

// The texts of a file dialog's buttons, as Qt draws its own dialog (the desktop's own dialog would
// come from another process).
QStringList openDialogButtons() {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList texts;
  for (const QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
    texts.push_back(button->text());
  texts.sort();
  return texts;
}

TEST(QtTranslations, QtsOwnFileDialogSpeaksTheProgramsLanguage) {
  EXPECT_EQ(installQtTranslations(l10n::Language::en), nullptr) << "Qt's texts are English already";
  const QStringList english = openDialogButtons();
  EXPECT_TRUE(english.contains(QStringLiteral("Cancel"))) << english.join(u'|').toStdString();

  for (const l10n::Language language :
       {l10n::Language::nl, l10n::Language::de, l10n::Language::fr, l10n::Language::es}) {
    SCOPED_TRACE(language);
    const auto translations = installQtTranslations(language);
    ASSERT_NE(translations, nullptr) << "the system's Qt translations are missing (scripts/install-deps)";
    const QStringList translated = openDialogButtons();
    EXPECT_EQ(translated.size(), english.size());
    EXPECT_FALSE(translated.contains(QStringLiteral("Cancel"))) << translated.join(u'|').toStdString();
    if (language == l10n::Language::de) {
      EXPECT_TRUE(translated.contains(QStringLiteral("Abbrechen"))) << translated.join(u'|').toStdString();
    }
  }
  EXPECT_EQ(openDialogButtons(), english) << "a translator gone is uninstalled";
}

}  // namespace
}  // namespace korvane
