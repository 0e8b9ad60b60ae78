#pragma once

#include <string_view>

namespace korvane {

// Whether `candidate` is a newer version than `installed`. A version text is split at every ".",
// empty parts dropped ("1..2" has two parts, ".5" one). A part is an optional "+" or "-" and one
// or more ASCII digits that fit in a signed 64-bit integer; anything else ("2b", "0-beta", a number
// beyond 64 bits) counts as 0. Parts are compared from the left, a missing part counting as 0, so
// 1.10 is newer than 1.2 and 1.2.0 is the same version as 1.2.
bool isVersion(std::string_view candidate, std::string_view installed);

}  // namespace korvane
