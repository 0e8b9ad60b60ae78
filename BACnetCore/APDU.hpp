#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>

#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/CaseAccess.hpp"
#include "BACnetCore/RawValue.hpp"

namespace bacnet {

// Service choices of confirmed requests and their acknowledgements that the system names.
enum class ConfirmedService : std::uint8_t {
  confirmedCOVNotification = 1,
  subscribeCOV = 5,
  readProperty = 12,
  readPropertyMultiple = 14,
  writeProperty = 15,
  deviceCommunicationControl = 17,
  reinitializeDevice = 20,
  readRange = 26,
  getEventInformation = 29,
};

enum class UnconfirmedService : std::uint8_t {
  iAm = 0,
  iHave = 1,
  covNotification = 2,
  whoHas = 7,
  whoIs = 8,
};

// The bits of a device's protocol-services-supported property (BACnetServicesSupported)
// that the system names; they number services differently from the service choices.
struct ServicesSupported {
  static constexpr std::size_t subscribeCOV = 5;
  static constexpr std::size_t readProperty = 12;
  static constexpr std::size_t readPropertyMultiple = 14;
  static constexpr std::size_t writeProperty = 15;
  static constexpr std::size_t deviceCommunicationControl = 17;
  static constexpr std::size_t reinitializeDevice = 20;
  static constexpr std::size_t whoIs = 34;
};

std::optional<ConfirmedService> confirmedService(std::uint8_t choice);
std::optional<UnconfirmedService> unconfirmedService(std::uint8_t choice);

// The application-layer PDU: one of eight PDU types, numbered by the high four bits of its first
// octet. `data` is the service data, every octet after the header.
//
// Build from a case struct (APDU{APDU::Reject{.invokeID = 1, .reason = 9}}); read with as<Case>()
// or std::visit over `value`.
struct APDU : CaseAccess<APDU> {
  // More than 64 segments accepted, up to 1476 octets: the `max` octet offered by confirmed requests.
  static constexpr std::uint8_t defaultMax = 0x75;

  struct Segment {
    std::uint8_t sequence = 0;
    std::uint8_t window = 0;  // proposed or actual window size
    bool moreFollows = false;
    friend bool operator==(const Segment&, const Segment&) = default;
  };

  struct ConfirmedRequest {
    std::uint8_t invokeID = 0;
    std::uint8_t service = 0;
    Bytes data;
    std::optional<Segment> segment;
    bool segmentedResponseAccepted = false;
    // Maximum segments in bits 6 to 4, maximum APDU length code in bits 3 to 0.
    std::uint8_t max = defaultMax;
    friend bool operator==(const ConfirmedRequest&, const ConfirmedRequest&) = default;
  };
  struct UnconfirmedRequest {
    std::uint8_t service = 0;
    Bytes data;
    friend bool operator==(const UnconfirmedRequest&, const UnconfirmedRequest&) = default;
  };
  struct SimpleACK {
    std::uint8_t invokeID = 0;
    std::uint8_t service = 0;
    friend bool operator==(const SimpleACK&, const SimpleACK&) = default;
  };
  struct ComplexACK {
    std::uint8_t invokeID = 0;
    std::uint8_t service = 0;
    Bytes data;
    std::optional<Segment> segment;
    friend bool operator==(const ComplexACK&, const ComplexACK&) = default;
  };
  struct SegmentACK {
    std::uint8_t invokeID = 0;
    std::uint8_t sequence = 0;
    std::uint8_t window = 0;
    bool negative = false;
    bool fromServer = false;
    friend bool operator==(const SegmentACK&, const SegmentACK&) = default;
  };
  struct Error {
    std::uint8_t invokeID = 0;
    std::uint8_t service = 0;
    std::uint32_t errorClass = 0;
    std::uint32_t errorCode = 0;
    friend bool operator==(const Error&, const Error&) = default;
  };
  struct Reject {
    std::uint8_t invokeID = 0;
    std::uint8_t reason = 0;
    friend bool operator==(const Reject&, const Reject&) = default;
  };
  struct Abort {
    std::uint8_t invokeID = 0;
    std::uint8_t reason = 0;
    bool fromServer = false;
    friend bool operator==(const Abort&, const Abort&) = default;
  };

  // In PDU type order: the index of a case is its PDU type.
  using Variant = std::variant<ConfirmedRequest, UnconfirmedRequest, SimpleACK, ComplexACK, SegmentACK, Error,
                               Reject, Abort>;

  Variant value;

  template <typename Case>
  requires std::is_constructible_v<Variant, Case&&> &&
      (!std::is_same_v<std::remove_cvref_t<Case>, APDU>)APDU(Case&& c)
      : value(std::forward<Case>(c)) {}

  friend bool operator==(const APDU&, const APDU&) = default;

  Bytes encoded() const;
  // The octets after the NPDU header; throws BACnetDecodingError.
  static APDU decode(std::span<const std::uint8_t> octets);
  // Octets a client accepts, from the low four bits of a request's `max` octet.
  static std::size_t maxAPDULength(std::uint8_t max);
};

std::ostream& operator<<(std::ostream& os, const APDU& apdu);

}  // namespace bacnet
