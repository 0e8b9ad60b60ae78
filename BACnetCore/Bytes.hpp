#pragma once

#include <cstdint>
#include <vector>

namespace bacnet {

// Octets as they travel on the wire.
using Bytes = std::vector<std::uint8_t>;

}  // namespace bacnet
