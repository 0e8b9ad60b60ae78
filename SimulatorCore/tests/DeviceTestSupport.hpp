#pragma once

// Small builders shared by the simulated device's tests. Expected values in the tests are
// written as plain BACnet numbers (error class 2, code 32; property 85) so that a wrong
// constant in the device cannot hide behind the same constant here.

#include <chrono>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/RequestFailure.hpp"
#include "SimulatorCore/SimulatedDevice.hpp"

namespace simulator::test {

using bacnet::BACnetValue;
using bacnet::ObjectID;
using bacnet::ObjectType;
using bacnet::PropertyID;
using bacnet::RequestFailure;
using Values = SimulatedDevice::Values;
using ReadResult = std::variant<Values, RequestFailure>;
using Date = SimulatedDevice::Date;

inline RequestFailure error(std::uint32_t errorClass, std::uint32_t errorCode) {
  return RequestFailure{RequestFailure::Error{errorClass, errorCode}};
}

inline SimulatedObject makeObject(ObjectKind kind, std::uint32_t instance, double value = 0,
                                  std::vector<std::string> stateTexts = {}) {
  SimulatedObject object;
  object.kind = kind;
  object.instance = instance;
  object.name = std::string(jsonName(kind)) + " " + std::to_string(instance);
  object.value = value;
  object.stateTexts = std::move(stateTexts);
  return object;
}

inline DeviceConfiguration makeConfiguration(std::uint32_t instance = 1234) {
  DeviceConfiguration configuration;
  configuration.instance = instance;
  configuration.name = "Lab Device";
  return configuration;
}

inline ObjectID id(ObjectKind kind, std::uint32_t instance) {
  return ObjectID(objectType(kind), instance);
}
inline ObjectID id(std::uint16_t type, std::uint32_t instance) {
  return ObjectID(ObjectType(type), instance);
}

inline BACnetValue real(float value) {
  return BACnetValue::makeReal(value);
}
inline BACnetValue enumerated(std::uint32_t value) {
  return BACnetValue::makeEnumerated(value);
}
inline BACnetValue unsignedValue(std::uint64_t value) {
  return BACnetValue::makeUnsigned(value);
}
inline BACnetValue text(std::string value) {
  return BACnetValue::makeCharacterString(std::move(value));
}
inline BACnetValue boolean(bool value) {
  return BACnetValue::makeBoolean(value);
}
inline BACnetValue null() {
  return BACnetValue::makeNull();
}

// A bit string of `count` bits with exactly the listed bits set.
inline BACnetValue bits(std::size_t count, std::initializer_list<std::size_t> set) {
  bacnet::BitString result{std::vector<bool>(count, false)};
  for (const std::size_t bit : set) result.bits[bit] = true;
  return result;
}

// Sixteen priority slots: null except the given ones (priority to value).
inline Values slots(std::map<int, BACnetValue> set) {
  Values result(16, null());
  for (auto& [priority, value] : set) result[priority - 1] = value;
  return result;
}

inline bacnet::WriteRequest write(ObjectID object, std::uint32_t property, Values values,
                                  std::optional<std::uint8_t> priority = std::nullopt,
                                  std::optional<std::uint32_t> arrayIndex = std::nullopt) {
  return {object, {PropertyID(property), arrayIndex}, std::move(values), priority};
}

// A fixed moment, so that test dates never depend on the clock.
inline const Date t0 = Date{} + std::chrono::seconds(1'700'000'000);

inline Date at(double seconds) {
  return t0 + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace simulator::test
