#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>

#include "BACnetCore/Bytes.hpp"

namespace simulator {

// The stored form of the device password: a random salt and the SHA-256 digest of salt and
// text. The text itself is never kept. A client sends the password in clear in every request
// that carries it, so a slow derivation would guard nothing that a listener on the network
// does not see already; it would only turn each wrong guess from a stranger into work for the
// device. One check costs less than a microsecond (see bench/PasswordHashBench.cpp).
struct PasswordHash {
  static constexpr std::size_t saltLength = 16;
  static constexpr std::size_t digestLength = 32;

  bacnet::Bytes salt;
  bacnet::Bytes digest;

  // Draws a fresh salt and hashes the text with it.
  static PasswordHash make(std::string_view password);

  // Compares in constant time. Throws std::bad_alloc when the digest cannot be computed.
  bool matches(std::string_view password) const;

  friend bool operator==(const PasswordHash&, const PasswordHash&) = default;
};

// Prints a placeholder only: neither the salt nor the digest goes into a log line.
std::ostream& operator<<(std::ostream& out, const PasswordHash& hash);

}  // namespace simulator
