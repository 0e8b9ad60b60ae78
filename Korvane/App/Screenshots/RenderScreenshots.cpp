// Renders the main window with the example project running, in the light and the dark scheme,
// with the log shown and the device settings open, to PNG files for review:
//   korvane_screenshots OUTPUT_FOLDER
// or, with --least-width, the window at its least width in the process's language (LANGUAGE and
// the like), stopped with the port BAC1 and running:
//   korvane_screenshots OUTPUT_FOLDER --least-width
// Run it on the offscreen platform (scripts/screenshots does).

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHostAddress>
#include <QPainter>
#include <QStyle>
#include <QUdpSocket>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "Korvane/App/Screenshots/OffscreenRun.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Controls/AnchoredPopup.hpp"
#include "Korvane/Views/Header/HeaderBar.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Localization/L10n.hpp"

namespace {

using namespace korvane;
using screenshots::freePort;
using screenshots::OffscreenSimulator;
using screenshots::spin;

enum class Scheme { light, dark };

QPalette paletteFor(Scheme scheme) {
  QPalette palette = QApplication::style()->standardPalette();
  if (scheme == Scheme::light) return palette;
  const QColor window(40, 40, 42), base(30, 30, 32), text(235, 235, 235), button(58, 58, 60);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, button);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  palette.setColor(QPalette::Light, button.lighter(130));
  palette.setColor(QPalette::Midlight, button.lighter(115));
  palette.setColor(QPalette::Mid, QColor(90, 90, 92));
  palette.setColor(QPalette::Dark, QColor(20, 20, 20));
  palette.setColor(QPalette::Highlight, lightTealColor());
  palette.setColor(QPalette::HighlightedText, Qt::black);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
  }
  return palette;
}

// A few Who-Is requests, so the log and the counters have something to show.
void sendWhoIs(std::uint16_t port) {
  static const char whoIs[] = {'\x81', '\x0a', '\x00', '\x08', '\x01', '\x00', '\x10', '\x08'};
  QUdpSocket client;
  client.bind(QHostAddress::LocalHost, 0);
  for (int i = 0; i < 3; ++i) {
    client.writeDatagram(whoIs, sizeof whoIs, QHostAddress::LocalHost, port);
    spin(100);
  }
}

// A change of the desktop's appearance while the program runs: a new palette, and every widget
// polished again as the desktop's theme does.
void changeAppearance(Scheme scheme) {
  QApplication::setPalette(paletteFor(scheme));
  // A desktop theme may bring a style sheet of its own; this one changes nothing the window shows.
  qApp->setStyleSheet(QStringLiteral("QToolTip { border: 1px solid gray; }"));
  for (QWidget* widget : QApplication::allWidgets()) {
    QEvent themeChange(QEvent::ThemeChange);
    QApplication::sendEvent(widget, &themeChange);
  }
}

// The window opened in `scheme`, and switched to `changedTo` while it shows when one is given.
QImage render(Scheme scheme, std::optional<Scheme> changedTo = std::nullopt) {
  QApplication::setPalette(paletteFor(scheme));
  const std::uint16_t port = freePort();
  OffscreenSimulator simulator(std::to_string(port));
  SimulatorModel& model = simulator.model();
  MainWindow& window = simulator.window();
  model.start();
  spin(300);
  sendWhoIs(port);
  spin(300);
  if (changedTo) {
    changeAppearance(*changedTo);
    spin(100);
  }

  window.header().settingsPopover().open();
  spin(200);
  QImage image = window.grab().toImage();
  if (QFrame* popover = window.header().settingsPopover().frame()) {
    QPainter painter(&image);
    const QPoint at = popover->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
    painter.drawPixmap(at, popover->grab());
  }
  window.header().settingsPopover().close();
  model.stop();
  qApp->setStyleSheet(QString());
  return image;
}

// The window as narrow as it goes, as a user who shrinks it sees it: stopped on BAC1, so the port's
// number shows beside it, and running, so the button says Stop.
bool renderLeastWidth(const QDir& output) {
  QApplication::setPalette(paletteFor(Scheme::light));
  OffscreenSimulator simulator("BAC1", OffscreenSimulator::LogPanel::asSettingsSay);
  SimulatorModel& model = simulator.model();
  MainWindow& window = simulator.window();
  window.resize(1, MainWindow::minimumContentSize.height());
  spin(200);
  const QString code = QString::fromUtf8(l10n::twoLetterCode(l10n::currentLanguage()));
  const QString stopped = output.filePath(QStringLiteral("least-width-%1-stopped.png").arg(code));
  if (!window.grab().save(stopped)) return false;
  std::printf("%s (%d pixels wide)\n", qPrintable(stopped), window.width());

  model.setPortText(std::to_string(freePort()));
  model.start();
  spin(200);
  const QString running = output.filePath(QStringLiteral("least-width-%1-running.png").arg(code));
  const bool saved = window.grab().save(running);
  model.stop();
  if (saved) std::printf("%s (%d pixels wide)\n", qPrintable(running), window.width());
  return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  if (argc < 2) {
    std::fputs("usage: korvane_screenshots OUTPUT_FOLDER [--least-width]\n", stderr);
    return 2;
  }
  const QDir output(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(output.path());
  if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("--least-width")) {
    if (renderLeastWidth(output)) return 0;
    std::fprintf(stderr, "korvane_screenshots: could not write to %s\n", qPrintable(output.path()));
    return 1;
  }
  struct Shot {
    Scheme scheme;
    std::optional<Scheme> changedTo;
    const char* name;
  };
  for (const Shot& shot : {Shot{Scheme::light, std::nullopt, "main-light.png"},
                           Shot{Scheme::dark, std::nullopt, "main-dark.png"},
                           Shot{Scheme::light, Scheme::dark, "main-light-changed-to-dark.png"},
                           Shot{Scheme::dark, Scheme::light, "main-dark-changed-to-light.png"}}) {
    const QString path = output.filePath(QString::fromLatin1(shot.name));
    if (!render(shot.scheme, shot.changedTo).save(path)) {
      std::fprintf(stderr, "korvane_screenshots: could not write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
