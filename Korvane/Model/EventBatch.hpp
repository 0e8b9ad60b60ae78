#pragma once

#include <QMetaType>
#include <cstdint>
#include <optional>
#include <vector>

#include "BACnetCore/ObjectID.hpp"
#include "Korvane/Model/LogSegment.hpp"

namespace korvane {

// Which entries of `live` changed in one batch of engine events; `everything` after a stop.
struct LiveChange {
  bool everything = false;
  std::vector<bacnet::ObjectID> objects;
};

// What a batch of engine events changes, held until the batch ends so that the log and the views
// hear of it once: the lines to append, the frames whose lines were left out and the datagrams
// the device dropped unanswered, whether the counters and which live values changed, and what the
// engine reported for the project, which the project takes after the batch.
// Batches nest; outside one, every change ends at once.
class EventBatch {
 public:
  // Whether more events wait behind this batch: the summary of left-out frames waits for the last.
  enum class Backlog { cleared, remaining };

  // An out-of-service flag the engine reported for the first object of an identifier.
  struct FlagReport {
    bacnet::ObjectID object;
    bool outOfService = false;
    friend bool operator==(const FlagReport&, const FlagReport&) = default;
  };

  struct Ended {
    std::vector<LogLine> lines;
    // Frames whose lines were left out, and datagrams the device dropped without a frame, to
    // be summed up in one line; both 0 while a backlog remains.
    std::uint64_t framesLeftOut = 0;
    std::uint64_t datagramsDropped = 0;
    bool statisticsChanged = false;
    std::optional<LiveChange> liveChange;
    // In the order reported.
    std::vector<FlagReport> projectReports;
  };

  void begin() { ++depth_; }
  // Ends one level; the outermost (or an end outside any batch) hands over what was gathered.
  std::optional<Ended> end(Backlog backlog);
  bool isOpen() const { return depth_ > 0; }

  void addLine(LogLine line) { pending_.lines.push_back(std::move(line)); }
  void leaveOutFrames(std::uint64_t frames) { framesLeftOut_ += frames; }
  void dropDatagrams(std::uint64_t datagrams) { datagramsDropped_ += datagrams; }
  void statisticsChanged() { pending_.statisticsChanged = true; }
  void liveChanged(bacnet::ObjectID object);
  void liveCleared();
  void reportToProject(FlagReport report) { pending_.projectReports.push_back(report); }

 private:
  int depth_ = 0;
  Ended pending_;
  std::uint64_t framesLeftOut_ = 0;
  std::uint64_t datagramsDropped_ = 0;
};

}  // namespace korvane

Q_DECLARE_METATYPE(korvane::LiveChange)
