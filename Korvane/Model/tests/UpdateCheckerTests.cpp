/*
 * Tests the update checker end to end against a local feed server. Each test sets what the server
 * answers at the feed path, builds a checker on the fixture's own settings, presenter and clock,
 * runs a check and reads what a recording presenter was shown and what landed in a settings file
 * in a temporary directory. Because checkers are given these very objects, cases reset the
 * presenter and settings in place rather than replacing them. A check is asynchronous, so the
 * helpers spin the Qt event loop until checking() turns false. The last test builds a TLS server
 * from a certificate made with the openssl tool.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "FeedServer.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/UpdateChecker.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

using testing::CannedResponse;
using testing::FeedServer;
using namespace std::chrono_literals;

// Every fake feed is served at this path, so relative links in a feed resolve against its
// directory, as in the "notes.html" case below.
const QString feedPath = QStringLiteral("/software/korvane/latest.json");

// Runs the event loop until the condition holds or the bound passes; gives the condition.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = 10s) {
  // A local loop lets the test wait for network replies without a running application loop.
  QEventLoop loop;
  QTimer poll;
  // The condition is polled every 5 ms rather than signalled, so any observable state can be
  // waited on.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  // Bounds the wait so a check that never ends fails the test instead of hanging it.
  QTimer::singleShot(bound, &loop, &QEventLoop::quit);
  poll.start(5);
  // Skipping exec when the condition already holds avoids a needless wait for the first poll.
  if (!condition()) loop.exec();
  // The condition is read again, so after a timeout the caller gets false.
  return condition();
}

// Builds the JSON a feed carries; the two link defaults are paths that resolve against the feed's
// host.
QByteArray feedJson(const QString& version,
                    const QString& download = QStringLiteral("/download/korvane.tar.gz"),
                    const QString& page = QStringLiteral("/notes.html")) {
  return QJsonDocument(QJsonObject{{"version", version}, {"download", download}, {"page", page}}).toJson();
}

// Records each alert instead of showing it; showUpdateAvailable replies with `answer`, which
// stands in for the user's choice.
class RecordingPresenter : public UpdatePresenter {
 public:
  UpdateChoice showUpdateAvailable(const UpdateAvailableAlert& alert) override {
    offers.push_back(alert);
    return answer;
  }
  void showUpToDate(const QString& title, const QString& message) override {
    upToDate.push_back({title, message});
  }
  void showCheckFailed(const QString& title, const QString& message) override {
    failures.push_back({title, message});
  }
  void openLink(const QUrl& link) override { opened.push_back(link); }

  // Counts shown dialogs only; opened links are not alerts.
  std::size_t alertCount() const { return offers.size() + upToDate.size() + failures.size(); }

  UpdateChoice answer = UpdateChoice::later;
  std::vector<UpdateAvailableAlert> offers;
  std::vector<std::pair<QString, QString>> upToDate;
  std::vector<std::pair<QString, QString>> failures;
  std::vector<QUrl> opened;
};

// Whether a check is started as a user's request (checkNow) or as the launch check (checkIfDue).
enum class Origin { automatic, user };

class UpdateCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(directory_.isValid());
    ASSERT_TRUE(server_.isListening());
  }

  // Uses the default installed version "1.2", which the expected messages below quote.
  std::unique_ptr<UpdateChecker> makeChecker(const QString& installed = QStringLiteral("1.2")) {
    return makeChecker(server_.url(feedPath), installed);
  }
  std::unique_ptr<UpdateChecker> makeChecker(const QUrl& feed, const QString& installed) {
    // The clock lambda returns now_, so the times a check records can be compared exactly.
    return std::make_unique<UpdateChecker>(
        settings_, presenter_,
        UpdateCheckerSetup{
            .feedAddress = feed, .installedVersion = installed, .now = [this] { return now_; }});
  }

  // Starts a check and waits for its end; an automatic check here is one that is due.
  void runCheck(UpdateChecker& checker, Origin origin) {
    // A user's check runs whatever the settings say.
    if (origin == Origin::user) {
      checker.checkNow();
    } else {
      // With no last check recorded, the launch check is due, as the "never checked" case of the
      // due test shows.
      settings_.remove(QStringLiteral("lastUpdateCheck"));
      checker.checkIfDue(0ms);
    }
    // An ASSERT in a void helper only returns from the helper; the calling test goes on and is
    // marked failed.
    ASSERT_TRUE(checker.checking()) << "the check did not start";
    ASSERT_TRUE(waitFor([&] { return !checker.checking(); })) << "the check did not end";
  }

  QVariant lastCheck() const { return settings_.value(QStringLiteral("lastUpdateCheck")); }
  QString settingsPath() const { return directory_.filePath(QStringLiteral("settings.ini")); }

  QTemporaryDir directory_;
  QSettings settings_{settingsPath(), QSettings::IniFormat};
  FeedServer server_;
  RecordingPresenter presenter_;
  QDateTime now_{QDate(2026, 3, 1), QTime(12, 0), Qt::UTC};
};

// An offer appears for any newer feed version, whatever the origin; an equal or older one gives an
// up-to-date note to the user and nothing to an automatic check.
TEST_F(UpdateCheckerTest, OffersANewerVersionAndReportsUpToDateOnlyToTheUser) {
  enum class Shown { offer, upToDate, nothing };
  struct Case {
    const char* feedVersion;
    Origin origin;
    Shown shown;
  };
  // "1.10" beats "1.2" because parts compare as numbers, and "1.2.0" equals "1.2" because a
  // missing part counts as 0.
  const Case cases[] = {
      {"1.3", Origin::user, Shown::offer},        {"1.10", Origin::user, Shown::offer},
      {"1.2", Origin::user, Shown::upToDate},     {"1.2.0", Origin::user, Shown::upToDate},
      {"1.1.9", Origin::user, Shown::upToDate},   {"1.3", Origin::automatic, Shown::offer},
      {"1.2", Origin::automatic, Shown::nothing}, {"1.1", Origin::automatic, Shown::nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feedVersion);
    server_.answer(feedPath, {.status = 200, .body = feedJson(c.feedVersion), .headers = {}});
    // Assigned rather than replaced, since the checker keeps using this same presenter object.
    presenter_ = RecordingPresenter{};
    // Clears the last check time and any skipped version left by the previous case.
    settings_.clear();
    auto checker = makeChecker();
    runCheck(*checker, c.origin);

    // A successful check records its time even when it shows nothing.
    EXPECT_EQ(lastCheck().toDateTime(), now_);
    switch (c.shown) {
      case Shown::offer: {
        ASSERT_EQ(presenter_.alertCount(), 1u);
        ASSERT_EQ(presenter_.offers.size(), 1u);
        const auto& offer = presenter_.offers.front();
        EXPECT_EQ(offer.title, toQString(l10n::Updates::available(c.feedVersion)));
        // The message names the installed version, not the offered one.
        EXPECT_EQ(offer.message, toQString(l10n::Updates::availableMessage("1.2")));
        std::vector<UpdateChoice> choices{UpdateChoice::download, UpdateChoice::whatsNew,
                                          UpdateChoice::later};
        // Only an automatic check offers to skip the version.
        if (c.origin == Origin::automatic) choices.push_back(UpdateChoice::skipVersion);
        EXPECT_EQ(offer.choices, choices);
        break;
      }
      case Shown::upToDate:
        ASSERT_EQ(presenter_.alertCount(), 1u);
        ASSERT_EQ(presenter_.upToDate.size(), 1u);
        EXPECT_EQ(presenter_.upToDate.front().first, toQString(l10n::Updates::upToDate()));
        EXPECT_EQ(presenter_.upToDate.front().second, toQString(l10n::Updates::upToDateMessage("1.2")));
        break;
      case Shown::nothing:
        EXPECT_EQ(presenter_.alertCount(), 0u);
        break;
    }
  }
}

// Any failure, HTTP or decoding, leaves the last check time unset and shows a failure only for the
// user's check; the automatic one stays silent.
TEST_F(UpdateCheckerTest, AFailedFetchIsReportedToTheUserOnlyAndNotRecorded) {
  struct Case {
    const char* name;
    CannedResponse response;
  };
  // A 203 carrying a valid feed still fails, so a success status alone is not enough; "no page"
  // fails because the feed needs all three strings.
  const Case cases[] = {
      {"404", {.status = 404, .body = feedJson("9.0"), .headers = {}}},
      {"500", {.status = 500, .body = feedJson("9.0"), .headers = {}}},
      {"203 with a feed", {.status = 203, .body = feedJson("9.0"), .headers = {}}},
      {"bad JSON", {.status = 200, .body = R"({"version":"9.0","download":"/d",)", .headers = {}}},
      {"no page", {.status = 200, .body = R"({"version":"9.0","download":"/d"})", .headers = {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.answer(feedPath, c.response);
    for (const auto origin : {Origin::automatic, Origin::user}) {
      presenter_ = RecordingPresenter{};
      settings_.clear();
      auto checker = makeChecker();
      runCheck(*checker, origin);

      EXPECT_FALSE(lastCheck().isValid());
      EXPECT_TRUE(presenter_.offers.empty());
      EXPECT_TRUE(presenter_.upToDate.empty());
      if (origin == Origin::automatic) {
        EXPECT_TRUE(presenter_.failures.empty());
      } else {
        ASSERT_EQ(presenter_.failures.size(), 1u);
        EXPECT_EQ(presenter_.failures.front().first, toQString(l10n::Updates::checkFailed()));
        // Only the prefix made with an empty detail is compared, so the error text that follows is
        // not pinned.
        EXPECT_TRUE(
            presenter_.failures.front().second.startsWith(toQString(l10n::Updates::checkFailedMessage(""))));
      }
    }
  }
}

// Links from the feed open only when their scheme and host match the feed's; the port is not
// compared.
TEST_F(UpdateCheckerTest, OpensOnlyLinksOnTheFeedsSchemeAndHost) {
  const auto feed = server_.url(feedPath);
  // Picks a port that differs from the server's, 10 unless the server sits on 9, so this case
  // differs from the feed only by port and is still opened.
  const auto otherPort = QStringLiteral("http://127.0.0.1:%1/k.tar.gz").arg(server_.port() == 9 ? 10 : 9);
  struct Case {
    QString download;
    QString page;
    UpdateChoice choice;
    std::optional<QUrl> opened;
  };
  const Case cases[] = {
      {"/files/k.tar.gz", "/notes.html", UpdateChoice::download, server_.url("/files/k.tar.gz")},
      {"/files/k.tar.gz", "notes.html", UpdateChoice::whatsNew, server_.url("/software/korvane/notes.html")},
      {QStringLiteral("http://localhost:%1/k.tar.gz").arg(server_.port()), "/n", UpdateChoice::download,
       std::nullopt},
      {QStringLiteral("https://127.0.0.1:%1/k.tar.gz").arg(server_.port()), "/n", UpdateChoice::download,
       std::nullopt},
      {"http://elsewhere.example/k.tar.gz", "/n", UpdateChoice::download, std::nullopt},
      {otherPort, "/n", UpdateChoice::download, QUrl(otherPort)},
      {"/files/k.tar.gz", "/notes.html", UpdateChoice::later, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.download.toStdString());
    server_.answer(feedPath, {.status = 200, .body = feedJson("2.0", c.download, c.page), .headers = {}});
    presenter_ = RecordingPresenter{};
    presenter_.answer = c.choice;
    auto checker = makeChecker(feed, "1.2");
    runCheck(*checker, Origin::user);

    ASSERT_EQ(presenter_.offers.size(), 1u);
    // With no expected link, choosing later or a rejected link must open nothing.
    if (c.opened) {
      ASSERT_EQ(presenter_.opened.size(), 1u);
      EXPECT_EQ(presenter_.opened.front(), *c.opened);
    } else {
      EXPECT_TRUE(presenter_.opened.empty()) << presenter_.opened.front().toString().toStdString();
    }
  }
}

// While one request is pending, both checkNow and checkIfDue are dropped rather than queued.
TEST_F(UpdateCheckerTest, ACheckWhileOneWaitsIsIgnored) {
  server_.answer(feedPath, {.status = 200, .body = feedJson("1.2"), .headers = {}});
  // Keeps the first request pending at the server, so the next calls arrive mid-check.
  server_.holdAnswers();
  auto checker = makeChecker();
  checker->checkIfDue(0ms);
  // Waits until the request reaches the server, so the check is surely in flight.
  ASSERT_TRUE(waitFor([&] { return server_.requestedPaths().size() == 1; }));

  checker->checkNow();
  checker->checkIfDue(0ms);
  EXPECT_TRUE(checker->checking());
  server_.releaseAnswers();
  ASSERT_TRUE(waitFor([&] { return !checker->checking(); }));
  // The held check was automatic and the feed equals the installed version, so it shows nothing.
  EXPECT_EQ(presenter_.alertCount(), 0u);

  // A user's check afterwards runs normally; had the ignored ones been sent, they would show here.
  runCheck(*checker, Origin::user);
  // Two requests in all: the held one and this one, none from the ignored calls.
  EXPECT_EQ(server_.requestedPaths().size(), 2);
  EXPECT_EQ(presenter_.upToDate.size(), 1u);
}

// Choosing skipVersion stores the offered version; later automatic checks stay silent for it but
// still record their time, while user checks and newer versions are offered as before.
TEST_F(UpdateCheckerTest, ASkippedVersionIsSilentForAutomaticChecksOnly) {
  server_.answer(feedPath, {.status = 200, .body = feedJson("1.3"), .headers = {}});
  auto checker = makeChecker();
  presenter_.answer = UpdateChoice::skipVersion;
  runCheck(*checker, Origin::automatic);
  ASSERT_EQ(presenter_.offers.size(), 1u);
  EXPECT_EQ(settings_.value("skippedUpdateVersion").toString(), "1.3");

  presenter_ = RecordingPresenter{};
  runCheck(*checker, Origin::automatic);
  EXPECT_EQ(presenter_.alertCount(), 0u);
  EXPECT_EQ(lastCheck().toDateTime(), now_);

  // The presenter is not reset here, which is fine since the silent check before added nothing.
  runCheck(*checker, Origin::user);
  ASSERT_EQ(presenter_.offers.size(), 1u);
  // The user's offer ends with later, so skipVersion is absent.
  EXPECT_EQ(presenter_.offers.front().choices.back(), UpdateChoice::later);

  // "1.3.1" is newer than the skipped "1.3", so the skip no longer applies.
  server_.answer(feedPath, {.status = 200, .body = feedJson("1.3.1"), .headers = {}});
  presenter_ = RecordingPresenter{};
  runCheck(*checker, Origin::automatic);
  EXPECT_EQ(presenter_.offers.size(), 1u);
}

// The launch check is due from exactly 86,400 seconds after the last one; a time in the future is
// not due, a value that is not a date counts as never checked, and switching off stops it however
// old the last check is.
TEST_F(UpdateCheckerTest, TheLaunchCheckIsDueAfterADayUnlessSwitchedOff) {
  struct Case {
    const char* name;
    std::optional<QVariant> lastCheck;
    bool automatic;
    bool due;
  };
  const Case cases[] = {
      {"never checked", std::nullopt, true, true},
      {"a day less a second", now_.addSecs(-86'399), true, false},
      {"a day", now_.addSecs(-86'400), true, true},
      {"in the future", now_.addSecs(3'600), true, false},
      {"not a date", QVariant(QStringLiteral("yesterday")), true, true},
      {"switched off", std::nullopt, false, false},
      {"switched off, a week", now_.addDays(-7), false, false},
  };
  server_.answer(feedPath, {.status = 200, .body = feedJson("1.2"), .headers = {}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.clear();
    // Left unset for the never-checked cases.
    if (c.lastCheck) settings_.setValue("lastUpdateCheck", *c.lastCheck);
    const auto requestsBefore = server_.requestedPaths().size();
    auto checker = makeChecker();
    checker->setAutomatic(c.automatic);
    checker->checkIfDue(0ms);
    // Read right after checkIfDue, so it tells whether the call itself started a request.
    EXPECT_EQ(checker->checking(), c.due);
    // Lets any started check finish, so the next case starts idle.
    ASSERT_TRUE(waitFor([&] { return !checker->checking(); }));
    EXPECT_EQ(server_.requestedPaths().size() - requestsBefore, c.due ? 1 : 0);
  }
}

// The switch reads false only from a stored false; an unreadable value or no value reads as on,
// and setting it writes the settings at once.
TEST_F(UpdateCheckerTest, TheAutomaticSwitchIsStoredAtOnceAndStartsNoCheck) {
  settings_.setValue("checkForUpdatesAutomatically", false);
  // Written to disk so a second QSettings on the same file can read it.
  settings_.sync();
  {
    QSettings reopened(settingsPath(), QSettings::IniFormat);
    // Built without a setup, showing the switch is read from the settings alone.
    const UpdateChecker checker(reopened, presenter_);
    EXPECT_FALSE(checker.automatic());
  }
  settings_.setValue("checkForUpdatesAutomatically", QStringLiteral("sometimes"));
  EXPECT_TRUE(makeChecker()->automatic());
  settings_.remove("checkForUpdatesAutomatically");
  auto checker = makeChecker();
  EXPECT_TRUE(checker->automatic());

  checker->setAutomatic(false);
  EXPECT_EQ(settings_.value("checkForUpdatesAutomatically").toBool(), false);
  checker->setAutomatic(true);
  EXPECT_EQ(settings_.value("checkForUpdatesAutomatically").toBool(), true);
  EXPECT_FALSE(checker->checking());
  // No request at all proves that switching on did not start a check.
  EXPECT_TRUE(server_.requestedPaths().isEmpty());
}

// A redirect is followed only to the feed's own scheme and host, relative ones included; one to
// another host fails the check.
TEST_F(UpdateCheckerTest, RedirectsStayOnTheFeedsSchemeAndHost) {
  server_.answer("/moved.json", {.status = 200, .body = feedJson("2.0"), .headers = {}});
  struct Case {
    const char* name;
    QString location;
    bool followed;
  };
  const Case cases[] = {
      {"same host", server_.url("/moved.json").toString(), true},
      {"relative", "/moved.json", true},
      {"another host", QStringLiteral("http://localhost:%1/moved.json").arg(server_.port()), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A 302 with no body, pointing at the feed moved by this case.
    server_.answer(feedPath, {.status = 302, .body = {}, .headers = {{"Location", c.location.toUtf8()}}});
    presenter_ = RecordingPresenter{};
    const auto requestsBefore = server_.requestedPaths().size();
    auto checker = makeChecker();
    runCheck(*checker, Origin::user);

    // Counts only the requests made by this case.
    const auto moved = server_.requestedPaths().mid(requestsBefore).count("/moved.json");
    EXPECT_EQ(moved, c.followed ? 1 : 0);
    EXPECT_EQ(presenter_.offers.size(), c.followed ? 1u : 0u);
    EXPECT_EQ(presenter_.failures.size(), c.followed ? 0u : 1u);
  }
}

// The size limit is enforced on the body as it arrives, even when the body would decode.
TEST_F(UpdateCheckerTest, AnOverLongBodyFailsBeforeItIsRead) {
  // A valid feed for a newer version, padded past the limit: decoding it would offer the update.
  const QByteArray padded = feedJson("9.0") + QByteArray(UpdateFeedFetcher::maxBodySize, ' ');
  // Trailing spaces still decode, so the failure below comes from the size alone.
  ASSERT_TRUE(UpdateFeed::decode(padded).has_value());
  server_.answer(feedPath, {.status = 200, .body = padded, .headers = {}});
  auto checker = makeChecker();
  runCheck(*checker, Origin::user);

  EXPECT_TRUE(presenter_.offers.empty());
  EXPECT_EQ(presenter_.failures.size(), 1u);
  EXPECT_FALSE(lastCheck().isValid());

  // A feed of exactly the limit still reads.
  const QByteArray fits = feedJson("9.0");
  // Padding brings the body to exactly maxBodySize bytes.
  server_.answer(feedPath, {.status = 200,
                            .body = fits + QByteArray(UpdateFeedFetcher::maxBodySize - fits.size(), ' '),
                            .headers = {}});
  runCheck(*checker, Origin::user);
  EXPECT_EQ(presenter_.offers.size(), 1u);
}

// A certificate and key made for this run; none when the openssl tool is missing.
std::optional<QSslConfiguration> selfSignedConfiguration(const QTemporaryDir& directory) {
  // Returns none so the test can skip instead of fail on machines without openssl.
  if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) return std::nullopt;
  const auto key = directory.filePath(QStringLiteral("key.pem"));
  const auto certificate = directory.filePath(QStringLiteral("certificate.pem"));
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                 "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate});
  // Waits up to 60 seconds; a timeout or a non-zero exit gives none.
  if (!openssl.waitForFinished(60'000) || openssl.exitCode() != 0) return std::nullopt;
  QFile keyFile(key);
  QFile certificateFile(certificate);
  // Any file that cannot be read also gives none.
  if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly)) return std::nullopt;
  auto configuration = QSslConfiguration::defaultConfiguration();
  configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
  configuration.setLocalCertificate(QSslCertificate(&certificateFile));
  return configuration;
}

// The same server that answers a client ignoring TLS errors must fail the checker's check, with
// nothing recorded.
TEST_F(UpdateCheckerTest, ASelfSignedCertificateFailsTheCheck) {
  // Without TLS in Qt no HTTPS server or client can run, so the test is skipped.
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "this Qt has no TLS backend";
  const auto configuration = selfSignedConfiguration(directory_);
  if (!configuration) GTEST_SKIP() << "the openssl tool is missing or could not make a certificate";
  FeedServer server(*configuration);
  ASSERT_TRUE(server.isListening());
  server.answer(feedPath, {.status = 200, .body = feedJson("9.0"), .headers = {}});

  // The server does answer a client that trusts its certificate, so only the trust decides.
  QNetworkAccessManager trusting;
  QNetworkReply* probe = trusting.get(QNetworkRequest(server.url(feedPath)));
  // The probe ignores the certificate errors so its request goes through.
  QObject::connect(probe, &QNetworkReply::sslErrors, probe, [probe] { probe->ignoreSslErrors(); });
  ASSERT_TRUE(waitFor([&] { return probe->isFinished(); }));
  // The status or the error text shows whether the server works at all.
  ASSERT_EQ(probe->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
      << probe->errorString().toStdString();

  auto checker = makeChecker(server.url(feedPath), "1.2");
  runCheck(*checker, Origin::user);
  EXPECT_TRUE(presenter_.offers.empty());
  EXPECT_EQ(presenter_.failures.size(), 1u);
  EXPECT_FALSE(lastCheck().isValid());
}

}  // namespace
}  // namespace korvane
