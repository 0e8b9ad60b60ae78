/*
 * Supplies the button texts of the update alert and the default way to open a link the checker has
 * accepted.
 */
#include "Korvane/Model/UpdatePresenter.hpp"

#include <QDesktopServices>

#include "Localization/L10n.hpp"

namespace korvane {

QString updateChoiceText(UpdateChoice choice) {
  switch (choice) {
    case UpdateChoice::download:
      return QString::fromStdString(l10n::Updates::download());
    case UpdateChoice::whatsNew:
      return QString::fromStdString(l10n::Updates::whatsNew());
    case UpdateChoice::later:
      return QString::fromStdString(l10n::Updates::later());
    case UpdateChoice::skipVersion:
      return QString::fromStdString(l10n::Updates::skipVersion());
  }
  // Reached only with a value outside the four enumerators; it gives empty text.
  return {};
}

void UpdatePresenter::openLink(const QUrl& link) {
  // openUrl's result is ignored, so a link that fails to open is not reported.
  QDesktopServices::openUrl(link);
}

}  // namespace korvane
