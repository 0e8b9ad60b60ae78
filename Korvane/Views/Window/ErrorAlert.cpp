#include "Korvane/Views/Window/ErrorAlert.hpp"

#include <QMessageBox>

#include "Korvane/Model/SimulatorModel.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

ErrorAlert::ErrorAlert(SimulatorModel& model, QWidget& window)
    : QObject(&window), model_(model), window_(window) {
  connect(&model_, &SimulatorModel::errorMessageChanged, this, &ErrorAlert::follow);
  follow();
}

void ErrorAlert::follow() {
  const auto& message = model_.errorMessage();
  if (!message) {
    if (box_) box_->close();
    return;
  }
  if (!box_) {
    box_ = new QMessageBox(&window_);
    box_->setAttribute(Qt::WA_DeleteOnClose);
    box_->setIcon(QMessageBox::Warning);
    box_->setTextFormat(Qt::PlainText);
    // The message may hold file names and system errors: it is shown as plain text, and the
    // title goes where the desktop shows titles.
    box_->setWindowTitle(QString::fromStdString(l10n::Errors::title()));
    box_->addButton(QString::fromStdString(l10n::Errors::ok()), QMessageBox::RejectRole);
    // However it goes away (OK, Escape, the close button), the message is cleared.
    connect(box_, &QMessageBox::finished, this, [this] {
      if (model_.errorMessage()) model_.setErrorMessage(std::nullopt);
    });
    box_->open();
  }
  box_->setText(QString::fromStdString(*message));
}

}  // namespace korvane
