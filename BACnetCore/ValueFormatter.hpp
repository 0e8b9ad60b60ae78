#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "BACnetCore/BACnetValue.hpp"

namespace bacnet {

// Display texts of BACnet values: the object table's value cells, the CSV export and the log. The texts
// are the same in every language and never depend on the C library's locale.
namespace ValueFormatter {

// Values longer than this many characters are cut in log lines.
inline constexpr std::size_t logValueLength = 120;

// The plain text of a value. A character string is shown as one line (see singleLine).
std::string describe(const BACnetValue& value);
// As describe, but enumerations and status flags of known properties become names.
std::string describe(const BACnetValue& value, std::uint32_t property, std::uint16_t objectType);
// Each value by property and object type, joined with ", "; no values give the empty text.
std::string describeList(std::span<const BACnetValue> values, std::uint32_t property,
                         std::uint16_t objectType);

// A text that others chose (a client, a peer) made safe for one line of a log or a table cell:
// line breaks, other control characters and the invisible marks that reorder text are written as
// escapes (\n, \r, \t, \u{202E}), and octets that are not UTF-8 as \x{FF}, so no such text can
// start a forged line or turn the rest of a line around.
std::string singleLine(std::string_view text);
// The first `length` characters followed by "…" when the text is longer; otherwise the text.
std::string truncated(std::string text, std::size_t length = logValueLength);

// "1", "true", "active", "on" and "0", "false", "inactive", "off" in any letter case; none otherwise.
std::optional<bool> parseBoolean(std::string_view text);
// A typed text as a value of the template's case, or, without a template, as the first case that
// reads (unsigned, signed, real, boolean word, else the text itself). Decimal commas are accepted.
std::optional<BACnetValue> parse(std::string_view text, const std::optional<BACnetValue>& like,
                                 std::uint16_t objectType);

// value + offset in decimal, at least `width` digits; the unspecified value 255 gives `width` asterisks.
std::string paddedNumber(std::uint8_t value, std::size_t width, unsigned offset = 0);

}  // namespace ValueFormatter
}  // namespace bacnet
