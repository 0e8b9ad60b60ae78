#include "BACnetCore/BACnetNames.hpp"

#include <array>
#include <string_view>

#include "BACnetCore/NumberText.hpp"

namespace bacnet::BACnetNames {

namespace {

constexpr std::array<std::string_view, 60> objectTypeNames{
    "analog-input",
    "analog-output",
    "analog-value",
    "binary-input",
    "binary-output",
    "binary-value",
    "calendar",
    "command",
    "device",
    "event-enrollment",
    "file",
    "group",
    "loop",
    "multi-state-input",
    "multi-state-output",
    "notification-class",
    "program",
    "schedule",
    "averaging",
    "multi-state-value",
    "trend-log",
    "life-safety-point",
    "life-safety-zone",
    "accumulator",
    "pulse-converter",
    "event-log",
    "global-group",
    "trend-log-multiple",
    "load-control",
    "structured-view",
    "access-door",
    "timer",
    "access-credential",
    "access-point",
    "access-rights",
    "access-user",
    "access-zone",
    "credential-data-input",
    "network-security",
    "bitstring-value",
    "characterstring-value",
    "date-pattern-value",
    "date-value",
    "datetime-pattern-value",
    "datetime-value",
    "integer-value",
    "large-analog-value",
    "octetstring-value",
    "positive-integer-value",
    "time-pattern-value",
    "time-value",
    "notification-forwarder",
    "alert-enrollment",
    "channel",
    "lighting-output",
    "binary-lighting-output",
    "network-port",
    "elevator-group",
    "escalator",
    "lift",
};

}  // namespace

std::string objectTypeName(std::uint16_t type) {
  if (type < objectTypeNames.size()) return std::string(objectTypeNames[type]);
  return (type < 128 ? "object-type-" : "proprietary-") + decimal(type);
}

}  // namespace bacnet::BACnetNames
