#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "Korvane/Model/DataFolderLock.hpp"

class QDeadlineTimer;
class QLocalServer;

namespace korvane {

// One running copy of the program per data folder: two copies on one project would each write
// their own state over the other's. The first launch holds the data folder (DataFolderLock) for as
// long as it runs, so every launch on that project finds it, whatever runtime folder its environment
// names (another one, or none). The copy listens on a local socket in the folder; a later launch finds
// the folder held, asks the running copy to bring its window to the front and ends, before it reads or
// writes anything of the project. A copy that is starting (reading its project, making its window)
// answers that it is: the later launch then waits for the window. A copy that is ending (writing its
// project, then quitting) answers that it is: the later launch then waits for the folder and runs.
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
  // every later launch is told so, on a thread of its own, while the main thread is busy.
  void beginEnding();

 signals:
  // A later launch asked for the window.
  void showWindowRequested();

 private:
  enum class Answer { none, shown, busy };
  // Who answers later launches: a thread while the event loop does not run yet (starting) or no more
  // (ending), the event loop in between.
  enum class Phase { starting, running, ending };

  // The starting or ending copy's answers (`reply` to every question): the socket `name`, listened on
  // and answered by a thread until this goes.
  class BusyAnswers {
   public:
    BusyAnswers(const QByteArray& name, const char* reply);
    ~BusyAnswers();
    BusyAnswers(const BusyAnswers&) = delete;
    BusyAnswers& operator=(const BusyAnswers&) = delete;

    const QByteArray& name() const { return name_; }
    bool isListening() const { return thread_.joinable(); }

   private:
    void answerUntilWoken();

    QByteArray name_;
    const char* reply_;
    int listening_ = -1;
    int wake_ = -1;
    bool bound_ = false;
    std::thread thread_;
  };

  Answer askToShowWindow(const QDeadlineTimer& deadline);
  void listen();
  void answerFromEventLoop();
  void answer();

  std::optional<QString> dataFolder_;
  std::shared_ptr<DataFolderLock> lock_;
  QLocalServer* server_ = nullptr;
  Phase phase_ = Phase::starting;
  std::unique_ptr<BusyAnswers> busy_;
};

}  // namespace korvane
