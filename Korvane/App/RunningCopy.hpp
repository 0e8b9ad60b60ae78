#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

#include "Korvane/Model/DataFolderLock.hpp"

class QDeadlineTimer;
class QLocalServer;

namespace korvane {

// One running copy of the program per data folder: two copies on one project would each write
// their own state over the other's. The first launch holds the data folder (DataFolderLock) for as
// long as it runs, so every launch on that project finds it, whatever runtime folder its environment
// names (another one, or none). The copy listens on a local socket in the folder; a later launch finds
// the folder held, asks the running copy to bring its window to the front and ends, before it reads or
// writes anything of the project.
class RunningCopy : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    // This launch holds the folder (or has none to hold yet, and takes it when the folder is made):
    // it runs.
    run,
    // The running copy brought its window to the front.
    shownElsewhere,
    // Another copy holds the folder and did not answer (it hangs, or listens where this launch
    // cannot reach it).
    noAnswer,
    // The folder cannot be locked at all: no launch on it could tell another copy is running.
    cannotLock,
  };

  // `dataFolder` none (no data folder, so no project file): nothing to guard, every launch runs.
  explicit RunningCopy(std::optional<QString> dataFolder, QObject* parent = nullptr);
  ~RunningCopy() override;

  const std::optional<QString>& dataFolder() const { return dataFolder_; }
  // The claim on the folder, for the project file that writes in it; none without a folder.
  const std::shared_ptr<DataFolderLock>& lock() const { return lock_; }

  // Whether this launch may run. It takes the folder (made here when missing); while another copy
  // holds it, asks that copy to show its window, and tries the folder again between the tries, so a
  // copy that ends meanwhile hands over to this launch. Gives up after `patience`. From the moment it
  // holds the folder, this copy answers later launches.
  Outcome claim(std::chrono::milliseconds patience = std::chrono::seconds(5));

  // Where the running copy listens, in the order it tries them: beside the lock, by the folder's path
  // when that fits a socket's address, else through `folderDescriptor`; where it cannot listen there,
  // in the user's own runtime folder.
  static QStringList serverNames(const QString& dataFolder, int folderDescriptor = -1);

 signals:
  // A later launch asked for the window.
  void showWindowRequested();

 private:
  bool askToShowWindow(const QDeadlineTimer& deadline);
  void listen();
  void answer();

  std::optional<QString> dataFolder_;
  std::shared_ptr<DataFolderLock> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace korvane
