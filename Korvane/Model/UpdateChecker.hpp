#pragma once

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

#include "Korvane/Model/UpdateFeed.hpp"
#include "Korvane/Model/UpdateFeedFetcher.hpp"
#include "Korvane/Model/UpdatePresenter.hpp"

namespace korvane {

// Where the checker looks and what it compares with. The defaults are the built-in feed address
// and this build's version; tests give their own server and clock.
struct UpdateCheckerSetup {
  QUrl feedAddress = builtInFeedAddress();
  QString installedVersion = builtInVersion();
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

  static QUrl builtInFeedAddress();
  // This build's version, or "0" when the build names none.
  static QString builtInVersion();
};

// Looks for a newer version on the maker's web server, once after launch when the last successful
// check is a day old and whenever the user asks. It never downloads anything: a newer version is
// offered through the presenter, which may open the feed's download or release-notes page.
// Lives on the main thread for the whole run.
class UpdateChecker : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY automaticChanged)
  Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

 public:
  // How long the launch check waits before it asks the feed, so the window is up first.
  static constexpr std::chrono::seconds launchDelay{3};
  // How old the last successful check must be before the launch check runs again.
  static constexpr std::chrono::seconds checkInterval{86'400};

  UpdateChecker(QSettings& settings, UpdatePresenter& presenter, UpdateCheckerSetup setup = {},
                QObject* parent = nullptr);

  // Whether the launch check is on ("checkForUpdatesAutomatically"). Turning it on starts no check.
  bool automatic() const { return automatic_; }
  void setAutomatic(bool automatic);

  // True while a check waits for the server; the menu item is disabled meanwhile.
  bool checking() const { return checking_; }

  // The launch check: decides at once whether a check is due (the switch is on and the last
  // successful check is absent or at least `checkInterval` old; a last check dated in the future is
  // not due) and, when it is, runs an automatic check after `wait` (at once for a wait of zero).
  void checkIfDue(std::chrono::milliseconds wait);
  // The user's check from the menu.
  void checkNow();

 signals:
  void automaticChanged(bool automatic);
  void checkingChanged(bool checking);

 private:
  enum class CheckOrigin { automatic, user };

  void check(CheckOrigin origin);
  void finish(CheckOrigin origin, const FeedFetchResult& result);
  void offer(const UpdateFeed& feed, CheckOrigin origin);
  void open(const QString& link);
  void setChecking(bool checking);

  QSettings& settings_;
  UpdatePresenter& presenter_;
  QString installedVersion_;
  std::function<QDateTime()> now_;
  UpdateFeedFetcher fetcher_;
  bool automatic_ = true;
  bool checking_ = false;
};

}  // namespace korvane
