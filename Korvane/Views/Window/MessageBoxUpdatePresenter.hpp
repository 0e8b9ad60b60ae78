#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "Korvane/Model/UpdatePresenter.hpp"

namespace korvane {

// The update check's alerts as message boxes over the main window. Titles and messages hold text
// from the network, so every one is shown as plain text.
class MessageBoxUpdatePresenter : public UpdatePresenter {
 public:
  explicit MessageBoxUpdatePresenter(QWidget& window) : window_(&window) {}

  UpdateChoice showUpdateAvailable(const UpdateAvailableAlert& alert) override;
  void showUpToDate(const QString& title, const QString& message) override;
  void showCheckFailed(const QString& title, const QString& message) override;

 private:
  void inform(QMessageBox::Icon icon, const QString& title, const QString& message);

  QPointer<QWidget> window_;
};

}  // namespace korvane
