#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane {

// The numbers of a dotted version text: split at every ".", empty parts dropped ("1..2" has two
// parts, ".5" one). A part is an optional "+" or "-" and one or more ASCII digits that fit in a
// signed 64-bit integer; anything else ("2b", "0-beta", "99999999999999999999") counts as 0.
std::vector<std::int64_t> versionParts(std::string_view version);

// Whether `candidate` is a newer version than `installed`. Parts are compared from the left, a
// missing part counting as 0, so 1.10 is newer than 1.2 and 1.2.0 is the same version as 1.2.
bool isVersion(std::string_view candidate, std::string_view installed);

}  // namespace korvane
