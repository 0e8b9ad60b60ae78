#pragma once

#include <variant>

namespace bacnet {

// Case tests and case access for the value types that wrap a std::variant in a
// member named `value` (BACnetValue, APDU, RequestFailure).
template <typename Derived>
struct CaseAccess {
  template <typename Case>
  bool is() const {
    return std::holds_alternative<Case>(self().value);
  }
  // The case's payload, or null when the value holds another case.
  template <typename Case>
  const Case* as() const& {
    return std::get_if<Case>(&self().value);
  }
  template <typename Case>
  const Case* as() const&& = delete;

  friend bool operator==(const CaseAccess&, const CaseAccess&) = default;

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace bacnet
