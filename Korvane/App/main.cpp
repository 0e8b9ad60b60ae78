#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "Korvane/App/KorvaneApplication.hpp"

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

  korvane::KorvaneApplication korvane;
  korvane.launch();
  return QApplication::exec();
}
