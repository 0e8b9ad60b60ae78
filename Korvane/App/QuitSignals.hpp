#pragma once

#include <QObject>

class QSocketNotifier;

namespace korvane {

// SIGTERM, SIGINT and SIGHUP (the terminal the program was started from is closed, the session ends)
// as a Qt signal on the main thread: the handler only writes one byte into a
// pipe, and a socket notifier reads it in the event loop, where the orderly quit can run. A quit
// signal always ends the program: the first one asks for the orderly quit and gives it `orderlyQuitBound`
// (should the main thread be stuck, the system's alarm signal ends the process then). Hang-ups and
// terminations come in twos without anyone asking twice (a closed terminal: the shell's hang-up, then
// the system's as the shell exits; a session's end: a termination, then the hang-up), so after the
// first quit signal they only nudge the quit under way, which still writes the project. Only a second
// Ctrl+C (SIGINT) is the user's "end now": it ends the process at once, as its default does.
class QuitSignals : public QObject {
  Q_OBJECT

 public:
  // Far beyond what stopping the device and writing the project take, even on a slow disk.
  static constexpr unsigned orderlyQuitBound = 30;  // seconds

  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 signals:
  void received();

 private:
  void drain();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace korvane
