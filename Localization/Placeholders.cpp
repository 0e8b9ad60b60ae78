/*
 * Fills {name} placeholders of a translated text in one forward scan. The initializer_list
 * overload only wraps its list in a span and calls the span version.
 */
#include "Localization/Placeholders.hpp"

namespace l10n {

std::string substitute(std::string_view pattern, std::span<const Argument> arguments) {
  std::string result;
  result.reserve(pattern.size() + 32);
  std::size_t position = 0;
  while (position < pattern.size()) {
    const std::size_t open = pattern.find('{', position);
    if (open == std::string_view::npos) {
      result.append(pattern.substr(position));
      break;
    }
    result.append(pattern.substr(position, open - position));
    const std::size_t close = pattern.find('}', open + 1);
    const Argument* match = nullptr;
    if (close != std::string_view::npos) {
      const std::string_view name = pattern.substr(open + 1, close - open - 1);
      for (const Argument& argument : arguments) {
        // There is no break, so when a name appears twice among the arguments, the last one given
        // wins.
        if (argument.name == name) match = &argument;
      }
    }
    // An unknown or unclosed brace is copied and scanning resumes just after it: "{{n}" with n=5
    // gives "{5".
    if (match == nullptr) {
      result.push_back('{');
      position = open + 1;
      continue;
    }
    result.append(match->value);
    position = close + 1;
  }
  return result;
}

std::string substitute(std::string_view pattern, std::initializer_list<Argument> arguments) {
  return substitute(pattern, std::span<const Argument>(arguments.begin(), arguments.size()));
}

}  // namespace l10n
