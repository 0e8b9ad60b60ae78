/*
 * Holds the communication mode and an optional end of its time limit. apply() sets both, and
 * current() ends an expired limit only when asked, through enable().
 */
#include "SimulatorCore/CommunicationControl.hpp"

#include "SimulatorCore/DeviceProperties.hpp"

namespace simulator {

void CommunicationControl::apply(Mode mode, std::optional<std::uint16_t> minutes, Date now) {
  mode_ = mode;
  restored_.reset();
  // A limit of 0 minutes ends at the next call of current().
  if (mode != Mode::enable && minutes) restored_ = later(now, std::chrono::minutes(*minutes));
}

CommunicationControl::Mode CommunicationControl::current(Date now) {
  if (restored_ && *restored_ <= now) enable();
  return mode_;
}

void CommunicationControl::enable() {
  mode_ = Mode::enable;
  restored_.reset();
}

}  // namespace simulator
