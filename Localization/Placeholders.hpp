#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace l10n {

// One argument of a text: the {name} it stands for and what takes its place.
struct Argument {
  std::string_view name;
  std::string_view value;
};

// Replaces every {name} of the pattern by its argument in a single left-to-right pass, so that an
// argument's own text is never scanned for placeholders. Braces that name no argument stay as they are.
std::string substitute(std::string_view pattern, std::span<const Argument> arguments);
std::string substitute(std::string_view pattern, std::initializer_list<Argument> arguments);

}  // namespace l10n
