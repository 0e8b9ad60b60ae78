#include "Korvane/App/QuitSignals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>

namespace korvane {

namespace {

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t quitAsked = 0;
// A hang-up the program was started to ignore (`nohup korvane`) stays ignored.
volatile sig_atomic_t hangUpIgnored = 0;

void handleQuitSignalsWith(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  if (!hangUpIgnored) sigaction(SIGHUP, &action, nullptr);
}

bool isIgnored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Only calls that are safe in a signal handler.
extern "C" void onQuitSignal(int) {
  const int saved = errno;
  if (!quitAsked) {
    quitAsked = 1;
    struct sigaction endNow {};
    endNow.sa_handler = SIG_DFL;
    sigemptyset(&endNow.sa_mask);
    sigaction(SIGINT, &endNow, nullptr);
    ::alarm(QuitSignals::orderlyQuitBound);
  }
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("korvane: no pipe for the quit signals");
    return;
  }
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);

  quitAsked = 0;
  hangUpIgnored = isIgnored(SIGHUP) ? 1 : 0;
  handleQuitSignalsWith(onQuitSignal);
}

QuitSignals::~QuitSignals() {
  if (!notifier_) return;
  // The bound stays armed: what follows (the rest of the program's end) may be where it is stuck.
  // Once a quit signal came, a hang-up or termination that follows still meets the handler, which
  // finds no pipe and leaves the end that is under way to finish (the socket of the running copy is
  // still to go); a second Ctrl+C ends the process as before.
  if (!quitAsked) handleQuitSignalsWith(SIG_DFL);
  // No end of the pipe is named any more before it is closed: a handler that runs meanwhile must not
  // write into a descriptor that another thread just opened under the same number.
  const int ends[2] = {pipeEnds[0], pipeEnds[1]};
  pipeEnds[0] = pipeEnds[1] = -1;
  ::close(ends[0]);
  ::close(ends[1]);
}

void QuitSignals::drain() {
  char bytes[16];
  while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
  }
  emit received();
}

}  // namespace korvane
