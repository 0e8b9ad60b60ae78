/*
 * Checks UUID creation and parsing: random ones carry the version-4 and variant bits, print in
 * upper case and read back equal, while fromString takes either case of the hyphenated form only.
 */
#include <gtest/gtest.h>

#include "SimulatorCore/UUID.hpp"

namespace simulator {
namespace {

TEST(UUIDTest, RandomVersion4WrittenInUpperCase) {
  const UUID first = UUID::random();
  EXPECT_NE(first, UUID::random());
  // The version sits in the high four bits of byte 6.
  EXPECT_EQ(first.bytes[6] >> 4, 4);       // version
  // The variant needs the top two bits of byte 8 to be binary 10.
  EXPECT_EQ(first.bytes[8] & 0xC0, 0x80);  // variant
  const std::string text = first.uuidString();
  EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
  EXPECT_EQ(UUID::fromString(text), first);
}

TEST(UUIDTest, ReadsEitherCaseAndRefusesOtherForms) {
  const auto upper = UUID::fromString("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->bytes[0], 0x3F);
  EXPECT_EQ(upper->bytes[15], 0x01);
  EXPECT_EQ(UUID::fromString("3f2504e0-4f89-41d3-9a0c-0305e82c3301"), upper);
  // Refused: empty text, a non-hex digit, a wrong separator, braces, no hyphens, a leading space.
  for (const char* text : {"", "3F2504E0-4F89-41D3-9A0C-0305E82C330G", "3F2504E0-4F89-41D3-9A0C+0305E82C3301",
                           "{3F2504E0-4F89-41D3-9A0C-0305E82C3301}", "3F2504E04F8941D39A0C0305E82C3301",
                           " 3F2504E0-4F89-41D3-9A0C-0305E82C3301"}) {
    EXPECT_EQ(UUID::fromString(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace simulator
