/*
 * Implements equality and printing for BACnetValue's variant of cases. Equality first requires
 * both values to hold the same case, then compares payloads with per-case overloads. Character
 * strings match when their bytes are equal or when both are valid UTF-8 and have the same composed
 * form. Printer writes one text per case and recurses through constructed values. The tag-checked
 * accessors return a pointer into the value, or null.
 */
#include "BACnetCore/BACnetValue.hpp"

#include <utf8proc.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string_view>

#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/TextUtils.hpp"

namespace bacnet {

namespace {

using V = BACnetValue;

// The canonical composed form (NFC); none when the text is not valid UTF-8.
std::optional<std::string> composed(std::string_view text) {
  utf8proc_uint8_t* result = nullptr;
  // utf8proc allocates the mapped text into result, which is freed once it has been copied into
  // the string; STABLE with COMPOSE gives the NFC form.
  const auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                   static_cast<utf8proc_ssize_t>(text.size()), &result,
                                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // A negative length is an error code, for example when the input is not valid UTF-8.
  if (length < 0) return std::nullopt;
  std::string normalized(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length));
  std::free(result);
  return normalized;
}

bool sameText(const std::string& a, const std::string& b) {
  // Equal bytes need no normalisation. Otherwise, "é" as U+00E9 and as "e" followed by U+0301 both
  // compose to U+00E9 and so match. If either side is invalid UTF-8, its composed form is none and
  // the texts differ.
  if (a == b) return true;
  const auto composedA = composed(a);
  return composedA && composedA == composed(b);
}

template <typename Case>
concept WrapsPayload = requires(const Case& c) {
  c.value;
};

// Payload comparison per case; reals compare as numbers, so NaN never matches.
template <WrapsPayload Case>
bool samePayload(const Case& a, const Case& b) {
  // CharacterString also has a value member, but the plain overload below wins over this template
  // in overload resolution.
  return a.value == b.value;
}
// BitString, dates, times and identifiers bring their own member-wise equality.
template <typename Case>
concept OwnsEquality = !WrapsPayload<Case>;

template <OwnsEquality Case>
bool samePayload(const Case& a, const Case& b) {
  return a == b;
}
bool samePayload(const V::CharacterString& a, const V::CharacterString& b) {
  return sameText(a.value, b.value);
}
bool samePayload(const V::Context& a, const V::Context& b) {
  return a.tag == b.tag && a.data == b.data;
}
bool samePayload(const V::Constructed& a, const V::Constructed& b) {
  return a.tag == b.tag && a.values == b.values;
}
bool samePayload(V::Null, V::Null) {
  return true;
}

struct Printer {
  std::ostream& os;

  void operator()(const V::Null&) const { os << "null"; }
  void operator()(const V::Boolean& v) const { os << "boolean(" << (v.value ? "true" : "false") << ')'; }
  void operator()(const V::Unsigned& v) const { number("unsigned", v.value); }
  void operator()(const V::Signed& v) const { number("signed", v.value); }
  void operator()(const V::Real& v) const { number("real", v.value); }
  void operator()(const V::Double& v) const { number("double", v.value); }
  void operator()(const V::Enumerated& v) const { number("enumerated", v.value); }
  void operator()(const V::OctetString& v) const { os << "octetString(" << hexString(v.value) << ')'; }
  void operator()(const V::CharacterString& v) const { os << "characterString(\"" << v.value << "\")"; }
  // BitString supplies its own stream operator for the bracketed bits.
  void operator()(const BitString& v) const { os << "bitString" << v; }
  void operator()(const BACnetDate& v) const {
    os << "date(" << v.description() << " weekday " << decimal(v.weekday) << ')';
  }
  void operator()(const BACnetTime& v) const { os << "time(" << v.description() << ')'; }
  void operator()(const ObjectID& v) const {
    os << "objectID(" << decimal(v.type.rawValue) << ", " << decimal(v.instance) << ')';
  }
  void operator()(const V::Context& v) const {
    os << "context(" << decimal(v.tag) << ": " << hexString(v.data) << ')';
  }
  void operator()(const V::Constructed& v) const {
    os << "constructed(" << decimal(v.tag) << "){";
    // Elements print through operator<<, so nested constructed values recurse, separated by ", ".
    for (std::size_t i = 0; i < v.values.size(); ++i) os << (i > 0 ? ", " : "") << v.values[i];
    os << '}';
  }

  template <typename Number>
  void number(const char* name, Number value) const {
    os << name << '(';
    os << decimal(value);
    os << ')';
  }
};

}  // namespace

// The pointer refers into this value and is null when the case is not Context or the tag differs.
const Bytes* BACnetValue::contextData(std::uint8_t tag) const& {
  const auto* context = as<Context>();
  return context && context->tag == tag ? &context->data : nullptr;
}

const std::vector<BACnetValue>* BACnetValue::constructedValues(std::uint8_t tag) const& {
  const auto* constructed = as<Constructed>();
  return constructed && constructed->tag == tag ? &constructed->values : nullptr;
}

bool operator==(const BACnetValue& a, const BACnetValue& b) {
  // Checking the index first means the std::get below always finds the same alternative.
  if (a.value.index() != b.value.index()) return false;
  return std::visit(
      [&b](const auto& payload) {
        return samePayload(payload, std::get<std::decay_t<decltype(payload)>>(b.value));
      },
      a.value);
}

std::ostream& operator<<(std::ostream& os, const BACnetValue& value) {
  std::visit(Printer{os}, value.value);
  return os;
}

}  // namespace bacnet
