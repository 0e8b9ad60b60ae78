// The new-version alert as the program shows it: the real message box, raised by a check against a
// feed on the loopback address, and read from the screen as the user sees it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/UpdateChecker.hpp"
#include "Korvane/Model/tests/FeedServer.hpp"
#include "Korvane/Views/Window/MessageBoxUpdatePresenter.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::FeedServer;

// Gives dialogs one desktop's button layout; everything else is the application's own style.
class ButtonLayoutStyle : public QProxyStyle {
 public:
  ButtonLayoutStyle(const QString& base, QDialogButtonBox::ButtonLayout layout)
      : QProxyStyle(QStyleFactory::create(base)), layout_(layout) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_DialogButtonLayout) return layout_;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }

 private:
  QDialogButtonBox::ButtonLayout layout_;
};

// The program's presenter; only the opening of links is recorded instead of starting a browser.
class RecordingLinks : public MessageBoxUpdatePresenter {
 public:
  using MessageBoxUpdatePresenter::MessageBoxUpdatePresenter;
  void openLink(const QUrl& link) override { opened.push_back(link); }
  std::vector<QUrl> opened;
};

// What the alert showed: its buttons' texts from left to right on the screen, and the default one.
struct ShownAlert {
  QStringList buttons;
  QString defaultButton;
};

// A row of button texts, readable in a failure.
std::string row(const QStringList& texts) {
  return texts.join(QStringLiteral(" | ")).toStdString();
}

// Reads the alert once it is up and answers it with `answer`.
ShownAlert readAndAnswer(QMessageBox& box, const std::function<void(QMessageBox&)>& answer) {
  QList<QAbstractButton*> buttons;
  for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
    if (button->isVisible()) buttons.push_back(button);
  }
  std::ranges::sort(buttons, {},
                    [](const QAbstractButton* button) { return button->mapToGlobal(QPoint()).x(); });
  ShownAlert shown;
  for (const QAbstractButton* button : buttons) shown.buttons.push_back(button->text());
  if (box.defaultButton() != nullptr) shown.defaultButton = box.defaultButton()->text();
  answer(box);
  return shown;
}

// Runs `start`, waits for the application-modal alert it raises, and answers it; none when no alert
// came up within the bound.
std::optional<ShownAlert> alertOf(const std::function<void()>& start,
                                  const std::function<void(QMessageBox&)>& answer) {
  std::optional<ShownAlert> shown;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (shown || box == nullptr || !box->isVisible()) return;
    shown = readAndAnswer(*box, answer);
    loop.quit();
  });
  QTimer::singleShot(10s, &loop, &QEventLoop::quit);
  poll.start(10);
  start();
  if (!shown) loop.exec();
  return shown;
}

TEST(UpdateAlert, ButtonsStandInTheirOwnOrderOnEveryDesktopsLayout) {
  const QString feedPath = QStringLiteral("/software/korvane/latest.json");
  FeedServer server;
  ASSERT_TRUE(server.isListening());
  server.answer(
      feedPath,
      {.status = 200,
       .body =
           QJsonDocument(QJsonObject{{"version", "99"}, {"download", "/download"}, {"page", "/notes.html"}})
               .toJson(),
       .headers = {}});
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  QWidget window;
  RecordingLinks presenter(window);
  UpdateChecker checker(settings, presenter,
                        UpdateCheckerSetup{.feedAddress = server.url(feedPath), .installedVersion = "1.0"});
  ASSERT_TRUE(checker.automatic());

  const QString later = toQString(l10n::Updates::later());
  const QStringList byTheUser{toQString(l10n::Updates::download()), toQString(l10n::Updates::whatsNew()),
                              later};
  const QStringList automatic = byTheUser + QStringList{toQString(l10n::Updates::skipVersion())};
  const struct {
    const char* desktop;
    QDialogButtonBox::ButtonLayout layout;
  } desktops[] = {
      {"Windows", QDialogButtonBox::WinLayout},     {"macOS", QDialogButtonBox::MacLayout},
      {"KDE", QDialogButtonBox::KdeLayout},         {"GNOME", QDialogButtonBox::GnomeLayout},
      {"Android", QDialogButtonBox::AndroidLayout},
  };
  const QString ownStyle = QApplication::style()->name();
  for (const auto& desktop : desktops) {
    SCOPED_TRACE(desktop.desktop);
    QApplication::setStyle(new ButtonLayoutStyle(ownStyle, desktop.layout));

    // The launch check, due as nothing was checked before; answered by a click on Later.
    settings.remove(QStringLiteral("lastUpdateCheck"));
    const auto launch = alertOf([&] { checker.checkIfDue(0ms); },
                                [&](QMessageBox& box) {
                                  for (QAbstractButton* button : box.buttons()) {
                                    if (button->text() == later) QTest::mouseClick(button, Qt::LeftButton);
                                  }
                                });
    ASSERT_TRUE(launch);
    EXPECT_EQ(row(launch->buttons), row(automatic));
    EXPECT_EQ(launch->defaultButton, automatic.front());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.checking(); }));

    // The user's check; Escape is Later too.
    const auto asked =
        alertOf([&] { checker.checkNow(); }, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    ASSERT_TRUE(asked);
    EXPECT_EQ(row(asked->buttons), row(byTheUser));
    EXPECT_EQ(asked->defaultButton, byTheUser.front());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.checking(); }));
  }
  QApplication::setStyle(QStyleFactory::create(ownStyle));
  EXPECT_TRUE(presenter.opened.empty()) << "Later opens nothing";
  EXPECT_FALSE(settings.contains(QStringLiteral("skippedUpdateVersion")));
}

}  // namespace
}  // namespace korvane
