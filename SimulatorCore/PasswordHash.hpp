#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "BACnetCore/Bytes.hpp"

namespace simulator {

// The stored form of the device password: a random salt and the SHA-256 digest of salt and
// text. The text itself is never kept. A client sends the password in clear in every request
// that carries it, so a slow derivation would guard nothing that a listener on the network
// does not see already; it would only turn each wrong guess from a stranger into work for the
// device. One check costs less than a microsecond (see bench/PasswordHashBench.cpp).
//
// Projects written by earlier versions hold a PBKDF2-HMAC-SHA-256 digest with its iteration
// count. Such a hash still checks its password, at that cost; the device stores the salted
// digest in its place at the first match.
struct PasswordHash {
  static constexpr std::size_t saltLength = 16;
  static constexpr std::size_t digestLength = 32;
  // The most iterations an earlier version's hash is read with; a higher count is refused on
  // reading, so that a file cannot stall the device for long.
  static constexpr std::uint32_t maxIterations = 1000000;

  bacnet::Bytes salt;
  bacnet::Bytes digest;
  // Only an earlier version's PBKDF2 digest has a count; none for the salted digest.
  std::optional<std::uint32_t> iterations;

  // Draws a fresh salt and hashes the text with it.
  static PasswordHash make(std::string_view password);
  // An earlier version's form of the text, as it would have stored it; for tests and benchmarks
  // of reading such a project.
  static PasswordHash makeDerived(std::string_view password, std::uint32_t iterations);

  // Compares in constant time. Throws std::bad_alloc when the digest cannot be computed.
  bool matches(std::string_view password) const;
  // Whether the hash is an earlier version's derived form, which the device replaces.
  bool isDerived() const { return iterations.has_value(); }

  friend bool operator==(const PasswordHash&, const PasswordHash&) = default;
};

// Prints a placeholder only: neither the salt nor the digest goes into a log line.
std::ostream& operator<<(std::ostream& out, const PasswordHash& hash);

}  // namespace simulator
