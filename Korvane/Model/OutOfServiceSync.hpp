#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BACnetCore/ObjectID.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

// Keeps the out-of-service flags of the stored list and of the running engine in step.
//
// The flag has two writers: clients (through the engine, which reports the new flag) and the user
// (through the stored list). A report is copied into the stored list, but it must never travel back
// to the engine as if it were a write: by the time the engine gets it, a client may have written a
// newer flag, which the older one would then override, and the engine would report again. So the
// definitions the engine gets keep, per identifier, the flag the engine's definition already has;
// a flag the user changes travels as a write of its own. Reports made before the engine had the
// user's latest flag are left out, so they cannot set it back.
//
// Only the first object of each identifier counts, as in the engine.
class OutOfServiceSync {
 public:
  struct Write {
    bacnet::ObjectID object;
    bool outOfService = false;
    bool operator==(const Write&) const = default;
  };

  // The engine started with these definitions; `stopped` forgets everything.
  void started(const std::vector<simulator::SimulatedObject>& objects);
  void stopped();

  // The stored list as the engine gets it: each identifier the engine already has keeps its
  // definition's flag; a new one brings its own.
  std::vector<simulator::SimulatedObject> definitions(std::vector<simulator::SimulatedObject> objects);

  // The flags the user changed from one stored list to the next, to send as writes after the
  // definitions. Until the engine reports such a flag, its reports are older than the write.
  std::vector<Write> userWrites(const std::vector<simulator::SimulatedObject>& previous,
                                const std::vector<simulator::SimulatedObject>& current);

  // What the stored flag becomes on a report: the reported flag, or none when the report predates
  // the user's latest write or the stored flag already is the reported one.
  std::optional<bool> report(bacnet::ObjectID object, bool reported, bool stored);

 private:
  // The flag of each definition the engine holds.
  std::unordered_map<std::uint32_t, bool> definitionFlags_;
  // The flags the user wrote that the engine has not reported yet.
  std::unordered_map<std::uint32_t, bool> awaited_;
};

}  // namespace korvane
