/*
 * Turns decoded BACnet values into display text, and typed text back into values. describe visits
 * the value's variant with PlainText. Its overload with a property and object type first handles
 * constructed lists, enumerations and status flags, recursing through describeList so that names
 * also apply inside lists, and otherwise falls back to the plain text. singleLine and truncated
 * walk UTF-8 with utf8proc: the first escapes control characters, reordering marks and invalid
 * octets, and the second counts characters as a reader sees them. parse trims the text and maps
 * "null", then either follows a template value's case through FromTemplate or tries the unsigned,
 * signed, real and boolean readings in turn.
 */
#include "BACnetCore/ValueFormatter.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>

#include "BACnetCore/BACnetNames.hpp"
#include "BACnetCore/HexNumber.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/ObjectType.hpp"
#include "BACnetCore/PropertyID.hpp"
#include "BACnetCore/TextUtils.hpp"

namespace bacnet::ValueFormatter {

namespace {

using V = BACnetValue;

// Shortest text that reads back as the same number at the value's own precision. Plain notation
// covers every magnitude in which the type still counts whole numbers exactly; only the very large and
// the very small get an exponent. Whole numbers come without ".0" (21, not 21.0).
template <std::floating_point F>
std::string floatText(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-∞" : "∞";
  // This is 2 to the power of the mantissa digits, 16777216 for float and 2^53 for double. From
  // this magnitude up, not every whole number is representable, so such values switch to an
  // exponent.
  constexpr F exactIntegers = F(std::uint64_t{1} << std::numeric_limits<F>::digits);
  const F magnitude = std::fabs(value);
  // Zero stays plain, and so does anything from 0.0001 up to that bound. A float of 0.00005 or 1e8
  // comes out in scientific form. Without the bound, a large double in fixed form would spell out
  // hundreds of digits.
  const bool plain = magnitude == 0 || (magnitude >= F(0.0001) && magnitude < exactIntegers);
  char buffer[64];
  // Without a precision argument, to_chars writes the shortest digits that read back exactly in
  // the chosen format, independent of locale, so 21.5f gives "21.5" and 21.0f gives "21".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  return std::string(buffer, result.ptr);
}

// Describes each value with describeOne and puts ", " between them; no values give the empty text.
template <typename Describe>
std::string joined(std::span<const BACnetValue> values, Describe&& describeOne) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += describeOne(values[i]);
  }
  return text;
}

// Visitor for the plain text of each case. It never looks at a property, so enumerations stay
// numbers and constructed values list their members plainly.
struct PlainText {
  std::string operator()(const V::Null&) const { return "null"; }
  std::string operator()(const V::Boolean& v) const { return v.value ? "true" : "false"; }
  std::string operator()(const V::Unsigned& v) const { return decimal(v.value); }
  std::string operator()(const V::Signed& v) const { return decimal(v.value); }
  std::string operator()(const V::Enumerated& v) const { return decimal(v.value); }
  std::string operator()(const V::Real& v) const { return floatText(v.value); }
  std::string operator()(const V::Double& v) const { return floatText(v.value); }
  std::string operator()(const V::OctetString& v) const { return hexString(v.value); }
  std::string operator()(const V::CharacterString& v) const { return singleLine(v.value); }
  std::string operator()(const BitString& v) const {
    std::string text;
    // One character per bit in bit order: bits true, false, true give "101", and an empty bit
    // string gives the empty text.
    for (const bool bit : v.bits) text += bit ? '1' : '0';
    return text;
  }
  std::string operator()(const BACnetDate& v) const { return v.description(); }
  std::string operator()(const BACnetTime& v) const { return v.description(); }
  std::string operator()(const ObjectID& v) const { return v.description(); }
  std::string operator()(const V::Context& v) const {
    // The context tag number in brackets, then the raw octets in hex: tag 3 with octets 01 FF
    // gives "[3] 01 FF".
    return '[' + decimal(v.tag) + "] " + hexString(v.data);
  }
  std::string operator()(const V::Constructed& v) const {
    // Members go through the plain describe, so property names are not applied here; the
    // property-aware describe handles constructed values itself.
    return '{' + joined(v.values, [](const BACnetValue& inner) { return describe(inner); }) + '}';
  }
};

