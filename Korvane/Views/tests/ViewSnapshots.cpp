/*
 * Renders the help window and the notice banners in light and dark palettes and saves each as a
 * PNG to inspect by eye. The fixture's SetUp skips each test unless the folder variable is set,
 * and it creates that folder. save() shows a widget, runs events for a fixed wait, grabs the
 * widget and writes it under a name built from the language's two-letter code and the shot.
 * Nothing is compared; each test fails only if a picture cannot be written.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>
#include <cstdlib>

#include "Assets/Assets.hpp"
#include "Korvane/Model/tests/ModelFixture.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Help/HelpView.hpp"
#include "Korvane/Views/Notices/NoticeBanner.hpp"
#include "Korvane/Views/Notices/NoticeBanners.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/tests/WidgetEvents.hpp"
#include "Localization/L10n.hpp"

// Pictures of the help window and the notices for a person to look at, written only when
// KORVANE_VIEW_SNAPSHOTS names a folder (for instance one inside the build folder).
namespace {

using korvane::HelpView;
using korvane::ListenAddress;
using korvane::NoticeBanner;
using korvane::NoticeBanners;
using korvane::NoticeInputs;
using korvane::SimulatorState;
using l10n::Language;

// A fixed dark palette, so the dark shots do not depend on the desktop's scheme; Highlight and
// Link are teals.
QPalette darkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(40, 40, 42));
  palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
  palette.setColor(QPalette::Base, QColor(30, 30, 32));
  palette.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
  palette.setColor(QPalette::Text, QColor(235, 235, 235));
  palette.setColor(QPalette::Button, QColor(55, 55, 58));
  palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
  palette.setColor(QPalette::Highlight, QColor(0, 110, 113));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Mid, QColor(80, 80, 84));
  palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  palette.setColor(QPalette::Link, QColor(76, 198, 201));
  return palette;
}

class ViewSnapshots : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("KORVANE_VIEW_SNAPSHOTS");
    // An empty value skips as well as an unset one.
    if (!folder || !*folder) GTEST_SKIP() << "set KORVANE_VIEW_SNAPSHOTS to a folder to write the pictures";
    dir_ = QDir(QString::fromLocal8Bit(folder));
    // mkpath(".") creates the folder with its parents if missing; if it cannot, the test fails
    // before drawing anything.
    ASSERT_TRUE(dir_.mkpath(QStringLiteral(".")));
    // Icons asked for by theme name resolve from Adwaita where the platform theme has none.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  }

  void save(QWidget& widget, const QString& name) {
    widget.show();
    // The predicate never holds, so the wait always runs its full length.
    processEventsUntil([] { return false; }, 350);  // let layouts and animations settle
    // A file that cannot be written fails the test.
    ASSERT_TRUE(widget.grab().save(dir_.filePath(name + QStringLiteral(".png"))));
  }

  QDir dir_;
};

// In the process's language (LANGUAGE and the like), with the screenshots compiled into the
// program; scripts/screenshots runs this once per language it shows.
TEST_F(ViewSnapshots, HelpWindow) {
  const Language language = l10n::currentLanguage();
  // The keys the help names are the program's own commands'.
  korvane::testing::ModelFixture files;
  korvane::SimulatorModel& model = files.make();  // before its parts are asked for their settings
  const l10n::CommandKeys keys = korvane::CommandActions(model, files.parts->settings()).keys();
  const QString code = QString::fromUtf8(l10n::twoLetterCode(language));
  // topic is the row selected in the topic list, dark picks darkPalette(), and name ends the file
  // name.
  struct Shot {
    int topic;
    bool dark;
    const char* name;
  };
  for (const Shot& shot :
       {Shot{0, false, "start-light"}, Shot{0, true, "start-dark"}, Shot{1, true, "objects-dark"},
        Shot{4, false, "password-light"}, Shot{8, true, "shortcuts-dark"}}) {
    // A fresh view for each shot, so no selection or palette carries over from the previous one.
    HelpView view(l10n::Help::topics(keys, language), {language, assets::defaultResourceRoot()});
    if (shot.dark) view.setPalette(darkPalette());
    view.resize(900, 640);
    // Selecting the row decides which topic page the picture shows.
    view.topicList()->item(shot.topic)->setSelected(true);
    save(view, QStringLiteral("help-%1-%2").arg(code, QString::fromLatin1(shot.name)));
  }
  HelpView searching(l10n::Help::topics(keys, language), {language, assets::defaultResourceRoot()});
  searching.resize(900, 640);
  // A query that matches no topic, to picture the empty result.
  searching.searchField()->setText(QStringLiteral("nothing like this"));
  save(searching, QStringLiteral("help-%1-no-topics").arg(code));
}

TEST_F(ViewSnapshots, Notices) {
  // The same scene is drawn light, then dark, in a fresh area each time.
  for (const bool dark : {false, true}) {
    QWidget area;
    area.resize(1000, 420);
    if (dark) area.setPalette(darkPalette());
    area.setAutoFillBackground(true);
    // A control under the banners' area shows how the notices sit over content.
    auto* beneath = new QPushButton(QStringLiteral("A button beneath"), &area);
    beneath->move(20, 20);
    auto* notices = new NoticeBanners(&area, l10n::currentLanguage());
    // A start problem, a running state, any-interface listening and disabled initiation are set
    // together so that several notices show at once.
    NoticeInputs inputs;
    inputs.startProblem = l10n::Notice::portUnavailable("47808", "Address already in use");
    inputs.state = SimulatorState::running;
    inputs.listenAddress = ListenAddress::anyInterface;
    inputs.communication = bacnet::DeviceCommunicationControl::Mode::disableInitiation;
    notices->setInputs(inputs);
    // None of the notices can be dismissed; a banner that could shows its close button.
    auto* dismissable = new NoticeBanner("exclamationmark.triangle.fill", korvane::warningColor(),
                                         QString::fromStdString(l10n::Notice::initiationDisabled()), &area);
    dismissable->setOnDismiss([] {});
    // The height comes from heightForWidth(520), so the wrapped message fits at that width.
    dismissable->setGeometry(20, 70, 520, dismissable->heightForWidth(520));
    // Saved as notices-<code>-light or notices-<code>-dark.
    save(area, QStringLiteral("notices-%1-%2")
                   .arg(QString::fromUtf8(l10n::twoLetterCode(l10n::currentLanguage())),
                        dark ? QStringLiteral("dark") : QStringLiteral("light")));
  }
}

}  // namespace
