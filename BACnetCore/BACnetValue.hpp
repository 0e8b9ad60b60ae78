#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "BACnetCore/BACnetDate.hpp"
#include "BACnetCore/BitString.hpp"
#include "BACnetCore/Bytes.hpp"
#include "BACnetCore/CaseAccess.hpp"
#include "BACnetCore/ObjectID.hpp"

namespace bacnet {

namespace detail {
template <typename T, typename Variant>
struct IsAlternative : std::false_type {};
template <typename T, typename... Cases>
struct IsAlternative<T, std::variant<Cases...>> : std::disjunction<std::is_same<T, Cases>...> {};
}  // namespace detail

// T (ignoring references and const) is one of the variant's alternatives.
template <typename T, typename Variant>
concept AlternativeOf = detail::IsAlternative<std::remove_cvref_t<T>, Variant>::value;

// One BACnet value as it is tagged on the wire: an application-tagged primitive,
// a context-tagged primitive whose content only its service can interpret, or a
// constructed value (the values between an opening and a closing tag).
//
// Build values with the make... factories or from a case struct
// (BACnetValue{BACnetValue::Real{21.5f}}); read them with as<Case>() or
// std::visit over `value`.
struct BACnetValue : CaseAccess<BACnetValue> {
  struct Null {};
  struct Boolean {
    bool value = false;
  };
  struct Unsigned {
    std::uint64_t value = 0;
  };
  struct Signed {
    std::int64_t value = 0;
  };
  struct Real {
    float value = 0;
  };
  struct Double {
    double value = 0;
  };
  struct OctetString {
    Bytes value;
  };
  struct CharacterString {
    std::string value;  // UTF-8
  };
  struct Enumerated {
    std::uint32_t value = 0;
  };
  struct Context {
    std::uint8_t tag = 0;
    Bytes data;
  };
  struct Constructed {
    std::uint8_t tag = 0;
    std::vector<BACnetValue> values;
  };

  // The cases; BitString, BACnetDate, BACnetTime and ObjectID stand for themselves.
  using Variant =
      std::variant<Boolean, Unsigned, Signed, Real, Double, OctetString, CharacterString, BitString,
                   Enumerated, BACnetDate, BACnetTime, ObjectID, Context, Constructed, Null>;

  Variant value;

  BACnetValue() : value(Null{}) {}
  // From a case type only, so no plain number or text turns into a value by accident.
  template <AlternativeOf<Variant> Case>
  BACnetValue(Case&& c) : value(std::forward<Case>(c)) {}

  static BACnetValue makeNull() { return Null{}; }
  static BACnetValue makeBoolean(bool v) { return Boolean{v}; }
  static BACnetValue makeUnsigned(std::uint64_t v) { return Unsigned{v}; }
  static BACnetValue makeSigned(std::int64_t v) { return Signed{v}; }
  static BACnetValue makeReal(float v) { return Real{v}; }
  static BACnetValue makeDouble(double v) { return Double{v}; }
  static BACnetValue makeOctetString(Bytes v) { return OctetString{std::move(v)}; }
  static BACnetValue makeCharacterString(std::string v) { return CharacterString{std::move(v)}; }
  static BACnetValue makeBitString(BitString v) { return v; }
  static BACnetValue makeEnumerated(std::uint32_t v) { return Enumerated{v}; }
  static BACnetValue makeDate(BACnetDate v) { return v; }
  static BACnetValue makeTime(BACnetTime v) { return v; }
  static BACnetValue makeObjectID(ObjectID v) { return v; }
  static BACnetValue makeContext(std::uint8_t tag, Bytes data) { return Context{tag, std::move(data)}; }
  static BACnetValue makeConstructed(std::uint8_t tag, std::vector<BACnetValue> values) {
    return Constructed{tag, std::move(values)};
  }

  // The data of a context value with this tag; null for anything else.
  const Bytes* contextData(std::uint8_t tag) const&;
  const Bytes* contextData(std::uint8_t tag) const&& = delete;
  // The inner values of a constructed value with this tag; null for anything else.
  const std::vector<BACnetValue>* constructedValues(std::uint8_t tag) const&;
  const std::vector<BACnetValue>* constructedValues(std::uint8_t tag) const&& = delete;

  // Same case and equal payloads; reals compare numerically (NaN is never equal,
  // +0 equals -0) and texts compare as Unicode (canonically equivalent texts are equal).
  friend bool operator==(const BACnetValue& a, const BACnetValue& b);
};

// A readable form for test output and diagnostics, e.g. constructed(3){real(21.5), null}.
std::ostream& operator<<(std::ostream& os, const BACnetValue& value);

}  // namespace bacnet
