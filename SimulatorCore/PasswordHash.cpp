/*
 * Computes and checks the stored password hash with OpenSSL. make draws a 16-octet salt from the
 * random generator and digests the salt followed by the text. matches recomputes the digest with
 * the stored salt and compares it in constant time. A digest failure is raised as std::bad_alloc
 * and a salt failure as std::runtime_error, so the two reach callers as different exceptions.
 */
#include "SimulatorCore/PasswordHash.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>

namespace simulator {

namespace {

struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// SHA-256 over the salt followed by the text's octets.
bacnet::Bytes digestOf(std::string_view password, const bacnet::Bytes& salt) {
  // The unique_ptr frees the context on every path, including the throw below.
  const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  bacnet::Bytes digest(PasswordHash::digestLength);
  unsigned int length = 0;
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), salt.data(), salt.size()) != 1 ||
      EVP_DigestUpdate(context.get(), password.data(), password.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
    // Only a want of memory makes a digest fail.
    throw std::bad_alloc();
  }
  return digest;
}

bacnet::Bytes freshSalt() {
  bacnet::Bytes salt(PasswordHash::saltLength);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    throw std::runtime_error("no random numbers for the password salt");
  }
  return salt;
}

}  // namespace

PasswordHash PasswordHash::make(std::string_view password) {
  PasswordHash hash;
  hash.salt = freshSalt();
  hash.digest = digestOf(password, hash.salt);
  return hash;
}

bool PasswordHash::matches(std::string_view password) const {
  // A digest of the wrong length, such as a default-constructed hash's empty one, never matches;
  // the check also keeps CRYPTO_memcmp from reading past its end.
  if (digest.size() != digestLength) return false;
  const bacnet::Bytes candidate = digestOf(password, salt);
  return CRYPTO_memcmp(candidate.data(), digest.data(), digestLength) == 0;
}

std::ostream& operator<<(std::ostream& out, const PasswordHash&) {
  return out << "<password hash>";
}

}  // namespace simulator
