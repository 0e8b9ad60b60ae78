#pragma once

#include <cstdint>
#include <span>

#include "BACnetCore/Bytes.hpp"

namespace bacnet {

// The octets of a whole BACnet/IP datagram for a log or a saved file: in a
// DeviceCommunicationControl or ReinitializeDevice request every octet of the
// password's text is replaced by '*' (its length and character set stay, so the
// frame still decodes). A request that cannot be walked to its end is masked
// from the first item that fails, and a segmented one entirely. Every other
// datagram comes back unchanged.
Bytes maskPasswords(std::span<const std::uint8_t> datagram) noexcept;

}  // namespace bacnet
