#pragma once

#include <ostream>

namespace bacnet {

// Prints a range as [a, b, c] with each element's operator<<.
template <typename Range>
std::ostream& printList(std::ostream& os, const Range& range) {
  os << '[';
  const char* separator = "";
  for (const auto& element : range) {
    os << separator << element;
    separator = ", ";
  }
  return os << ']';
}

}  // namespace bacnet
