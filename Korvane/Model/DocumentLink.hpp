#pragma once

#include <vector>

#include "BACnetCore/ObjectID.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

// One committed change of the project document, as the running device hears of it: the device and
// the list as they are now, the list before, and whether the database revision was raised.
struct DocumentChange {
  // Where the change came from. A flag copied from the engine's own report is the engine's already:
  // its definitions only travel back when the revision moved.
  enum class Origin { user, engineReport };
  enum class Revision { kept, raised };

  Origin origin = Origin::user;
  Revision revision = Revision::kept;
  const simulator::DeviceConfiguration& device;
  const std::vector<simulator::SimulatedObject>& previousObjects;
  const std::vector<simulator::SimulatedObject>& objects;
};

// The one way from the project document to the running device. The document calls it after each
// change it committed; without a link (tests of the document alone) nothing runs.
class DocumentLink {
 public:
  virtual ~DocumentLink() = default;

  // A whole project replaces the document's: the device stops first.
  virtual void replacingProject() = 0;
  virtual void documentChanged(const DocumentChange& change) = 0;
  // The user set an object's value; `value` is fitted to its kind.
  virtual void userSetValue(bacnet::ObjectID object, double value) = 0;
};

}  // namespace korvane
