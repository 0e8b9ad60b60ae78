#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

namespace simulator {

// What the device reports to the application for one object.
struct ObjectState {
  double presentValue = 0;
  // The priority (1 to 16) whose slot gives the present value; none for inputs and
  // when every slot is empty.
  std::optional<std::uint8_t> activePriority;
  bool outOfService = false;

  friend bool operator==(const ObjectState&, const ObjectState&) = default;
};

// Who sets a value: the user, or a simulation, which leaves objects out of service alone.
enum class ValueSource { user, simulation };
enum class ServiceState { inService, outOfService };

// E.g. "42 @8 out-of-service".
std::ostream& operator<<(std::ostream& out, const ObjectState& state);

}  // namespace simulator
