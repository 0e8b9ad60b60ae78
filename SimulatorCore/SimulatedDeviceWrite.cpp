// WriteProperty, DeviceCommunicationControl and ReinitializeDevice.
#include <algorithm>
#include <cmath>

#include "SimulatorCore/DeviceProperties.hpp"
#include "SimulatorCore/SimulatedDevice.hpp"

namespace simulator {

using bacnet::BACnetValue;
using bacnet::PropertyID;
using bacnet::RequestFailure;

namespace {

// Stores a converted value, or passes its failure on with nothing changed.
template <typename Target>
std::optional<RequestFailure> store(const std::variant<double, RequestFailure>& converted, Target& target) {
  // On failure the target is left untouched, so a rejected write changes nothing; Target may be a
  // plain double or a priority slot's optional.
  if (const auto* failure = std::get_if<RequestFailure>(&converted)) return *failure;
  target = std::get<double>(converted);
  return std::nullopt;
}

}  // namespace

// Accepts exactly three pairings of value type and object kind: Real for analog kinds, Enumerated
// for binary kinds and Unsigned for multi-state kinds. Any other pairing, such as a Real written
// to a binary object, is invalidDataType.
std::variant<double, RequestFailure> SimulatedDevice::convertWrittenValue(const BACnetValue& value,
                                                                          const SimulatedObject& definition) {
  const ObjectKind kind = definition.kind;
  if (const auto* real = value.as<BACnetValue::Real>(); real && isAnalog(kind)) {
    // Infinities and NaN are refused, so an analog value stays finite.
    if (!std::isfinite(real->value)) return deviceerror::valueOutOfRange;
    return double{real->value};
  }
  if (const auto* enumerated = value.as<BACnetValue::Enumerated>(); enumerated && isBinary(kind)) {
    if (enumerated->value > 1) return deviceerror::valueOutOfRange;
    return static_cast<double>(enumerated->value);
  }
  if (const auto* number = value.as<BACnetValue::Unsigned>(); number && isMultiState(kind)) {
    // The bound is the effective state count: with fewer than two state texts there are three
    // states, so 3 is accepted and 4 is out of range.
    if (number->value < 1 || number->value > definition.effectiveStateTexts().size())
      return deviceerror::valueOutOfRange;
    return static_cast<double>(number->value);
  }
  return deviceerror::invalidDataType;
}

std::optional<RequestFailure> SimulatedDevice::writeProperty(const bacnet::WriteRequest& request) {
  const auto list = propertyList(request.object);
  if (!list) return deviceerror::unknownObject;
  Record* record = find(request.object);
  // Copied so the runtime after the write can be compared with it. A missing record gets a default
  // Runtime, and writeRecord then refuses the write.
  const Runtime before = record ? record->runtime : Runtime{};
  auto failure = writeRecord(request, *list, record);
  // Success implies a record, since writeRecord refuses a null one. touch runs only when the
  // runtime actually changed, so rewriting the same value leaves the record untouched.
  if (!failure && record->runtime != before) touch(*record);
  return failure;
}

std::optional<RequestFailure> SimulatedDevice::writeRecord(const bacnet::WriteRequest& request,
                                                           std::span<const PropertyID> list, Record* record) {
  const PropertyID property = request.reference.property;
  // The property check comes first, so a property the object lacks reports unknownProperty even
  // when there is no record or the request carries an array index.
  if (std::find(list.begin(), list.end(), property) == list.end()) return deviceerror::unknownProperty;
  if (!record || request.reference.arrayIndex) return deviceerror::writeAccessDenied;
  if (request.values.size() != 1) return deviceerror::invalidDataType;
  const BACnetValue& value = request.values.front();
  Runtime& runtime = record->runtime;

  switch (property.rawValue) {
    case PropertyID::presentValue.rawValue:
      return writePresentValue(*record, value, request.priority);
    case PropertyID::relinquishDefault.rawValue:
      // Relinquish default writes the base value under the same type and range rules as a present
      // value.
      return store(convertWrittenValue(value, record->definition), runtime.base);
    case PropertyID::outOfService.rawValue:
      if (const auto* flag = value.as<BACnetValue::Boolean>()) {
        runtime.outOfService = flag->value;
        return std::nullopt;
      }
      return deviceerror::invalidDataType;
    case PropertyID::covIncrement.rawValue: {
      const auto* real = value.as<BACnetValue::Real>();
      if (!real) return deviceerror::invalidDataType;
      // A negative zero passes: it is not below 0.
      if (!std::isfinite(real->value) || real->value < 0) return deviceerror::valueOutOfRange;
      runtime.covIncrement = real->value;
      return std::nullopt;
    }
    default:
      return deviceerror::writeAccessDenied;
  }
}

std::optional<RequestFailure> SimulatedDevice::writePresentValue(Record& record, const BACnetValue& value,
                                                                 std::optional<std::uint8_t> priority) {
  Runtime& runtime = record.runtime;
  if (isInput(record.definition.kind)) {
    // An input's value belongs to the process it measures until it is taken out of service.
    if (!runtime.outOfService) return deviceerror::writeAccessDenied;
    return store(convertWrittenValue(value, record.definition), runtime.base);
  }
  // Without a priority the write goes to slot 16; priority 8 lands in priorities[7].
  const unsigned slot = priority.value_or(16);
  // The request decoder admits only 1 to 16; anything else must never pick a slot.
  if (slot < 1 || slot > runtime.priorities.size()) return deviceerror::valueOutOfRange;
  std::optional<double>& target = runtime.priorities[slot - 1];
  // Null relinquishes the slot without any conversion, so it is accepted for every kind.
  if (value.is<BACnetValue::Null>()) {
    target.reset();
    return std::nullopt;
  }
  return store(convertWrittenValue(value, record.definition), target);
}

std::optional<RequestFailure> SimulatedDevice::communicationControl(
    const bacnet::DeviceCommunicationControl& request, Date now) {
  // A wrong password leaves the communication state unchanged.
  if (!configuration_.passwordMatches(request.password)) return bacnet::passwordFailure;
  communication_.apply(request.mode, request.minutes, now);
  return std::nullopt;
}

std::optional<RequestFailure> SimulatedDevice::reinitialize(const bacnet::ReinitializeDevice& request) {
  if (!configuration_.passwordMatches(request.password)) return bacnet::passwordFailure;
  // Of the request only the password is read. Every priority array is emptied, and touch runs only
  // for records that had something in theirs; base values, out-of-service flags and COV increments
  // stay as they are.
  for (Record& record : records_) {
    if (record.runtime.priorities == Runtime{}.priorities) continue;
    record.runtime.priorities = {};
    touch(record);
  }
  // All subscriptions end and communication is enabled again, whatever mode it was in.
  subscriptions_.clear();
  communication_.enable();
  return std::nullopt;
}

}  // namespace simulator
