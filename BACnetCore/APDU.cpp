/*
 * Encodes and decodes application-layer PDUs. It also looks up named service choices, decodes the
 * maximum APDU length, and prints PDUs. Encoding visits the variant and picks the overload for the
 * held case. Each overload writes the type nibble and flags, then the header fields, then the
 * optional segment fields and service data. Decoding reads the type from the high nibble and
 * checks a per-type minimum length, widened when segment fields are present. It then builds the
 * case from fixed offsets, shifted by two for segmented ConfirmedRequest and ComplexACK.
 */
#include "BACnetCore/APDU.hpp"

#include <ostream>

#include "BACnetCore/BACnetDecoder.hpp"
#include "BACnetCore/BACnetDecodingError.hpp"
#include "BACnetCore/BACnetEncoder.hpp"
#include "BACnetCore/TextUtils.hpp"

namespace bacnet {
namespace {

// Flag bits of the first octet: segmented message, more follows, segmented response accepted,
// negative ACK, sent by the server.
constexpr std::uint8_t segFlag = 0x08;
constexpr std::uint8_t morFlag = 0x04;
constexpr std::uint8_t saFlag = 0x02;
// nakFlag and saFlag share 0x02; which one a set bit means depends on the PDU type.
constexpr std::uint8_t nakFlag = 0x02;
constexpr std::uint8_t srvFlag = 0x01;

constexpr std::uint8_t flag(bool set, std::uint8_t bit) {
  return set ? bit : 0;
}

using Segment = APDU::Segment;

// With no segment the result is 0, so the more-follows bit is never set on an unsegmented PDU.
std::uint8_t segmentFlags(const std::optional<Segment>& segment) {
  return segment ? segFlag | flag(segment->moreFollows, morFlag) : 0;
}

void append(Bytes& out, std::span<const std::uint8_t> octets) {
  out.insert(out.end(), octets.begin(), octets.end());
}

// The end of a request or ComplexACK: segment fields (when segmented), service choice, service data.
void appendSegmentServiceData(Bytes& out, const std::optional<Segment>& segment, std::uint8_t service,
                              std::span<const std::uint8_t> data) {
  if (segment) append(out, std::initializer_list<std::uint8_t>{segment->sequence, segment->window});
  out.push_back(service);
  append(out, data);
}

// An empty buffer with room for a header of `header` octets, the segment fields and the
// service data, so that an encoding takes one allocation.
Bytes withRoom(std::size_t header, std::span<const std::uint8_t> data) {
  Bytes out;
  // The 2 covers the segment fields whether or not they are written.
  out.reserve(header + 2 + data.size());
  return out;
}

Bytes encode(const APDU::ConfirmedRequest& p) {
  // Four header octets: first octet, max, invoke ID and service. A segmented request that accepts
  // segmented responses and has more to follow starts with 0x00 | 0x08 | 0x04 | 0x02 = 0x0E.
  Bytes out = withRoom(4, p.data);
  append(out, std::initializer_list<std::uint8_t>{
                  static_cast<std::uint8_t>(0x00 | segmentFlags(p.segment) |
                                            flag(p.segmentedResponseAccepted, saFlag)),
                  p.max, p.invokeID});
  appendSegmentServiceData(out, p.segment, p.service, p.data);
  return out;
}

Bytes encode(const APDU::UnconfirmedRequest& p) {
  Bytes out = withRoom(2, p.data);
  append(out, std::initializer_list<std::uint8_t>{0x10, p.service});
  append(out, p.data);
  return out;
}

Bytes encode(const APDU::SimpleACK& p) {
  return {0x20, p.invokeID, p.service};
}

Bytes encode(const APDU::ComplexACK& p) {
  Bytes out = withRoom(3, p.data);
  append(out, std::initializer_list<std::uint8_t>{static_cast<std::uint8_t>(0x30 | segmentFlags(p.segment)),
                                                  p.invokeID});
  appendSegmentServiceData(out, p.segment, p.service, p.data);
  return out;
}

Bytes encode(const APDU::SegmentACK& p) {
  // A negative segment ACK from the server starts with 0x40 | 0x02 | 0x01 = 0x43.
  return {static_cast<std::uint8_t>(0x40 | flag(p.negative, nakFlag) | flag(p.fromServer, srvFlag)),
          p.invokeID, p.sequence, p.window};
}

Bytes encode(const APDU::Error& p) {
  Bytes out{0x50, p.invokeID, p.service};
  // Class and then code, each as an enumerated value after the three header octets.
  const BACnetValue values[] = {BACnetValue::makeEnumerated(p.errorClass),
                                BACnetValue::makeEnumerated(p.errorCode)};
  append(out, BACnetEncoder::encodeValues(values));
  return out;
}

Bytes encode(const APDU::Reject& p) {
  return {0x60, p.invokeID, p.reason};
}

Bytes encode(const APDU::Abort& p) {
  return {static_cast<std::uint8_t>(0x70 | flag(p.fromServer, srvFlag)), p.invokeID, p.reason};
}

// Enumerated values depth first, constructed values opened in place; stops after `limit`.
void gatherEnumerated(const std::vector<BACnetValue>& values, std::vector<std::uint32_t>& found,
                      std::size_t limit) {
  // `limit` is checked before every value, including inside constructed ones, so at most `limit`
  // values are gathered.
  for (const auto& value : values) {
    if (found.size() == limit) return;
    if (const auto* e = value.as<BACnetValue::Enumerated>()) found.push_back(e->value);
    if (const auto* c = value.as<BACnetValue::Constructed>()) gatherEnumerated(c->values, found, limit);
  }
}

APDU decodeError(std::span<const std::uint8_t> o) {
  // Peers differ in how they wrap class and code; whatever does not decode counts as no values,
  // and only the lack of two enumerated values makes the PDU unusable.
  std::vector<BACnetValue> values;
  try {
    // Service data starts after the type, invoke ID and service octets; minimumLength guarantees
    // those three exist.
    values = BACnetDecoder::decodeValues(o.subspan(3));
  } catch (const BACnetDecodingError&) {
  }
  std::vector<std::uint32_t> enumerated;
  gatherEnumerated(values, enumerated, 2);
  // Fewer than two enumerated values anywhere, including after a decoding failure, makes the PDU
  // malformed.
  if (enumerated.size() < 2) throw BACnetDecodingError::malformed();
  return APDU::Error{o[1], o[2], enumerated[0], enumerated[1]};
}

std::optional<Segment> segmentAt(std::span<const std::uint8_t> o, std::size_t index) {
  // `index` is where the sequence number sits: 3 in a ConfirmedRequest and 2 in a ComplexACK.
  // Window follows at `index` + 1.
  if (!(o[0] & segFlag)) return std::nullopt;
  return Segment{o[index], o[index + 1], (o[0] & morFlag) != 0};
}

Bytes rest(std::span<const std::uint8_t> o, std::size_t from) {
  return Bytes(o.begin() + from, o.end());
}

// Shortest PDU of each type, by PDU type; segment fields add two octets.
constexpr std::size_t minimumLength[8] = {4, 2, 3, 3, 4, 3, 3, 3};
constexpr std::size_t segmentFieldsLength = 2;

}  // namespace

std::optional<ConfirmedService> confirmedService(std::uint8_t choice) {
  using enum ConfirmedService;
  constexpr ConfirmedService all[] = {confirmedCOVNotification, subscribeCOV,  readProperty,
                                      readPropertyMultiple,     writeProperty, deviceCommunicationControl,
                                      reinitializeDevice,       readRange,     getEventInformation};
  // The lookup is done by caseWithRawValue over the listed cases only.
  return caseWithRawValue(all, choice);
}

std::optional<UnconfirmedService> unconfirmedService(std::uint8_t choice) {
  using enum UnconfirmedService;
  constexpr UnconfirmedService all[] = {iAm, iHave, covNotification, whoHas, whoIs};
  return caseWithRawValue(all, choice);
}

Bytes APDU::encoded() const {
  // Overload resolution on the held case picks one of the encode functions above.
  return std::visit([](const auto& pdu) { return encode(pdu); }, value);
}

APDU APDU::decode(std::span<const std::uint8_t> o) {
  if (o.empty()) throw BACnetDecodingError::truncated();
  const std::size_t type = o[0] >> 4;
  // The high nibble runs 0 to 15; types 8 to 15 have no case.
  if (type >= std::variant_size_v<Variant>) throw BACnetDecodingError::malformed();
  // The segment bit widens the header only for types 0 and 3; in other types 0x08 is not read.
  const bool hasSegmentFields = (o[0] & segFlag) && (type == 0 || type == 3);
  // A segmented ConfirmedRequest needs 4 + 2 = 6 octets. Its segment fields are at 3 and 4, the
  // service at 5 and the data from 6.
  if (o.size() < minimumLength[type] + (hasSegmentFields ? segmentFieldsLength : 0)) {
    throw BACnetDecodingError::truncated();
  }
  const std::size_t service = hasSegmentFields ? segmentFieldsLength : 0;
  switch (type) {
    case 0:
      return ConfirmedRequest{
          o[2], o[3 + service], rest(o, 4 + service), segmentAt(o, 3), (o[0] & saFlag) != 0, o[1]};
    case 1:
      return UnconfirmedRequest{o[1], rest(o, 2)};
    case 2:
      return SimpleACK{o[1], o[2]};
    case 3:
      return ComplexACK{o[1], o[2 + service], rest(o, 3 + service), segmentAt(o, 2)};
    case 4:
      return SegmentACK{o[1], o[2], o[3], (o[0] & nakFlag) != 0, (o[0] & srvFlag) != 0};
    case 5:
      return decodeError(o);
    case 6:
      return Reject{o[1], o[2]};
    default:
      // Only type 7 reaches here, as larger types were rejected above.
      return Abort{o[1], o[2], (o[0] & srvFlag) != 0};
  }
}

std::size_t APDU::maxAPDULength(std::uint8_t max) {
  // The code indexes this table, so 3 gives 480. The default `max` 0x75 has code 5, past the
  // table, and gives 1476, as does every code up to 15.
  constexpr std::size_t lengths[] = {50, 128, 206, 480, 1024};
  const std::size_t code = max & 0x0F;
  return code < std::size(lengths) ? lengths[code] : 1476;
}

namespace {

// Visited over the variant, it writes one line-free text form per case to `os`.
struct Printer {
  std::ostream& os;

