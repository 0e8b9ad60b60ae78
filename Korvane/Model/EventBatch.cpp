/*
 * Gathers what a batch of engine events changes and hands it over when the outermost level ends.
 */
#include "Korvane/Model/EventBatch.hpp"

#include <utility>

namespace korvane {

std::optional<EventBatch::Ended> EventBatch::end(Backlog backlog) {
  // An end without a matching begin leaves the depth at 0 and hands over at once.
  if (depth_ > 0) --depth_;
  if (depth_ > 0) return std::nullopt;
  Ended ended = std::exchange(pending_, Ended{});
  if (backlog == Backlog::cleared) {
    ended.framesLeftOut = std::exchange(framesLeftOut_, 0);
    ended.datagramsDropped = std::exchange(datagramsDropped_, 0);
  }
  return ended;
}

void EventBatch::liveChanged(bacnet::ObjectID object) {
  if (!pending_.liveChange) pending_.liveChange.emplace();
  pending_.liveChange->objects.push_back(object);
}

void EventBatch::liveCleared() {
  pending_.liveChange = LiveChange{.everything = true, .objects = {}};
}

}  // namespace korvane
