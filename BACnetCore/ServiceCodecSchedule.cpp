#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetCore/ServiceFields.hpp"

// Weekly schedules, read from the value list of a schedule object's weekly-schedule property.
namespace bacnet::ServiceCodec {

using namespace fields;

std::optional<WeeklySchedule> decodeWeeklySchedule(std::span<const BACnetValue> values) {
  if (values.size() != 7) return std::nullopt;
  WeeklySchedule week;
  for (std::size_t day = 0; day < 7; ++day) {
    const auto entries = List{0}(values[day]);
    if (!entries || entries->size() % 2 != 0) return std::nullopt;
    for (std::size_t i = 0; i < entries->size(); i += 2) {
      const BACnetTime* time = (*entries)[i].as<BACnetTime>();
      if (!time) return std::nullopt;
      week[day].push_back({*time, (*entries)[i + 1]});
    }
  }
  return week;
}

}  // namespace bacnet::ServiceCodec
