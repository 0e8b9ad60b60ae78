// Any datagram through the password masking of the log. It must never fail and
// never change the length of what it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "BACnetCore/PasswordMask.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (bacnet::maskPasswords({data, size}).size() != size) std::abort();
  return 0;
}
