#include "BACnetCore/CSVTable.hpp"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

namespace bacnet::CSVTable {
namespace {

// A spreadsheet runs a cell that starts with one of these as a formula (a
// leading tab or carriage return is dropped and the rest read as one).
constexpr std::string_view formulaStarts = "=+-@\t\r";

// Digits, minus signs and full stops only, and the whole text reads as a
// number; a value too large or too small for a double still counts.
bool isNumeric(std::string_view cell) {
  if (cell.find_first_not_of("0123456789-.") != std::string_view::npos) return false;
  double value = 0;
  const auto end = cell.data() + cell.size();
  const auto [stop, error] = std::from_chars(cell.data(), end, value);
  return error != std::errc::invalid_argument && stop == end;
}

std::string field(const std::string& cell, char separator) {
  if (cell.empty()) return {};
  if (isNumeric(cell)) {
    std::string number = cell;
    if (separator == ';') std::ranges::replace(number, '.', ',');
    return number;
  }
  const std::string text = formulaStarts.find(cell.front()) != std::string_view::npos ? "'" + cell : cell;
  if (text.find_first_of({separator, '"', '\n', '\r'}) == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}

}  // namespace

bool usesSemicolon() {
  // "" names the user's locale from the environment; unlike setlocale this
  // leaves the process's own locale as it is.
  const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return false;
  const bool comma = std::string_view(nl_langinfo_l(RADIXCHAR, user)) == ",";
  freelocale(user);
  return comma;
}

std::string csvText(const std::vector<std::vector<std::string>>& rows, bool semicolon) {
  const char separator = semicolon ? ';' : ',';
  std::string text = "\xEF\xBB\xBF";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) text += "\r\n";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (c > 0) text += separator;
      text += field(rows[r][c], separator);
    }
  }
  text += "\r\n";
  return text;
}

}  // namespace bacnet::CSVTable
