/*
 * Debounces project writes with a single-shot timer that each change restarts. Failures are
 * reported only when a working state turns into a failing one, so a run of failures alerts once.
 * saveNow writes whatever the project callback returns, whether the timer or a caller triggers it.
 */
#include "Korvane/Model/Autosave.hpp"

#include <chrono>

#include "Localization/L10n.hpp"

namespace korvane {

namespace {

constexpr std::chrono::milliseconds autosaveDelay{1000};

}  // namespace

Autosave::Autosave(ProjectFile* file, CurrentProject currentProject, Tell tell, Tell alert)
    : file_(file),
      currentProject_(std::move(currentProject)),
      tell_(std::move(tell)),
      alert_(std::move(alert)) {
  timer_.setSingleShot(true);
  timer_.setInterval(autosaveDelay);
  // The timer is the connection's context object, so the slot goes away with the timer.
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { saveNow(); });
}

void Autosave::schedule() {
  unsaved_ = true;
  timer_.start();
}

void Autosave::saveNow(SaveOccasion occasion) {
  timer_.stop();
  if (file_ == nullptr) return;
  // The caller's occasion applies only while a change is still unwritten; otherwise the write
  // counts as an ordinary change.
  const auto failure = file_->write(currentProject_(), unsaved_ ? occasion : SaveOccasion::change);
  if (failure && !failing_) {
    const std::string why = failure->toStdString();
    tell_(l10n::Errors::saveFailed(why));
    // The log is not where the user looks: the window says that the changes are not kept, and why.
    alert_(file_->keepsAnotherProjectUnsaved() ? l10n::Project::keptButNotBeside(why)
                                               : l10n::Project::changesNotSaved(why));
  }
  // Set after the check above, so the first failure alerts and later ones stay quiet until a
  // success clears it.
  failing_ = failure.has_value();
  if (!failure) unsaved_ = false;
  if (const auto beside = file_->takeKeptBeside()) {
    const std::string message = l10n::Project::keptBeside(beside->toStdString());
    tell_(message);
    alert_(message);
  }
}

}  // namespace korvane
