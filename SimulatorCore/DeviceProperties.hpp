#pragma once

// The error answers and small helpers that the simulated device's services share and the
// value layer does not provide.

#include <chrono>
#include <cstdint>

#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/PropertyID.hpp"
#include "BACnetCore/RequestFailure.hpp"

namespace simulator::deviceerror {

using bacnet::RequestFailure;
using Class = RequestFailure::ErrorClass;
using Code = RequestFailure::ErrorCode;

inline RequestFailure make(std::uint32_t errorClass, std::uint32_t errorCode) {
  return RequestFailure{RequestFailure::Error{errorClass, errorCode}};
}

inline const RequestFailure unknownObject = make(Class::object, Code::unknownObject);
inline const RequestFailure unknownProperty = make(Class::property, Code::unknownProperty);
inline const RequestFailure propertyIsNotAnArray = make(Class::property, Code::propertyIsNotAnArray);
inline const RequestFailure invalidArrayIndex = make(Class::property, Code::invalidArrayIndex);
inline const RequestFailure writeAccessDenied = make(Class::property, Code::writeAccessDenied);
inline const RequestFailure invalidDataType = make(Class::property, Code::invalidDataType);
inline const RequestFailure valueOutOfRange = make(Class::property, Code::valueOutOfRange);
inline const RequestFailure covSubscriptionFailed = make(Class::resources, Code::covSubscriptionFailed);

}  // namespace simulator::deviceerror

namespace simulator {

// In-alarm, fault, overridden, out-of-service: only the last can be set here.
inline bacnet::BACnetValue statusFlags(bool outOfService) {
  return bacnet::BitString{{false, false, false, outOfService}};
}

// `now` plus a span a client asked for (a lifetime, a time limit), held at the clock's last
// date: the clock counts nanoseconds in 64 bits, and a date past its end would wrap into the
// past and end the span at once. Spans come from 16- and 32-bit request fields, so converting
// them to the clock's unit cannot overflow.
inline std::chrono::system_clock::time_point later(std::chrono::system_clock::time_point now,
                                                   std::chrono::seconds span) {
  using Date = std::chrono::system_clock::time_point;
  if (span.count() > 0 && now > Date::max() - span) return Date::max();
  return now + span;
}

}  // namespace simulator
