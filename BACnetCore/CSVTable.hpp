#pragma once

#include <string>
#include <vector>

namespace bacnet {

// Rows of text cells to the text of a CSV file that spreadsheet programs open
// directly: numbers stay numbers, texts that look like formulas are defused,
// and cells are quoted only where they must be.
namespace CSVTable {

// True when the user's decimal separator is exactly ","; the table then
// separates its fields with ";" so a decimal comma is not split. The user's
// numeric locale is read from the environment (LC_ALL, LC_NUMERIC, LANG)
// without touching the locale of the process.
bool usesSemicolon();

// The CSV text, UTF-8 with a byte-order mark, lines ended by CR LF (the last
// one too); fields separated by ";" when `semicolon` is set, else by ",".
std::string csvText(const std::vector<std::vector<std::string>>& rows, bool semicolon);

}  // namespace CSVTable
}  // namespace bacnet
