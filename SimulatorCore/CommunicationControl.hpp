#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "BACnetCore/DeviceManagement.hpp"

namespace simulator {

// Whether the device talks: enabled, disabled, or disabled for its own initiatives, for a
// number of minutes or until told otherwise. A time limit ends at the first look at or after
// its end, so the mode in force is asked for with the current date.
class CommunicationControl {
 public:
  using Date = std::chrono::system_clock::time_point;
  using Mode = bacnet::DeviceCommunicationControl::Mode;

  // Switches to `mode`, for `minutes` when they are given and the mode switches something
  // off; an enable therefore also ends a running time limit. The request's password has been
  // accepted before: it never reaches this class.
  void apply(Mode mode, std::optional<std::uint16_t> minutes, Date now);
  // The mode in force, after ending a time limit that has run out.
  Mode current(Date now);
  // Enabled, with no time limit.
  void enable();

  // The mode as last evaluated.
  Mode mode() const { return mode_; }
  // When a time limit ends; none without one.
  std::optional<Date> restored() const { return restored_; }

 private:
  Mode mode_ = Mode::enable;
  std::optional<Date> restored_;
};

}  // namespace simulator
