/*
 * Formats an object state as one line of text.
 */
#include "SimulatorCore/ObjectState.hpp"

#include <ostream>

namespace simulator {

std::ostream& operator<<(std::ostream& out, const ObjectState& state) {
  out << state.presentValue;
  // int{} prints the priority as a number rather than as a character.
  if (state.activePriority) out << " @" << int{*state.activePriority};
  if (state.outOfService) out << " out-of-service";
  return out;
}

}  // namespace simulator