// 0 gives `zero`, 1 gives `one`, and any other number gives its decimal text, so polarity 2 shows
// as "2".
std::string twoWords(std::uint32_t n, const char* zero, const char* one) {
  return n == 0 ? zero : n == 1 ? one : decimal(n);
}

std::string enumeratedText(std::uint32_t n, std::uint32_t property, std::uint16_t objectType) {
  switch (property) {
    case PropertyID::eventState.rawValue:
      return BACnetNames::eventStateName(n);
    case PropertyID::objectType.rawValue:
      // Only the low ten bits are looked up, so 1032 (1024 + 8) gets the same name as 8.
      return BACnetNames::objectTypeName(static_cast<std::uint16_t>(n & 0x3FF));
    case PropertyID::polarity.rawValue:
      return twoWords(n, "normal", "reverse");
    case PropertyID::presentValue.rawValue:
    case PropertyID::priorityArray.rawValue:
    case PropertyID::relinquishDefault.rawValue:
      // For binary object types, 0 and 1 read as inactive and active. Priority-array members reach
      // this case through describeList with the same property, so a list holding null and 1 shows
      // as "{null, active}".
      return ObjectType(objectType).isBinary() ? twoWords(n, "inactive", "active") : decimal(n);
    case PropertyID::reliability.rawValue:
      return BACnetNames::reliabilityName(n);
    case PropertyID::segmentationSupported.rawValue:
      return BACnetNames::segmentationName(n);
    case PropertyID::systemStatus.rawValue:
      return BACnetNames::systemStatusName(n);
    case PropertyID::units.rawValue:
      return BACnetNames::unitName(n);
    default:
      return decimal(n);
  }
}

// Named flags are joined in bit order: bits 1, 0, 1, 0 give "in-alarm, overridden". No set bit
// gives "–".
std::string statusFlagsText(const BitString& flags) {
  return setBitNames(flags.bits, BACnetNames::statusFlagNames(), "–");
}

// Controls (C0, DEL, C1), the line and paragraph separators, and the bidirectional marks, embeddings,
// overrides and isolates.
bool mustEscape(std::int32_t c) {
  // Tab, line feed and carriage return fall under c < 0x20, so they are escaped too.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string escaped(std::int32_t c) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      // Any other code point is written in hexadecimal through hexNumber, with a minimum width of
      // 4.
      return "\\u{" + hexNumber(static_cast<std::uint32_t>(c), 4) + '}';
  }
}

// Only A to Z are shifted. Every other octet, including those of multi-octet UTF-8 sequences, is
// copied unchanged, and no locale is consulted.
std::string lowercasedASCII(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  return lower;
}

// Decimal integer with an optional sign, as the standard integer parsers read it: "-0" is a valid
// unsigned zero, nothing but digits may follow the sign.
template <std::integral I>
std::optional<I> parseInteger(std::string_view text) {
  // The sign is removed here because from_chars takes no plus sign. The digit check that follows
  // then refuses a second sign, as in "+-5" or "--5".
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t magnitude = 0;
  // A magnitude above the uint64_t range fails with result_out_of_range, and trailing text such as
  // "5x" fails the end check.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!negative) {
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return std::nullopt;
    return static_cast<I>(magnitude);
  }
  // "-0" becomes zero for signed and unsigned types alike; any other negative is refused for
  // unsigned types.
  if (magnitude == 0) return I{0};
  if constexpr (std::is_unsigned_v<I>) {
    return std::nullopt;
  } else {
    // Working with magnitude - 1 lets the most negative value fit. For int64_t,
    // "-9223372036854775808" has magnitude 2^63, so magnitude - 1 is the maximum; negating it and
    // subtracting one reaches the minimum without overflow.
    if (magnitude - 1 > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return std::nullopt;
    return static_cast<I>(-static_cast<I>(magnitude - 1) - 1);
  }
}

