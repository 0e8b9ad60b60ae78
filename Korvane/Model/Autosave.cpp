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
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { saveNow(); });
}

void Autosave::schedule() {
  timer_.start();
}

void Autosave::saveNow() {
  timer_.stop();
  if (file_ == nullptr) return;
  const auto failure = file_->write(currentProject_());
  if (failure && !failing_) tell_(l10n::Errors::saveFailed(failure->toStdString()));
  failing_ = failure.has_value();
  if (const auto beside = file_->takeKeptBeside()) {
    const std::string message = l10n::Project::keptBeside(beside->toStdString());
    tell_(message);
    alert_(message);
  }
}

}  // namespace korvane
