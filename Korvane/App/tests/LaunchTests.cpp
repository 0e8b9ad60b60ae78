#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Korvane/App/KorvaneApplication.hpp"
#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Model/tests/FeedServer.hpp"
#include "Korvane/Views/Window/MainWindow.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

using testing::FeedServer;
using namespace std::chrono_literals;

const QString feedPath = QStringLiteral("/software/korvane/latest.json");

// The process as main() sets it up: the application named the same way, a QApplication on the
// offscreen platform, and a home folder of its own so the user's settings and project stay untouched.
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(home_->isValid());
    qputenv("HOME", home_->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home_->filePath(QStringLiteral("data")).toUtf8());
    KorvaneApplication::nameApplication();
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    home_.reset();
  }

 private:
  int argc_ = 1;
  char name_[8] = "korvane";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Runs the event loop until the condition holds or the bound passes; gives the condition.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  QTimer::singleShot(bound, &loop, &QEventLoop::quit);
  poll.start(10);
  if (!condition()) loop.exec();
  return condition();
}

void runEventsFor(std::chrono::milliseconds span) {
  waitFor([] { return false; }, span);
}

// The program's own settings store, as the application opens it.
QSettings userSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvane"),
                   QStringLiteral("Korvane"));
}

template <typename Widget>
Widget* openWindow(const QString& objectName = {}) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<Widget*>(widget);
    if (window && window->isVisible() && (objectName.isEmpty() || window->objectName() == objectName))
      return window;
  }
  return nullptr;
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.isListening());
    // A feed that names no newer version: an automatic check that runs shows nothing.
    server_.answer(
        feedPath,
        {.status = 200,
         .body =
             QJsonDocument(QJsonObject{{"version", "0"}, {"download", "/download"}, {"page", "/notes.html"}})
                 .toJson(),
         .headers = {}});
    auto settings = userSettings();
    settings.clear();
    settings.sync();
  }

  std::unique_ptr<KorvaneApplication> launch() {
    auto application =
        std::make_unique<KorvaneApplication>(UpdateCheckerSetup{.feedAddress = server_.url(feedPath)});
    application->launch();
    return application;
  }

  qsizetype requests() const { return server_.requestedPaths().size(); }

  FeedServer server_;
};

TEST_F(LaunchTest, AsksTheFeedOnceAFewSecondsAfterLaunchWhenACheckIsDue) {
  struct Case {
    const char* name;
    std::optional<bool> automatic;
    std::optional<std::chrono::seconds> lastCheckAgo;
    int requests;
  };
  const Case cases[] = {
      {"never checked", std::nullopt, std::nullopt, 1},
      {"checked two days ago", true, 172'800s, 1},
      {"checked an hour ago", true, 3'600s, 0},
      {"automatic check off", false, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto settings = userSettings();
      settings.clear();
      if (c.automatic) settings.setValue(QStringLiteral("checkForUpdatesAutomatically"), *c.automatic);
      if (c.lastCheckAgo) {
        settings.setValue(QStringLiteral("lastUpdateCheck"),
                          QDateTime::currentDateTimeUtc().addSecs(-c.lastCheckAgo->count()));
      }
      settings.sync();
    }
    const auto before = requests();
    const auto application = launch();

    // The window comes first; the feed is asked only after the launch wait.
    runEventsFor(1s);
    EXPECT_EQ(requests(), before) << "asked the feed at once";
    if (c.requests > 0) {
      EXPECT_TRUE(waitFor([&] { return requests() > before; }, 20s)) << "never asked the feed";
    }
    // Well past the launch wait, no second request follows (and none at all when none is due).
    runEventsFor(c.requests > 0 ? 2s : 6s);
    EXPECT_EQ(requests() - before, c.requests);
  }
}

// What a desktop platform shows in the title bar: the window's title, followed by the
// application's display name when one is set and the title does not end with it already.
QString titleBarText(const QWindow& window) {
  // Without a display name of its own, the application reports its name as the display name.
  const QString name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(QStringLiteral("no display name"));
  const bool displayNameSet = QGuiApplication::applicationDisplayName() != QStringLiteral("no display name");
  const QString displayName = QGuiApplication::applicationDisplayName();
  QCoreApplication::setApplicationName(name);
  if (!displayNameSet || window.title().endsWith(displayName)) return window.title();
  return window.title() + QStringLiteral(" \u2014 ") + displayName;
}

TEST_F(LaunchTest, EachWindowTitleNamesTheProgramOnce) {
  userSettings().setValue(QStringLiteral("checkForUpdatesAutomatically"), false);
  const QString stopped = toQString(l10n::State::stopped());
  struct Case {
    std::string deviceName;
    QString title;
  };
  const Case cases[] = {
      {"AHU-01", QStringLiteral("AHU-01 \u2014 ") + stopped},
      {"", toQString(l10n::Header::appName()) + QStringLiteral(" \u2014 ") + stopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deviceName);
    {
      // The project the program opens at launch names the device.
      ModelParts project(ModelEnvironment::standard());
      auto device = project.document().device();
      device.name = c.deviceName;
      project.document().setDevice(device);
      project.document().saveNow();
    }
    const auto application = launch();
    auto* main = openWindow<MainWindow>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->windowHandle(), nullptr);
    EXPECT_EQ(titleBarText(*main->windowHandle()).toStdString(), c.title.toStdString());

    QApplication::setActiveWindow(main);
    QTest::keyClick(main, Qt::Key_F1);
    auto* help = openWindow<QWidget>(QStringLiteral("help"));
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->windowHandle(), nullptr);
    EXPECT_EQ(titleBarText(*help->windowHandle()).toStdString(), l10n::Help::windowTitle());
  }
}

}  // namespace
}  // namespace korvane