template <std::floating_point F>
std::optional<F> parseFloat(std::string_view text) {
  // from_chars reads no plus sign; one is allowed, but not before a minus sign.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  F value{};
  // from_chars also reads "inf", "nan" and exponents. It reports a value beyond the type's range,
  // such as 1e50 for float, as an error, which yields no value.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <typename T>
std::optional<BACnetValue> wrapped(const std::optional<T>& parsed, auto makeValue) {
  if (!parsed) return std::nullopt;
  return makeValue(*parsed);
}

// A typed text read as a value of the template's case.
struct FromTemplate {
  // text is the typed text untouched, trimmed is it without surrounding spaces and tabs, and
  // working is trimmed with each comma turned into a dot. All three view storage owned by parse,
  // so an instance must not outlive that call.
  std::string_view text, trimmed, working;
  std::uint16_t objectType;
  std::optional<BACnetValue> operator()(const V::Boolean&) const {
    return wrapped(parseBoolean(trimmed), V::makeBoolean);
  }
  std::optional<BACnetValue> operator()(const V::Unsigned&) const {
    return wrapped(parseInteger<std::uint64_t>(trimmed), V::makeUnsigned);
  }
  std::optional<BACnetValue> operator()(const V::Signed&) const {
    return wrapped(parseInteger<std::int64_t>(trimmed), V::makeSigned);
  }
  std::optional<BACnetValue> operator()(const V::Real&) const {
    // Real and Double read working, so "21,5" gives 21.5. The integer cases read trimmed, where a
    // comma makes the text fail.
    return wrapped(parseFloat<float>(working), V::makeReal);
  }
  std::optional<BACnetValue> operator()(const V::Double&) const {
    return wrapped(parseFloat<double>(working), V::makeDouble);
  }
  std::optional<BACnetValue> operator()(const V::CharacterString&) const {
    // A character string keeps the text exactly as typed, with surrounding spaces, and accepts
    // even an empty text.
    return V::makeCharacterString(std::string(text));
  }
  std::optional<BACnetValue> operator()(const V::Enumerated&) const {
    // A number is tried first. A boolean word is accepted only for binary object types, as 1 or 0:
    // "active" gives 1 on a binary value but no value on an analog one.
    if (const auto number = parseInteger<std::uint32_t>(trimmed)) return V::makeEnumerated(*number);
    const auto word = ObjectType(objectType).isBinary() ? parseBoolean(trimmed) : std::nullopt;
    return wrapped(word, [](bool on) { return V::makeEnumerated(on ? 1 : 0); });
  }
  // Octet strings, bit strings, dates, times, object identifiers, context values and constructed
  // values have no typed form and give no value.
  std::optional<BACnetValue> operator()(const auto&) const { return std::nullopt; }
};

}  // namespace

std::string describe(const BACnetValue& value) {
  return std::visit(PlainText{}, value.value);
}

std::string describe(const BACnetValue& value, std::uint32_t property, std::uint16_t objectType) {
  // Recursing with the same property and object type applies the naming to members at any depth.
  if (const auto* constructed = value.as<V::Constructed>()) {
    return '{' + describeList(constructed->values, property, objectType) + '}';
  }
  if (const auto* enumerated = value.as<V::Enumerated>()) {
    return enumeratedText(enumerated->value, property, objectType);
  }
  // A bit string gets flag names only under status-flags; under any other property it stays a
  // string of 0 and 1.
  if (const auto* bits = value.as<BitString>(); bits && property == PropertyID::statusFlags.rawValue) {
    return statusFlagsText(*bits);
  }
  return describe(value);
}

std::string describeList(std::span<const BACnetValue> values, std::uint32_t property,
                         std::uint16_t objectType) {
  return joined(values, [&](const BACnetValue& value) { return describe(value, property, objectType); });
}

// Decodes one code point at a time. The reserve covers the common case, since escapes only
// lengthen the output.
std::string singleLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  const auto* octets = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    utf8proc_int32_t c = 0;
    const auto length = utf8proc_iterate(octets + i, static_cast<utf8proc_ssize_t>(text.size() - i), &c);
    // An octet that utf8proc does not accept as valid UTF-8 gets its own escape, and decoding
    // resumes at the next octet, so one bad octet never swallows the valid characters after it.
    if (length <= 0) {
      line += "\\x{" + hexNumber(octets[i], 2) + '}';
      ++i;
      continue;
    }
    if (mustEscape(c)) {
      line += escaped(c);
    } else {
      line.append(text.substr(i, static_cast<std::size_t>(length)));
    }
    i += static_cast<std::size_t>(length);
  }
  return line;
}

