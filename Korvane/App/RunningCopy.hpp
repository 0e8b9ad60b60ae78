#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class QLocalServer;

namespace korvane {

// One running copy of the program per data folder: two copies on one project would each write
// their own state over the other's. The first launch holds a lock named after the data folder for
// as long as it runs (the system lets go of it when the process ends, however it ends, so a crash
// leaves nothing that blocks the next launch) and listens on a local socket of the same name. A
// later launch finds the lock held, asks the running copy to bring its window to the front and
// ends, before it reads or writes anything of the project.
//
// The lock and the socket live in the user's runtime folder, which no other user can enter.
class RunningCopy : public QObject {
  Q_OBJECT

 public:
  // `dataFolder` none (no data folder, so no project file): nothing to guard, every launch runs.
  explicit RunningCopy(std::optional<QString> dataFolder, QObject* parent = nullptr);
  ~RunningCopy() override;

  // Whether this launch may run: no other copy holds the data folder. From then on it holds the
  // folder and answers later launches.
  bool claim();

  // For a launch that could not claim the folder: asks the copy that holds it to show its window.
  // True when that copy confirmed within `patience`.
  bool askToShowWindow(std::chrono::milliseconds patience = std::chrono::seconds(5));

  // The socket's name for a data folder (a path in the user's runtime folder).
  static QString serverName(const QString& dataFolder);

 signals:
  // A later launch asked for the window.
  void showWindowRequested();

 private:
  void answer();

  std::optional<QString> dataFolder_;
  int lock_ = -1;
  QLocalServer* server_ = nullptr;
};

}  // namespace korvane
