#pragma once

#include "BACnetCore/ObjectID.hpp"
#include "Korvane/Model/ObjectList.hpp"

namespace korvane {

// The one way from the running device back to the project document: the list it simulates and
// checks reports against, and the engine's reports that change the document. The run hands a report
// over once the batch of engine events that brought it has ended, so the change it commits (which
// the run then hears of through the document's own link) never starts inside a batch. Without a link
// (tests of the run alone) the run simulates nothing and hands no report on.
class RunLink {
 public:
  virtual ~RunLink() = default;

  virtual const ObjectList& list() const = 0;
  // The engine reported a new out-of-service flag for the first object of the identifier.
  virtual void takeOutOfServiceReport(bacnet::ObjectID object, bool outOfService) = 0;
};

}  // namespace korvane