std::string truncated(std::string text, std::size_t length) {
  // Characters as a reader counts them: a letter with its accents, a flag or a joined emoji is one,
  // so a cut never leaves half of one before the ellipsis. An octet that is not UTF-8 counts alone.
  const auto* octets = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  // previous is the last code point, or -1 at the start and after an undecodable octet. state is
  // utf8proc's grapheme break state, carried from call to call.
  std::size_t characters = 0;
  utf8proc_int32_t previous = -1;
  utf8proc_int32_t state = 0;
  for (std::size_t i = 0; i < text.size();) {
    utf8proc_int32_t c = -1;
    const auto octetCount = utf8proc_iterate(octets + i, static_cast<utf8proc_ssize_t>(text.size() - i), &c);
    const bool startsCharacter =
        previous < 0 || c < 0 || utf8proc_grapheme_break_stateful(previous, c, &state);
    // The cut falls where character number length + 1 starts. With length 3, "abcd" becomes "abc…"
    // while "abc" is returned whole. With length 0, any nonempty text becomes "…".
    if (startsCharacter && characters++ == length) {
      text.resize(i);
      return text + "…";
    }
    // After an undecodable octet the break state is cleared, and previous becomes -1, so the next
    // code point starts a character of its own.
    if (c < 0) state = 0;
    previous = c;
    i += octetCount > 0 ? static_cast<std::size_t>(octetCount) : 1;
  }
  return text;
}

// Compares the exact word after ASCII lowercasing, with no trimming of its own; parse passes text
// that is already trimmed.
std::optional<bool> parseBoolean(std::string_view text) {
  const std::string word = lowercasedASCII(text);
  if (word == "1" || word == "true" || word == "active" || word == "on") return true;
  if (word == "0" || word == "false" || word == "inactive" || word == "off") return false;
  return std::nullopt;
}

std::optional<BACnetValue> parse(std::string_view text, const std::optional<BACnetValue>& like,
                                 std::uint16_t objectType) {
  const std::string_view trimmed = trimmedSpacesAndTabs(text);
  // "null" in any letter case gives a Null value before any template is consulted, whatever the
  // template's case.
  if (lowercasedASCII(trimmed) == "null") return V::makeNull();
  std::string working(trimmed);
  std::replace(working.begin(), working.end(), ',', '.');

  // A template of any case but Null alone decides the reading; if it fails, no other reading is
  // tried.
  if (like && !like->is<V::Null>()) {
    return std::visit(FromTemplate{text, trimmed, working, objectType}, like->value);
  }

  // Without a template, a blank text has no value. After that the order counts: "5" and "-0" give
  // Unsigned, "-5" gives Signed, "2,5" and "inf" give Real, and "on" gives Boolean. "1" stays
  // Unsigned, since the integer reading comes first. Any other text becomes a character string of
  // the untrimmed input.
  if (trimmed.empty()) return std::nullopt;
  if (const auto number = parseInteger<std::uint64_t>(trimmed)) return V::makeUnsigned(*number);
  if (const auto number = parseInteger<std::int64_t>(trimmed)) return V::makeSigned(*number);
  if (const auto number = parseFloat<float>(working)) return V::makeReal(*number);
  if (const auto word = parseBoolean(trimmed)) return V::makeBoolean(*word);
  return V::makeCharacterString(std::string(text));
}

// The 255 check comes before the offset, so the unspecified marker never has the offset added.
// Otherwise value 5 at width 2 gives "05", and with offset 1 it gives "06".
std::string paddedNumber(std::uint8_t value, std::size_t width, unsigned offset) {
  return value == 255 ? std::string(width, '*') : zeroPadded(std::uint64_t{value} + offset, width);
}

}  // namespace bacnet::ValueFormatter
