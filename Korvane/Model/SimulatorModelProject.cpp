// The project: the application's own file with its autosave, open, save as, new, example and load.

#include <QFile>
#include <QFileInfo>

#include "BACnetCore/BACnetPort.hpp"
#include "Korvane/Model/AtomicFile.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

constexpr std::uint16_t fallbackPort = 47809;

bool equalIgnoringRevision(simulator::DeviceConfiguration a, simulator::DeviceConfiguration b) {
  a.databaseRevision = b.databaseRevision;
  return a == b;
}

bool equalIgnoringIds(const std::vector<simulator::SimulatedObject>& a,
                      const std::vector<simulator::SimulatedObject>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto other = b[i];
    other.id = a[i].id;
    if (!(a[i] == other)) return false;
  }
  return true;
}

QByteArray utf8(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SimulatorProject SimulatorModel::currentProject() const {
  SimulatorProject project;
  project.listenAddress = listenAddress_;
  project.port = bacnet::BACnetPort::parse(portText_).value_or(fallbackPort);
  project.device = device_;
  project.objects = objects();
  return project;
}

std::optional<QString> SimulatorModel::projectFilePath() const {
  if (!projectFile_) return std::nullopt;
  return projectFile_->path();
}

void SimulatorModel::scheduleAutosave() {
  // A newer change replaces the pending save: the file is written once, a second after the last.
  autosaveTimer_.start();
}

void SimulatorModel::saveNow() {
  requireMainThread();
  autosaveTimer_.stop();
  if (!projectFile_) return;
  // A failed save is said once in the log, with its reason, until a save succeeds again; the next
  // change tries again.
  const auto failure = projectFile_->write(currentProject());
  if (failure && !saveFailing_) logSystemLine(l10n::Errors::saveFailed(failure->toStdString()));
  saveFailing_ = failure.has_value();
}

bool SimulatorModel::isUnchangedExample() const {
  const SimulatorProject example = SimulatorProject::example();
  return equalIgnoringRevision(device_, example.device) && equalIgnoringIds(objects(), example.objects);
}

bool SimulatorModel::confirmDiscardChanges() {
  requireMainThread();
  if (objects().empty() || isUnchangedExample()) return true;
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

void SimulatorModel::openProject() {
  requireMainThread();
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
    setErrorMessage(l10n::Project::notAProject(QFileInfo(*path).fileName().toStdString()));
    return;
  }
  load(*project);
}

bool SimulatorModel::saveProjectAs() {
  requireMainThread();
  if (window_ == nullptr) return false;
  const auto path =
      window_->chooseFileToSave(WindowServices::FileKind::project, QStringLiteral("korvane.json"));
  if (!path) return false;
  QString error;
  if (!writeFileAtomically(*path, utf8(currentProject().jsonText()), &error)) {
    setErrorMessage(l10n::Errors::saveFailed(error.toStdString()));
    return false;
  }
  return true;
}

void SimulatorModel::newProject() {
  requireMainThread();
  if (!confirmDiscardChanges()) return;
  load(SimulatorProject::empty(listenAddress_, bacnet::BACnetPort::parse(portText_).value_or(fallbackPort)));
}

void SimulatorModel::loadExampleProject() {
  requireMainThread();
  if (!confirmDiscardChanges()) return;
  SimulatorProject example = SimulatorProject::example();
  example.listenAddress = listenAddress_;
  example.port = bacnet::BACnetPort::parse(portText_).value_or(fallbackPort);
  load(example);
}

void SimulatorModel::load(const SimulatorProject& project) {
  requireMainThread();
  if (isRunning()) stop();
  // Unsigned: 4294967295 plus one is 0.
  const std::uint32_t revision = std::max(device_.databaseRevision, project.device.databaseRevision) + 1;
  raisingRevision_ = true;
  setListenAddress(project.listenAddress);
  setPortText(korvane::portText(project.port));
  auto device = project.device;
  device.databaseRevision = revision;
  setDevice(std::move(device));
  setObjects(project.objects);
  raisingRevision_ = false;
  scheduleAutosave();
}

}  // namespace korvane
