// Feeds arbitrary octets to the frame description that every logged datagram goes through. It must
// never throw (anything escaping its noexcept ends the run) and must always give one non-empty log
// line: nothing in it that the one-line form of a foreign text would still have to escape.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "BACnetCore/FrameDescription.hpp"
#include "BACnetCore/ValueFormatter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bacnet::FrameDescription description(std::span(data, size));
  if (description.text.empty()) std::abort();
  if (bacnet::ValueFormatter::singleLine(description.text) != description.text) std::abort();
  return 0;
}
