#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "Korvane/App/KorvaneApplication.hpp"
#include "Korvane/App/RunningCopy.hpp"
#include "Korvane/Model/ModelParts.hpp"

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Without a display Qt would abort with a long message; one line says what is missing.
bool hasDisplay() {
  return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!hasDisplay()) {
    std::fputs("korvane: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
               stderr);
    return EXIT_FAILURE;
  }
  korvane::KorvaneApplication::nameApplication();
  QApplication application(argc, argv);

  // One copy per data folder: a later launch hands over to the running copy before it reads the
  // project, so it can never write its older state over the running copy's work.
  korvane::RunningCopy copy(korvane::ModelEnvironment::standard().dataFolder);
  if (const auto ended = korvane::KorvaneApplication::endUnlessFirstCopy(copy)) return *ended;

  korvane::KorvaneApplication korvane({}, copy.lock());
  QObject::connect(&copy, &korvane::RunningCopy::showWindowRequested, &korvane,
                   &korvane::KorvaneApplication::showMainWindow);
  // A later launch meanwhile waits for the folder instead of a window.
  QObject::connect(&korvane, &korvane::KorvaneApplication::ending, &copy, &korvane::RunningCopy::beginEnding);
  korvane.launch();
  return QApplication::exec();
}
