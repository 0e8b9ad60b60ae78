/*
 * Checks the update feed and reports through the presenter. The launch check (checkIfDue) and the
 * menu check (checkNow) both go through check, which runs one fetch at a time. The fetcher's
 * callback runs finish, which records a successful check's time, compares versions, and then
 * either offers the update or, for a user check only, says that the build is up to date or that
 * the check failed. Three QSettings keys keep the switch, the time of the last successful check
 * and the skipped version. automaticChanged and checkingChanged are emitted only on a real change.
 */
#include "Korvane/Model/UpdateChecker.hpp"

#include <QTimer>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/VersionNumber.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

const QString automaticKey = QStringLiteral("checkForUpdatesAutomatically");
const QString lastCheckKey = QStringLiteral("lastUpdateCheck");
const QString skippedVersionKey = QStringLiteral("skippedUpdateVersion");

// A settings file stores a Boolean as the text "true" or "false"; anything else means on.
bool readAutomatic(const QSettings& settings) {
  const auto value = settings.value(automaticKey);
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (value.typeId() == QMetaType::QString) return value.toString() != QStringLiteral("false");
  // A missing key gives an invalid variant, whose type is neither Bool nor String, so the switch
  // reads as on.
  return true;
}

}  // namespace

QUrl UpdateCheckerSetup::builtInFeedAddress() {
  return QUrl(QStringLiteral(KORVANE_UPDATE_FEED_URL));
}

QString UpdateCheckerSetup::builtInVersion() {
  const auto version = QStringLiteral(KORVANE_VERSION);
  // With no version named, any feed version that has a positive part, such as 1.0 against 0, is
  // newer.
  return version.isEmpty() ? QStringLiteral("0") : version;
}

UpdateChecker::UpdateChecker(QSettings& settings, UpdatePresenter& presenter, UpdateCheckerSetup setup,
                             QObject* parent)
    : QObject(parent),
      settings_(settings),
      presenter_(presenter),
      installedVersion_(std::move(setup.installedVersion)),
      now_(std::move(setup.now)),
      fetcher_(std::move(setup.feedAddress)),
      automatic_(readAutomatic(settings)) {}

void UpdateChecker::setAutomatic(bool automatic) {
  // Setting the current value writes no setting and emits nothing.
  if (automatic == automatic_) return;
  automatic_ = automatic;
  settings_.setValue(automaticKey, automatic);
  emit automaticChanged(automatic);
}

void UpdateChecker::checkIfDue(std::chrono::milliseconds wait) {
  if (!automatic_) return;
  const auto last = settings_.value(lastCheckKey);
  // Only a stored, valid QDateTime counts. A missing or unreadable value makes the check due.
  if (last.typeId() == QMetaType::QDateTime && last.toDateTime().isValid()) {
    // A date in the future gives a negative age and so is not due either.
    const auto age = std::chrono::milliseconds(last.toDateTime().msecsTo(now_()));
    // A check 23 hours ago gives 82,800,000 ms, which is less than 86,400,000, so nothing runs.
    if (age < checkInterval) return;
  }
  // A zero or negative wait checks right away, inside this call.
  if (wait <= std::chrono::milliseconds::zero()) {
    check(CheckOrigin::automatic);
    return;
  }
  // The timer is bound to this object, so the check does not run if the checker is destroyed
  // first.
  QTimer::singleShot(wait, this, [this] { check(CheckOrigin::automatic); });
}

void UpdateChecker::checkNow() {
  check(CheckOrigin::user);
}

void UpdateChecker::check(CheckOrigin origin) {
  // A second request while one is running is ignored, whatever its origin. A menu check during a
  // launch check therefore shows nothing of its own.
  if (checking_) return;
  setChecking(true);
  fetcher_.fetch([this, origin](const FeedFetchResult& result) { finish(origin, result); });
}

void UpdateChecker::finish(CheckOrigin origin, const FeedFetchResult& result) {
  // A failed automatic check stays silent and stores no date, so the next launch tries again.
  if (const auto* failure = std::get_if<FeedFetchFailure>(&result)) {
    if (origin == CheckOrigin::user) {
      presenter_.showCheckFailed(
          toQString(l10n::Updates::checkFailed()),
          toQString(l10n::Updates::checkFailedMessage(failure->description.toStdString())));
    }
  } else {
    const auto& feed = std::get<UpdateFeed>(result);
    // Any decoded feed counts as a successful check and restarts the interval, whether or not it
    // is newer.
    settings_.setValue(lastCheckKey, now_());
    if (isVersion(feed.version.toStdString(), installedVersion_.toStdString())) {
      offer(feed, origin);
    } else if (origin == CheckOrigin::user) {
      presenter_.showUpToDate(toQString(l10n::Updates::upToDate()),
                              toQString(l10n::Updates::upToDateMessage(installedVersion_.toStdString())));
    }
  }
  // Cleared only after the presenter's modal alert has returned, so checking stays true while the
  // alert is open.
  setChecking(false);
}

void UpdateChecker::offer(const UpdateFeed& feed, CheckOrigin origin) {
  // Compared as exact text. A user check always offers the version, even one that was skipped.
  if (origin == CheckOrigin::automatic && settings_.value(skippedVersionKey).toString() == feed.version)
    return;
  UpdateAvailableAlert alert{
      .title = toQString(l10n::Updates::available(feed.version.toStdString())),
      .message = toQString(l10n::Updates::availableMessage(installedVersion_.toStdString())),
      .choices = {UpdateChoice::download, UpdateChoice::whatsNew, UpdateChoice::later},
  };
  if (origin == CheckOrigin::automatic) alert.choices.push_back(UpdateChoice::skipVersion);
  // later does nothing. skipVersion only stores the version, and automatic checks then pass over
  // that exact text.
  switch (presenter_.showUpdateAvailable(alert)) {
    case UpdateChoice::download:
      open(feed.download);
      break;
    case UpdateChoice::whatsNew:
      open(feed.page);
      break;
    case UpdateChoice::later:
      break;
    case UpdateChoice::skipVersion:
      settings_.setValue(skippedVersionKey, feed.version);
      break;
  }
}

void UpdateChecker::open(const QString& link) {
  // A link to anywhere but the feed's own site is dropped without a word.
  if (const auto address = trustedFeedLink(fetcher_.feedAddress(), link)) presenter_.openLink(*address);
}

void UpdateChecker::setChecking(bool checking) {
  if (checking == checking_) return;
  checking_ = checking;
  emit checkingChanged(checking);
}

}  // namespace korvane
