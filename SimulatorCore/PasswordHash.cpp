#include "SimulatorCore/PasswordHash.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <ostream>
#include <stdexcept>

namespace simulator {

namespace {

bacnet::Bytes derive(std::string_view password, const bacnet::Bytes& salt, std::uint32_t iterations) {
  bacnet::Bytes digest(PasswordHash::digestLength);
  const int ok = PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                                   static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                                   static_cast<int>(digest.size()), digest.data());
  if (ok != 1) throw std::runtime_error("password hashing failed");
  return digest;
}

}  // namespace

PasswordHash PasswordHash::make(std::string_view password, std::uint32_t iterations) {
  PasswordHash hash;
  hash.iterations = iterations;
  hash.salt.resize(saltLength);
  if (RAND_bytes(hash.salt.data(), static_cast<int>(hash.salt.size())) != 1) {
    throw std::runtime_error("no random numbers for the password salt");
  }
  hash.digest = derive(password, hash.salt, iterations);
  return hash;
}

bool PasswordHash::matches(std::string_view password) const {
  if (digest.size() != digestLength || iterations == 0 || iterations > maxIterations) return false;
  const bacnet::Bytes candidate = derive(password, salt, iterations);
  return CRYPTO_memcmp(candidate.data(), digest.data(), digestLength) == 0;
}

std::ostream& operator<<(std::ostream& out, const PasswordHash&) {
  return out << "<password hash>";
}

}  // namespace simulator
