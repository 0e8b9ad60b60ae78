#pragma once

#include <QString>
#include <QUrl>
#include <vector>

namespace korvane {

// The buttons of the new-version alert.
enum class UpdateChoice { download, whatsNew, later, skipVersion };

// The button text of a choice, in the current language.
QString updateChoiceText(UpdateChoice choice);

// The new-version alert. The title holds the version named by the feed, so it is untrusted text.
struct UpdateAvailableAlert {
  QString title;
  QString message;
  // The buttons from left to right; the first is the default button. "Skip This Version" is only
  // offered when the check was not asked for by the user.
  std::vector<UpdateChoice> choices;
};

// What the update check shows and opens. The window implements it with application-modal message
// boxes; each call returns once the user has answered. Every title and message must be shown as
// plain text, never as rich text: parts of them come from the network.
class UpdatePresenter {
 public:
  virtual ~UpdatePresenter() = default;

  virtual UpdateChoice showUpdateAvailable(const UpdateAvailableAlert& alert) = 0;
  virtual void showUpToDate(const QString& title, const QString& message) = 0;
  virtual void showCheckFailed(const QString& title, const QString& message) = 0;

  // Opens a link that the checker has already accepted. By default the desktop's handler for the
  // link's scheme (the web browser) opens it.
  virtual void openLink(const QUrl& link);

 protected:
  UpdatePresenter() = default;
  UpdatePresenter(const UpdatePresenter&) = default;
  UpdatePresenter& operator=(const UpdatePresenter&) = default;
};

}  // namespace korvane
