#include "Korvane/Model/ProjectDocument.hpp"

#include <QDir>
#include <algorithm>
#include <utility>

#include "BACnetCore/BACnetPort.hpp"
#include "Korvane/Model/Autosave.hpp"
#include "Korvane/Model/ProjectFile.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::UUID;

namespace {

bool equalIgnoringRevision(simulator::DeviceConfiguration a, simulator::DeviceConfiguration b) {
  a.databaseRevision = b.databaseRevision;
  return a == b;
}

bool equalIgnoringIds(const std::vector<SimulatedObject>& a, const std::vector<SimulatedObject>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto other = b[i];
    other.id = a[i].id;
    if (!(a[i] == other)) return false;
  }
  return true;
}

}  // namespace

ProjectDocument::ProjectDocument(std::optional<QString> dataFolder,
                                 std::shared_ptr<DataFolderLock> folderLock, Tell tell, QObject* parent)
    : QObject(parent) {
  std::optional<SimulatorProject> project;
  if (dataFolder) {
    projectFile_ = std::make_unique<ProjectFile>(*dataFolder, std::move(folderLock));
    // Where the launch holds the data folder (one running copy per folder), what is left of a save is
    // no other copy's work in progress.
    projectFile_->removeLeftovers();
    project = projectFile_->read();
  }
  autosave_ = std::make_unique<Autosave>(
      projectFile_.get(), [this] { return currentProject(); }, tell,
      [this](const std::string& message) { setErrorMessage(message); });
  if (!project) project = SimulatorProject::example();
  listenAddress_ = project->listenAddress;
  portText_ = korvane::portText(project->port);
  device_ = project->device;
  list_ = ObjectList(project->objects);
  // The user's own file could not be read: said once; the first save moves it aside.
  if (projectFile_ && projectFile_->holdsUnreadableFile())
    tell(l10n::Project::notAProject(QDir::toNativeSeparators(projectFile_->path()).toStdString()));
}

ProjectDocument::~ProjectDocument() = default;

std::string ProjectDocument::deviceDisplayName() const {
  return device_.name.empty() ? l10n::Header::appName() : device_.name;
}

// Published properties: every assignment notifies.

void ProjectDocument::setListenAddress(ListenAddress address) {
  requireMainThread(*this);
  listenAddress_ = address;
  emit listenAddressChanged();
  scheduleAutosave();
}

void ProjectDocument::setPortText(std::string text) {
  requireMainThread(*this);
  portText_ = std::move(text);
  emit portTextChanged();
  scheduleAutosave();
}

void ProjectDocument::setDevice(simulator::DeviceConfiguration device) {
  requireMainThread(*this);
  const simulator::DeviceConfiguration previous = std::exchange(device_, std::move(device));
  emit deviceChanged();
  if (device_ != previous) commit(previous, objects(), Origin::user);
}

void ProjectDocument::setObjects(std::vector<SimulatedObject> objects) {
  assignList(ObjectList(std::move(objects)));
}

void ProjectDocument::assignList(ObjectList list, Origin origin) {
  requireMainThread(*this);
  const ObjectList previous = std::exchange(list_, std::move(list));
  emit objectsChanged();
  if (objects() != previous.objects()) commit(device_, previous.objects(), origin);
}

// The one step after every change of the device or the list: the revision rule, then the link, then
// the autosave. The raised revision is assigned here, not through the setter, so it commits nothing.
void ProjectDocument::commit(const simulator::DeviceConfiguration& previousDevice,
                             const std::vector<SimulatedObject>& previousObjects, Origin origin) {
  auto revision = DocumentChange::Revision::kept;
  if (auto revised = ObjectList::revisedDevice(previousDevice, previousObjects, device_, objects())) {
    device_ = std::move(*revised);
    revision = DocumentChange::Revision::raised;
    emit deviceChanged();
  }
  if (link_ != nullptr) {
    link_->documentChanged({.origin = origin,
                            .revision = revision,
                            .device = device_,
                            .previousObjects = previousObjects,
                            .objects = objects()});
  }
  scheduleAutosave();
}

void ProjectDocument::replaceObject(const SimulatedObject& object) {
  ObjectList edited = list_;
  if (edited.replace(object)) assignList(std::move(edited));
}

void ProjectDocument::setErrorMessage(std::optional<std::string> message) {
  errorMessage_ = std::move(message);
  emit errorMessageChanged();
}

// Editing the list: the rules are the list's own.

UUID ProjectDocument::addObject(ObjectKind kind, std::optional<UUID> after) {
  requireMainThread(*this);
  ObjectList edited = list_;
  const UUID id = edited.add(kind, after);
  assignList(std::move(edited));
  return id;
}

void ProjectDocument::duplicateObjects(const std::vector<UUID>& ids) {
  requireMainThread(*this);
  // One assignment per copy, so each copy takes the next free number after the one before.
  for (const auto& id : ids) {
    ObjectList edited = list_;
    if (edited.duplicate(id)) assignList(std::move(edited));
  }
}

void ProjectDocument::deleteObjects(const std::set<UUID>& ids) {
  requireMainThread(*this);
  ObjectList edited = list_;
  edited.remove(ids);
  assignList(std::move(edited));
}

void ProjectDocument::changeKind(const UUID& id, ObjectKind kind) {
  requireMainThread(*this);
  ObjectList edited = list_;
  if (edited.changeKind(id, kind)) assignList(std::move(edited));
}

void ProjectDocument::setValue(const UUID& id, double value) {
  requireMainThread(*this);
  ObjectList edited = list_;
  const auto stored = edited.setValue(id, value);
  if (!stored) return;
  const bacnet::ObjectID objectID = edited.object(id)->objectID();
  assignList(std::move(edited));
  if (link_ != nullptr) link_->userSetValue(objectID, *stored);
}

void ProjectDocument::takeOutOfServiceReport(bacnet::ObjectID object, bool outOfService) {
  ObjectList edited = list_;
  edited.setOutOfService(object, outOfService);
  assignList(std::move(edited), Origin::engineReport);
}

// The project as one.

SimulatorProject ProjectDocument::currentProject() const {
  SimulatorProject project;
  project.listenAddress = listenAddress_;
  project.port = bacnet::BACnetPort::parse(portText_).value_or(SimulatorProject::defaultPort);
  project.device = device_;
  project.objects = objects();
  return project;
}

bool ProjectDocument::isUnchangedExample() const {
  const SimulatorProject example = SimulatorProject::example();
  return equalIgnoringRevision(device_, example.device) && equalIgnoringIds(objects(), example.objects);
}

void ProjectDocument::load(const SimulatorProject& project) {
  requireMainThread(*this);
  if (link_ != nullptr) link_->replacingProject();
  // Unsigned: 4294967295 plus one is 0.
  const std::uint32_t revision = std::max(device_.databaseRevision, project.device.databaseRevision) + 1;
  setListenAddress(project.listenAddress);
  setPortText(korvane::portText(project.port));
  // A replacement, not an edit: the revision is set above and the link has nothing to follow.
  device_ = project.device;
  device_.databaseRevision = revision;
  emit deviceChanged();
  list_ = ObjectList(project.objects);
  emit objectsChanged();
  scheduleAutosave();
}

void ProjectDocument::scheduleAutosave() {
  autosave_->schedule();
}

void ProjectDocument::saveNow(SaveOccasion occasion) {
  requireMainThread(*this);
  autosave_->saveNow(occasion);
}

}  // namespace korvane
