#pragma once

#include <QObject>

class QSocketNotifier;

namespace korvane {

// SIGTERM and SIGINT as a Qt signal on the main thread: the handler only writes one byte into a
// pipe, and a socket notifier reads it in the event loop, where the orderly quit can run.
class QuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 signals:
  void received();

 private:
  void drain();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace korvane
