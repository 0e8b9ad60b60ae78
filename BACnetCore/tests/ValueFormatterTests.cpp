/*
 * Checks the texts ValueFormatter writes and reads. describe renders each BACnetValue case, and
 * with a property and an object type it also names enumerations and flag bits. singleLine escapes
 * anything that could break or reorder a log line, truncated cuts long text by visible characters,
 * and parseBoolean and parse turn typed text back into values. Each test walks a table of inputs
 * and expected results, so adding a case means adding one row.
 */
#include <gtest/gtest.h>

#include <limits>

#include "BACnetCore/ValueFormatter.hpp"

namespace bacnet {
namespace {

using V = BACnetValue;

// Builds a BitString from a brace list so the tables can write bit patterns inline; the bits keep
// the list's order, which is the order the expected texts such as "0110" show.
BitString bits(std::initializer_list<bool> list) {
  return BitString{std::vector<bool>(list)};
}

TEST(ValueFormatter, DescribesEveryCase) {
  const float infinity = std::numeric_limits<float>::infinity();
  // Reals and doubles print the shortest text that reads back to the same number: 0.1f gives
  // "0.1", not its binary expansion. Plain notation holds up to 16777215 (2^24 − 1) for a float
  // and 9007199254740991 (2^53 − 1) for a double; 16777216 switches to an exponent. Octets print
  // as upper-case hex pairs, context values as "[tag] " plus those pairs, and constructed values
  // as comma-joined elements in braces, nested as deep as the value.
  const std::pair<V, const char*> cases[] = {
      {V::makeNull(), "null"},
      {V::makeBoolean(true), "true"},
      {V::makeBoolean(false), "false"},
      {V::makeUnsigned(18446744073709551615u), "18446744073709551615"},
      {V::makeSigned(-42), "-42"},
      {V::makeEnumerated(4294967295u), "4294967295"},
      {V::makeReal(21.0f), "21"},
      {V::makeReal(21.5f), "21.5"},
      {V::makeReal(0.1f), "0.1"},
      {V::makeReal(100000.0f), "100000"},
      {V::makeReal(-0.0f), "-0"},
      {V::makeReal(std::numeric_limits<float>::quiet_NaN()), "NaN"},
      {V::makeReal(infinity), "∞"},
      {V::makeReal(-infinity), "-∞"},
      {V::makeDouble(-2.5), "-2.5"},
      {V::makeDouble(0.1), "0.1"},
      {V::makeDouble(1234567.125), "1234567.125"},
      // Plain notation while the type still counts whole numbers exactly and down to 0.0001.
      {V::makeReal(16777215.0f), "16777215"},
      {V::makeReal(16777216.0f), "1.6777216e+07"},
      {V::makeReal(0.0001f), "0.0001"},
      {V::makeDouble(0.00001), "1e-05"},
      {V::makeDouble(9007199254740991.0), "9007199254740991"},
      {V::makeOctetString({0x0A, 0xFF}), "0A FF"},
      {V::makeOctetString({}), ""},
      {V::makeCharacterString("Room 1 – Süd"), "Room 1 – Süd"},
      {V::makeBitString(bits({false, true, true, false})), "0110"},
      {V::makeDate({124, 3, 5, 2}), "2024-03-05"},
      {V::makeTime({8, 30, 0, 5}), "08:30:00.05"},
      {V::makeObjectID({ObjectType::analogInput, 3}), "analog-input 3"},
      {V::makeContext(3, {0x01, 0xFF}), "[3] 01 FF"},
      {V::makeContext(3, {}), "[3] "},
      {V::makeConstructed(0, {V::makeUnsigned(1), V::makeNull()}), "{1, null}"},
      {V::makeConstructed(0, {}), "{}"},
      {V::makeConstructed(0, {V::makeConstructed(1, {V::makeReal(1.5f)})}), "{{1.5}}"},
  };
  // Streaming the value into the failure message identifies the row that broke, since the rows
  // carry no names.
  for (const auto& [value, text] : cases) EXPECT_EQ(ValueFormatter::describe(value), text) << value;
}

TEST(ValueFormatter, NamesEnumerationsAndFlagsByProperty) {
  // The same enumerated number reads as a word only where the property and object type together
  // give it one. Under 85, 1 becomes "active" for bv but stays "1" for msv; 62 is a unit name
  // under 117 but "62" under 85. Under 79, 1024 + 8 reads as "device", matching ObjectType's low
  // ten bits. A constructed value passes the property down to each element. Under 111, a bit
  // string lists the names of its set bits; with no named bit set it shows "–", and under 85 it
  // stays digits.
  constexpr std::uint16_t ai = 0, bi = 3, bo = 4, bv = 5, msv = 19;
  const std::tuple<V, std::uint32_t, std::uint16_t, const char*> cases[] = {
      {V::makeEnumerated(1), 85, bv, "active"},
      {V::makeEnumerated(0), 85, bi, "inactive"},
      {V::makeEnumerated(1), 85, msv, "1"},
      {V::makeEnumerated(2), 85, bo, "2"},
      {V::makeEnumerated(1), 104, bo, "active"},
      {V::makeConstructed(3, {V::makeNull(), V::makeEnumerated(1)}), 87, bv, "{null, active}"},
      {V::makeEnumerated(1), 36, ai, "fault"},
      {V::makeEnumerated(1024 + 8), 79, ai, "device"},
      {V::makeEnumerated(1), 84, bi, "reverse"},
      {V::makeEnumerated(7), 84, bi, "7"},
      {V::makeEnumerated(7), 103, ai, "unreliable-other"},
      {V::makeEnumerated(3), 107, 8, "no-segmentation"},
      {V::makeEnumerated(0), 112, 8, "operational"},
      {V::makeEnumerated(62), 117, ai, "degrees-celsius"},
      {V::makeEnumerated(62), 85, ai, "62"},
      {V::makeBitString(bits({false, true, false, true})), 111, ai, "fault, out-of-service"},
      {V::makeBitString(bits({false, false, false, false, true})), 111, ai, "–"},
      {V::makeBitString(bits({})), 111, ai, "–"},
      {V::makeBitString(bits({false, true})), 85, ai, "01"},
      {V::makeReal(21.5f), 85, ai, "21.5"},
  };
  for (const auto& [value, property, type, text] : cases) {
    EXPECT_EQ(ValueFormatter::describe(value, property, type), text) << value << " property " << property;
  }
}

TEST(ValueFormatter, DescribesListsJoined) {
  const V values[] = {V::makeEnumerated(0), V::makeEnumerated(1)};
  // Each element is named with the same property and type, and the texts are joined with ", "; an
  // empty span gives an empty text.
  EXPECT_EQ(ValueFormatter::describeList(values, 85, 5), "inactive, active");
  EXPECT_EQ(ValueFormatter::describeList({}, 85, 5), "");
}

// A client chooses these texts; none may break a log line, reorder it or carry stray octets.
TEST(ValueFormatter, ShowsForeignTextsOnOneLine) {
  const std::pair<std::string, const char*> cases[] = {
      {"two\nlines", "two\\nlines"},
      {"a\r\nb\tc", "a\\r\\nb\\tc"},
      {std::string("nul\0end", 7), "nul\\u{0000}end"},
      {"esc\x1B[31m", "esc\\u{001B}[31m"},
      {"del\x7F", "del\\u{007F}"},
      {"next\u0085line", "next\\u{0085}line"},
      {"line\u2028para\u2029", "line\\u{2028}para\\u{2029}"},
      {"\u202Egnp.exe", "\\u{202E}gnp.exe"},
      {"\u202A\u202B\u202C\u202D", "\\u{202A}\\u{202B}\\u{202C}\\u{202D}"},
      {"\u2066\u2067\u2068\u2069", "\\u{2066}\\u{2067}\\u{2068}\\u{2069}"},
      {"\u200E\u200F\u061C", "\\u{200E}\\u{200F}\\u{061C}"},
      {"latin \xFF", "latin \\x{FF}"},
      {"cut \xC3", "cut \\x{C3}"},
      {"overlong \xC0\x8A", "overlong \\x{C0}\\x{8A}"},
      {"surrogate \xED\xA0\x80", "surrogate \\x{ED}\\x{A0}\\x{80}"},
      {"Süd ∞ 日本 \\n", "Süd ∞ 日本 \\n"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(ValueFormatter::singleLine(text), shown);
    // Character strings go through the same escaping when described, so a device's names cannot
    // break a line either.
    EXPECT_EQ(ValueFormatter::describe(V::makeCharacterString(text)), shown);
  }
}

TEST(ValueFormatter, CutsLongTextsAfter120Characters) {
  // Exactly 120 characters stay as they are; the ellipsis is added only when something was
  // actually cut.
  EXPECT_EQ(ValueFormatter::truncated(std::string(120, 'x')), std::string(120, 'x'));
  EXPECT_EQ(ValueFormatter::truncated(std::string(300, 'x')), std::string(120, 'x') + "…");
  // Characters, not octets: a cut never splits one.
  std::string umlauts;
  // Each ü is two octets, so 130 of them make 260 octets; a cut after 120 octets would keep only
  // 60 letters.
  for (int i = 0; i < 130; ++i) umlauts += "ü";
  std::string first120;
  for (int i = 0; i < 120; ++i) first120 += "ü";
  EXPECT_EQ(ValueFormatter::truncated(umlauts), first120 + "…");
  // A character is what the reader sees as one: a letter with its combining accent, a flag, a
  // family of emoji joined into one picture.
  const std::pair<const char*, const char*> clusters[] = {
      {"e\u0301", "accent"}, {"\U0001F1E9\U0001F1EA", "flag"}, {"👩\u200D👩\u200D👧", "family"}};
  // Each cluster spans several code points (two for the accent and the flag, five for the family),
  // so counting code points would cut too early; 120 clusters stay whole, and 121 are cut back to
  // 120.
  for (const auto& [character, name] : clusters) {
    std::string exactly120, longer;
    for (int i = 0; i < 120; ++i) exactly120 += character;
    longer = exactly120 + character;
    EXPECT_EQ(ValueFormatter::truncated(exactly120), exactly120) << name;
    EXPECT_EQ(ValueFormatter::truncated(longer), exactly120 + "…") << name;
  }
}

TEST(ValueFormatter, ParsesBooleanWords) {
  const std::pair<const char*, std::optional<bool>> cases[] = {
      {"ON", true},        {"True", true}, {"active", true},      {"1", true},          {"off", false},
      {"INACTIVE", false}, {"0", false},   {"yes", std::nullopt}, {"1 ", std::nullopt}, {"", std::nullopt},
  };
  // Matching ignores case but not surrounding space ("1 " is refused), and words outside the two
  // sets, such as "yes", give no value.
  for (const auto& [text, expected] : cases) EXPECT_EQ(ValueFormatter::parseBoolean(text), expected) << text;
}

TEST(ValueFormatter, ParsesTypedTexts) {
  const std::optional<V> none;
  // The third element is the example value whose case the text must take, and the second is the
  // object type. "null" gives Null whatever the example; numbers are trimmed, but character
  // strings keep their spaces. An unsigned accepts "-0" but not "-1" or 2^64; a signed reaches
  // −2^63 but not 2^63. A comma serves as the decimal point for reals but is refused for integers.
  // An enumerated accepts a word only where the type names one (bv, 5) and refuses 2^32. With a
  // Null example or no example, the case is inferred, and whitespace alone gives nothing.
  const std::tuple<const char*, std::optional<V>, std::uint16_t, std::optional<V>> cases[] = {
      {" NULL\t", V::makeReal(1), 0, V::makeNull()},
      {"on", V::makeBoolean(false), 0, V::makeBoolean(true)},
      {"maybe", V::makeBoolean(false), 0, none},
      {" 42 ", V::makeUnsigned(0), 0, V::makeUnsigned(42)},
      {"+42", V::makeUnsigned(0), 0, V::makeUnsigned(42)},
      {"-0", V::makeUnsigned(0), 0, V::makeUnsigned(0)},
      {"-1", V::makeUnsigned(0), 0, none},
      {"18446744073709551616", V::makeUnsigned(0), 0, none},
      {"-9223372036854775808", V::makeSigned(0), 0, V::makeSigned(std::numeric_limits<std::int64_t>::min())},
      {"9223372036854775808", V::makeSigned(0), 0, none},
      {"4,5", V::makeUnsigned(0), 0, none},
      {"21,5", V::makeReal(0), 0, V::makeReal(21.5f)},
      {"+0.25", V::makeDouble(0), 0, V::makeDouble(0.25)},
      {"+-1", V::makeReal(0), 0, none},
      {"2 1", V::makeReal(0), 0, none},
      {" a\tb ", V::makeCharacterString(""), 0, V::makeCharacterString(" a\tb ")},
      {"7", V::makeEnumerated(0), 19, V::makeEnumerated(7)},
      {"active", V::makeEnumerated(0), 5, V::makeEnumerated(1)},
      {"active", V::makeEnumerated(0), 19, none},
      {"4294967296", V::makeEnumerated(0), 19, none},
      {"1", V::makeOctetString({}), 0, none},
      {"5", V::makeNull(), 0, V::makeUnsigned(5)},
      {"5", none, 0, V::makeUnsigned(5)},
      {"-5", none, 0, V::makeSigned(-5)},
      {"-2,5", none, 0, V::makeReal(-2.5f)},
      {"true", none, 0, V::makeBoolean(true)},
      {" hello ", none, 0, V::makeCharacterString(" hello ")},
      {" \t", none, 0, none},
  };
  for (const auto& [text, like, type, expected] : cases) {
    EXPECT_EQ(ValueFormatter::parse(text, like, type), expected) << '"' << text << '"';
  }
}

TEST(ValueFormatter, PadsNumbersAndStarsTheUnspecified) {
  // The offset is added before padding (124 + 1900 = 2024). A wider number is not cut, and 255
  // means unspecified, which prints one star per digit of the width.
  EXPECT_EQ(ValueFormatter::paddedNumber(124, 4, 1900), "2024");
  EXPECT_EQ(ValueFormatter::paddedNumber(5, 2), "05");
  EXPECT_EQ(ValueFormatter::paddedNumber(123, 2), "123");
  EXPECT_EQ(ValueFormatter::paddedNumber(255, 4, 1900), "****");
}

}  // namespace
}  // namespace bacnet
