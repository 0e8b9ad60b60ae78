#include "Korvane/Model/ProjectCommands.hpp"

#include <QFileInfo>

#include "BACnetCore/BACnetPort.hpp"
#include "Korvane/Model/AtomicFile.hpp"
#include "Korvane/Model/ProjectFile.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

bool ProjectCommands::confirmDiscardChanges() {
  if (model_.objects().empty() || model_.isUnchangedExample()) return true;
  if (window_ == nullptr) return false;
  switch (window_->askToSaveBeforeReplacing()) {
    case WindowServices::ReplaceAnswer::save:
      return saveProjectAs();
    case WindowServices::ReplaceAnswer::dontSave:
      return true;
    case WindowServices::ReplaceAnswer::cancel:
      return false;
  }
  return false;
}

void ProjectCommands::openProject() {
  if (!confirmDiscardChanges() || window_ == nullptr) return;
  const auto path = window_->chooseFileToOpen(WindowServices::FileKind::project);
  if (!path) return;
  const ProjectBytes file = ProjectBytes::read(*path);
  std::optional<SimulatorProject> project;
  if (file.status == ProjectBytes::Status::read) {
    try {
      project = SimulatorProject::fromJSONText(
          std::string_view(file.bytes.constData(), static_cast<std::size_t>(file.bytes.size())));
    } catch (const std::exception&) {
    }
  }
  if (!project) {
    model_.setErrorMessage(l10n::Project::notAProject(QFileInfo(*path).fileName().toStdString()));
    return;
  }
  model_.load(*project);
}

bool ProjectCommands::saveProjectAs() {
  if (window_ == nullptr) return false;
  const auto path =
      window_->chooseFileToSave(WindowServices::FileKind::project, QStringLiteral("korvane.json"));
  if (!path) return false;
  const std::string text = model_.currentProject().jsonText();
  QString error;
  if (!writeFileAtomically(*path, QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error)) {
    model_.setErrorMessage(l10n::Errors::saveFailed(error.toStdString()));
    return false;
  }
  return true;
}

void ProjectCommands::newProject() {
  if (!confirmDiscardChanges()) return;
  const SimulatorProject current = model_.currentProject();
  model_.load(SimulatorProject::empty(current.listenAddress, current.port));
}

void ProjectCommands::loadExampleProject() {
  if (!confirmDiscardChanges()) return;
  const SimulatorProject current = model_.currentProject();
  SimulatorProject example = SimulatorProject::example();
  example.listenAddress = current.listenAddress;
  example.port = current.port;
  model_.load(example);
}

}  // namespace korvane
