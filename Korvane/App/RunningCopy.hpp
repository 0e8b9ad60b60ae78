#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class QLocalServer;

namespace korvane {

// One running copy of the program per data folder: two copies on one project would each write
// their own state over the other's. The first launch holds a lock file in the data folder itself
// for as long as it runs, so every launch on that project finds it, whatever runtime folder its
// environment names (another one, or none), and only the user whose folder it is can take it. The
// system lets go of the lock when the process ends, however it ends, so a crash leaves nothing that
// blocks the next launch. The copy listens on a local socket; a later launch finds the lock held,
// asks the running copy to bring its window to the front and ends, before it reads or writes
// anything of the project.
class RunningCopy : public QObject {
  Q_OBJECT

 public:
  // `dataFolder` none (no data folder, so no project file): nothing to guard, every launch runs.
  explicit RunningCopy(std::optional<QString> dataFolder, QObject* parent = nullptr);
  ~RunningCopy() override;

  const std::optional<QString>& dataFolder() const { return dataFolder_; }

  // Whether this launch may run: no other copy holds the data folder (made here when missing, as
  // the lock lives in it). From then on it holds the folder and answers later launches.
  bool claim();

  // For a launch that could not claim the folder: asks the copy that holds it to show its window.
  // True when that copy confirmed within `patience`.
  bool askToShowWindow(std::chrono::milliseconds patience = std::chrono::seconds(5));

  // The lock file of a data folder.
  static QString lockPath(const QString& dataFolder);
  // Where the running copy listens, in the order it tries them: beside the lock when that path fits
  // a socket's address, so that every launch on the project reaches it; else, or when it cannot
  // listen there, in the user's runtime folder.
  static QStringList serverNames(const QString& dataFolder);

 signals:
  // A later launch asked for the window.
  void showWindowRequested();

 private:
  void listen();
  void answer();

  std::optional<QString> dataFolder_;
  int lock_ = -1;
  QLocalServer* server_ = nullptr;
};

}  // namespace korvane
