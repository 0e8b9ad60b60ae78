#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "BACnetCore/Bytes.hpp"

namespace simulator {

// The stored form of the device password: PBKDF2-HMAC-SHA-256 of the text with a
// random salt. The text itself is never kept.
struct PasswordHash {
  static constexpr std::size_t saltLength = 16;
  static constexpr std::size_t digestLength = 32;
  // Chosen so that one check costs a few milliseconds (see bench/PasswordHashBench.cpp).
  static constexpr std::uint32_t defaultIterations = 20000;
  // A stored count above this is refused on reading: every password check runs on the
  // device's queue, so a file must not be able to stall it.
  static constexpr std::uint32_t maxIterations = 1000000;

  bacnet::Bytes salt;
  bacnet::Bytes digest;
  std::uint32_t iterations = defaultIterations;

  // Draws a fresh salt and hashes the text with it.
  static PasswordHash make(std::string_view password, std::uint32_t iterations = defaultIterations);

  // Compares in constant time.
  bool matches(std::string_view password) const;

  friend bool operator==(const PasswordHash&, const PasswordHash&) = default;
};

// Prints a placeholder only: neither the salt nor the digest goes into a log line.
std::ostream& operator<<(std::ostream& out, const PasswordHash& hash);

}  // namespace simulator
