#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "Korvane/Model/DataFolderLock.hpp"

class QDeadlineTimer;

namespace korvane {

// One running copy of the program per data folder: two copies on one project would each write
// their own state over the other's. The first launch holds the data folder (DataFolderLock) for as
// long as it runs, so every launch on that project finds it, whatever runtime folder its environment
// names (another one, or none). The copy listens on a local socket in the folder; a later launch finds
// the folder held, asks the running copy to bring its window to the front and ends, before it reads or
// writes anything of the project. A thread of the copy's own answers every later launch at once,
// whatever the window's thread is doing: a copy that is starting (reading its project, making its
// window), or whose window's thread is busy (an autosave of a large project), answers that it is
// starting: the later launch then waits for the window. A copy that is ending (writing its project,
// then quitting) answers that it is: the later launch then waits for the folder and runs.
class RunningCopy : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    // This launch holds the folder (or has none to hold yet, and takes it when the folder is made;
    // or the folder cannot be opened, and the launch runs with the example): it runs.
    run,
    // The running copy brought its window to the front.
    shownElsewhere,
    // Another copy holds the folder and did not answer (it hangs, or listens where this launch
    // cannot reach it).
    noAnswer,
    // The folder opens but cannot be locked at all: no launch on it could tell another copy is
    // running.
    cannotLock,
  };

  // `dataFolder` none (no data folder, so no project file): nothing to guard, every launch runs.
  explicit RunningCopy(std::optional<QString> dataFolder, QObject* parent = nullptr);
  ~RunningCopy() override;

  const std::optional<QString>& dataFolder() const { return dataFolder_; }
  // The claim on the folder, for the project file that writes in it; none without a folder.
  const std::shared_ptr<DataFolderLock>& lock() const { return lock_; }

  // Whether this launch may run. It takes the folder (made here when missing, the user's alone);
  // while another copy holds it, asks that copy to show its window, and tries the folder again
  // between the tries, so a copy that ends meanwhile hands over to this launch. Gives up after
  // `patience` without an answer; a copy that answers that it is starting or ending is waited for as
  // long as it keeps saying so (up to a minute). A folder that cannot be opened holds no project to
  // guard: the launch runs. From the moment it holds the folder, this copy answers later launches.
  Outcome claim(std::chrono::milliseconds patience = std::chrono::seconds(5));

  // Where the running copy listens, in the order it tries them: beside the lock, named through
  // `folderDescriptor` when given (by the folder's path where the system offers no such name), when
  // that fits a socket's address; where it cannot listen there, in the user's own runtime folder.
  static QStringList serverNames(const QString& dataFolder, int folderDescriptor = -1);

 public slots:
  // The program begins to end (it stops the device, writes the project, then quits): from now on
  // every later launch is told so, while the main thread is busy.
  void beginEnding();

 signals:
  // A later launch asked for the window.
  void showWindowRequested();

 private:
  enum class Answer { none, shown, busy };
  // What later launches are told: to wait while the event loop does not run yet (starting) or no more
  // (ending); in between, what the event loop answers, or to wait when it is busy.
  enum class Phase { starting, running, ending };

  // The socket `name`, listened on and answered by a thread of its own until this goes; many later
  // launches (and silent clients) at a time, none of them held up by another or by the window's
  // thread. A question while running goes to the event loop through `askEventLoop` (with a ticket the
  // event loop hands back to `shown`).
  class Answerer {
   public:
    Answerer(const QByteArray& name, std::function<void(std::uint64_t ticket)> askEventLoop);
    ~Answerer();
    Answerer(const Answerer&) = delete;
    Answerer& operator=(const Answerer&) = delete;

    bool isListening() const { return thread_.joinable(); }
    void setPhase(Phase phase);
    // The event loop brought the window to the front for the question with `ticket`.
    void shown(std::uint64_t ticket);

   private:
    struct Client;
    void answerUntilStopped();
    void wake();
    void release();

    QByteArray name_;
    std::function<void(std::uint64_t)> askEventLoop_;
    int listening_ = -1;
    int wake_ = -1;
    bool bound_ = false;
    std::atomic<Phase> phase_ = Phase::starting;
    std::atomic<std::uint64_t> shownTicket_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
  };

  Answer askToShowWindow(const QDeadlineTimer& deadline);
  void listen();
  void answerFromEventLoop();
  void showFromEventLoop(std::uint64_t ticket);

  std::optional<QString> dataFolder_;
  std::shared_ptr<DataFolderLock> lock_;
  Phase phase_ = Phase::starting;
  std::unique_ptr<Answerer> answerer_;
};

}  // namespace korvane