  void segment(const std::optional<Segment>& s) {
    if (s)
      os << ", segment " << int{s->sequence} << " window " << int{s->window}
         << (s->moreFollows ? " more" : "");
  }
  void operator()(const APDU::ConfirmedRequest& p) {
    os << "confirmedRequest(invoke " << int{p.invokeID} << ", service " << int{p.service} << ", max 0x"
       << hexString(std::span(&p.max, 1))
       << (p.segmentedResponseAccepted ? ", segmented response accepted" : "");
    segment(p.segment);
    os << ", data " << hexString(p.data) << ')';
  }
  void operator()(const APDU::UnconfirmedRequest& p) {
    os << "unconfirmedRequest(service " << int{p.service} << ", data " << hexString(p.data) << ')';
  }
  void operator()(const APDU::SimpleACK& p) {
    os << "simpleACK(invoke " << int{p.invokeID} << ", service " << int{p.service} << ')';
  }
  void operator()(const APDU::ComplexACK& p) {
    os << "complexACK(invoke " << int{p.invokeID} << ", service " << int{p.service};
    segment(p.segment);
    os << ", data " << hexString(p.data) << ')';
  }
  void operator()(const APDU::SegmentACK& p) {
    os << "segmentACK(invoke " << int{p.invokeID} << ", sequence " << int{p.sequence} << ", window "
       << int{p.window} << (p.negative ? ", negative" : "") << (p.fromServer ? ", from server" : "") << ')';
  }
  void operator()(const APDU::Error& p) {
    os << "error(invoke " << int{p.invokeID} << ", service " << int{p.service} << ", class " << p.errorClass
       << ", code " << p.errorCode << ')';
  }
  void operator()(const APDU::Reject& p) {
    os << "reject(invoke " << int{p.invokeID} << ", reason " << int{p.reason} << ')';
  }
  void operator()(const APDU::Abort& p) {
    os << "abort(invoke " << int{p.invokeID} << ", reason " << int{p.reason}
       << (p.fromServer ? ", from server" : "") << ')';
  }
};

}  // namespace

// Prints the held case through Printer and returns the same stream for chaining.
std::ostream& operator<<(std::ostream& os, const APDU& apdu) {
  std::visit(Printer{os}, apdu.value);
  return os;
}

}  // namespace bacnet
