#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Korvane/Model/DocumentLink.hpp"
#include "Korvane/Model/ModelTypes.hpp"
#include "Korvane/Model/ObjectList.hpp"
#include "Korvane/Model/RunLink.hpp"
#include "Korvane/Model/SimulatorProject.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

class Autosave;
class DataFolderLock;
class ProjectFile;

// The project the user composes: where the device listens, its port text, the device's settings and
// the object list, kept in the application's own file. Each change of the device or the list is
// committed in one step: the revision rule raises the database revision when the served list changed,
// the link hears of it, and the autosave is scheduled. It knows no engine; without a link nothing runs.
//
// Main thread only. Every setter of a published property notifies on every assignment.
class ProjectDocument : public QObject, public RunLink {
  Q_OBJECT

 public:
  // Where the document's lines go (the log).
  using Tell = std::function<void(const std::string& line)>;

  // Reads the project in `dataFolder`'s file, or starts from the example when there is none to read;
  // without a folder there is no file at all. `folderLock`: the running copy's claim on the folder.
  ProjectDocument(std::optional<QString> dataFolder, std::shared_ptr<DataFolderLock> folderLock, Tell tell,
                  QObject* parent = nullptr);
  ~ProjectDocument() override;

  void setLink(DocumentLink* link) { link_ = link; }

  ListenAddress listenAddress() const { return listenAddress_; }
  const std::string& portText() const { return portText_; }
  const simulator::DeviceConfiguration& device() const { return device_; }
  const ObjectList& list() const override { return list_; }
  const std::vector<simulator::SimulatedObject>& objects() const { return list_.objects(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  std::string deviceDisplayName() const;

  void setListenAddress(ListenAddress address);
  void setPortText(std::string text);
  void setDevice(simulator::DeviceConfiguration device);
  void setObjects(std::vector<simulator::SimulatedObject> objects);
  // Replaces the first object with the same id (one assignment of the list); nothing when none has it.
  void replaceObject(const simulator::SimulatedObject& object);
  void setErrorMessage(std::optional<std::string> message);

  // Object list editing (each edit one assignment of the list).
  simulator::UUID addObject(simulator::ObjectKind kind, std::optional<simulator::UUID> after = std::nullopt);
  void duplicateObjects(const std::vector<simulator::UUID>& ids);
  void deleteObjects(const std::set<simulator::UUID>& ids);
  void changeKind(const simulator::UUID& id, simulator::ObjectKind kind);
  void setValue(const simulator::UUID& id, double value);
  // The running device reported the flag of the first object of an identifier.
  void takeOutOfServiceReport(bacnet::ObjectID object, bool outOfService) override;

  // The project as one.
  SimulatorProject currentProject() const;
  bool isUnchangedExample() const;
  // Replaces the whole project; the device stops first and the revision moves past both.
  void load(const SimulatorProject& project);
  void saveNow(SaveOccasion occasion = SaveOccasion::change);

 signals:
  void listenAddressChanged();
  void portTextChanged();
  void deviceChanged();
  void objectsChanged();
  void errorMessageChanged();

 private:
  using Origin = DocumentChange::Origin;
  void scheduleAutosave();
  void assignList(ObjectList list, Origin origin = Origin::user);
  void commit(const simulator::DeviceConfiguration& previousDevice,
              const std::vector<simulator::SimulatedObject>& previousObjects, Origin origin);

  ListenAddress listenAddress_ = ListenAddress::localhost;
  std::string portText_;
  simulator::DeviceConfiguration device_;
  ObjectList list_;
  std::optional<std::string> errorMessage_;

  DocumentLink* link_ = nullptr;
  std::unique_ptr<ProjectFile> projectFile_;
  std::unique_ptr<Autosave> autosave_;
};

}  // namespace korvane
