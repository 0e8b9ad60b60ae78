#pragma once

#include <QObject>
#include <QString>

namespace korvane {

// The claim of one running copy of the program on its data folder: two copies on one project would
// each write their own state over the other's. The lock is the folder itself, held with flock for as
// long as the copy runs: every launch on the project can lock it whoever made the files in it (a run
// as another user leaves none of its own in the way), and the system lets go of it when the process
// ends, however it ends. Where the file system cannot lock a folder (a network file system lends
// exclusive locks only to files open for writing) a lock file in the folder stands in; a file system
// answers alike to every launch, so all launches on one folder meet at the same lock.
class DataFolderLock : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    // This copy holds the folder.
    taken,
    // Another copy holds it.
    heldElsewhere,
    // The folder is missing (not made yet), so there is nothing to lock yet.
    noFolder,
    // The folder cannot be opened (a file in its place, a folder the user may not open): no copy can
    // read or write a project there, so there is nothing to guard. `why()` says what the system said.
    unopenable,
    // The folder opens, but nothing can be locked there; `why()` says what the system said (naming
    // the lock file where that is what failed).
    impossible,
  };

  explicit DataFolderLock(QString folder, QObject* parent = nullptr);
  ~DataFolderLock() override;

  // Tries once, without waiting; holding it already, it is taken. A folder of the user's own that
  // others may enter (made by an earlier version, or one the data folder's name links to) is made the
  // user's alone first: another user who could open it could hold it, and keep every launch from
  // starting.
  Claim take();
  bool isHeld() const { return descriptor_ >= 0; }
  // While held: a descriptor of the folder itself, through which its entries can be named whatever
  // the length of its path. -1 when not held.
  int folderDescriptor() const { return folderDescriptor_; }
  // Why the last claim was impossible, in the system's words.
  const QString& why() const { return why_; }

 signals:
  // The folder was taken (at launch, or later when it was made by the first save).
  void taken();

 private:
  static void keepPrivate(int folder);

  QString folder_;
  QString why_;
  // What is locked: the folder, or the lock file in it.
  int descriptor_ = -1;
  int folderDescriptor_ = -1;
};

}  // namespace korvane
