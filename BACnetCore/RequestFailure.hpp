#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <variant>

#include "BACnetCore/CaseAccess.hpp"

namespace bacnet {

// Why a request was not served. Error, reject and abort travel as the PDUs of the same name; the
// other cases are outcomes on the requesting side (sending, waiting for and decoding an answer).
//
// Build from a case struct (RequestFailure{RequestFailure::Reject{RequestFailure::rejectInvalidTag}});
// read with as<Case>() or std::visit over `value`.
struct RequestFailure : CaseAccess<RequestFailure> {
  struct Error {
    std::uint32_t errorClass = 0;
    std::uint32_t errorCode = 0;
    friend bool operator==(const Error&, const Error&) = default;
  };
  struct Reject {
    std::uint8_t reason = 0;
    friend bool operator==(const Reject&, const Reject&) = default;
  };
  struct Abort {
    std::uint8_t reason = 0;
    friend bool operator==(const Abort&, const Abort&) = default;
  };
  struct SendFailed {
    std::string reason;
    friend bool operator==(const SendFailed&, const SendFailed&) = default;
  };
  struct Timeout {
    friend bool operator==(const Timeout&, const Timeout&) = default;
  };
  struct Malformed {
    friend bool operator==(const Malformed&, const Malformed&) = default;
  };
  struct NotRunning {
    friend bool operator==(const NotRunning&, const NotRunning&) = default;
  };
  struct Busy {
    friend bool operator==(const Busy&, const Busy&) = default;
  };

  using Variant = std::variant<Error, Reject, Abort, SendFailed, Timeout, Malformed, NotRunning, Busy>;

  // The standard's error classes.
  struct ErrorClass {
    static constexpr std::uint32_t device = 0;
    static constexpr std::uint32_t object = 1;
    static constexpr std::uint32_t property = 2;
    static constexpr std::uint32_t resources = 3;
    static constexpr std::uint32_t security = 4;
    static constexpr std::uint32_t services = 5;
  };
  // The standard's error codes that this system gives or recognises.
  struct ErrorCode {
    static constexpr std::uint32_t other = 0;
    static constexpr std::uint32_t invalidDataType = 9;
    static constexpr std::uint32_t passwordFailure = 26;
    static constexpr std::uint32_t serviceRequestDenied = 29;
    static constexpr std::uint32_t unknownObject = 31;
    static constexpr std::uint32_t unknownProperty = 32;
    static constexpr std::uint32_t valueOutOfRange = 37;
    static constexpr std::uint32_t writeAccessDenied = 40;
    static constexpr std::uint32_t invalidArrayIndex = 42;
    static constexpr std::uint32_t covSubscriptionFailed = 43;
    static constexpr std::uint32_t optionalFunctionalityNotSupported = 45;
    static constexpr std::uint32_t propertyIsNotAnArray = 50;
  };
  // The standard's reject and abort reasons.
  static constexpr std::uint8_t rejectBufferOverflow = 1;
  static constexpr std::uint8_t rejectInvalidTag = 4;
  static constexpr std::uint8_t rejectUnrecognizedService = 9;
  static constexpr std::uint8_t abortOther = 0;
  static constexpr std::uint8_t abortBufferOverflow = 1;
  static constexpr std::uint8_t abortSegmentationNotSupported = 4;

  Variant value;

  template <typename Case>
  requires std::is_constructible_v<Variant, Case&&> &&
      (!std::is_same_v<std::remove_cvref_t<Case>, RequestFailure>)RequestFailure(Case&& c)
      : value(std::forward<Case>(c)) {}

  friend bool operator==(const RequestFailure&, const RequestFailure&) = default;

  // The answer would not fit: reject or abort buffer-overflow, abort segmentation-not-supported.
  bool isTooLarge() const;
  // Reject unrecognized-service, or error services / service-request-denied or
  // optional-functionality-not-supported.
  bool isUnsupportedService() const;
  // Error unknown-object or unknown-property, of any class.
  bool isUnknownObjectOrProperty() const;

  // E.g. "error(class 2, code 32)", "reject(9)", "send failed: no route".
  std::string description() const;
};

std::ostream& operator<<(std::ostream& os, const RequestFailure& failure);

}  // namespace bacnet
