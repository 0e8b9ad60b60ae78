/*
 * Checks BACnetPort's conversions between port numbers and text. parse accepts decimal,
 * hexadecimal with a 0x prefix in either case, and the BAC names, and gives no value outside
 * 1–65535. name maps only the sixteen ports 47808 to 47823 to a BAC name. alternateText parses a
 * text and returns it in the other notation, or nothing if there is none.
 */
#include <gtest/gtest.h>

#include "BACnetCore/BACnetPort.hpp"

namespace bacnet {
namespace {

TEST(BACnetPort, ParsesEveryNotation) {
  // Spaces and tabs around the text are trimmed, and any number of leading zeros is accepted as
  // long as the value fits. One plus sign is accepted after a hex prefix ("0X+1F" is 0x1F = 31)
  // but never before decimal digits.
  const std::pair<std::string, std::uint16_t> cases[] = {
      {"47808", 47808},
      {"bac0", 47808},
      {"0xBAC0", 47808},
      {"0XBac0", 47808},
      {" 47808 ", 47808},
      {"\t47808\t", 47808},
      {"047809", 47809},
      {"0X+1F", 31},
      {"BACF", 47823},
      {"1", 1},
      {"65535", 65535},
      {"0xFFFF", 65535},
      {"00000000000000000000047808", 47808},
      {"0x0000000000000000000000BAC0", 47808},
  };
  for (const auto& [text, port] : cases) EXPECT_EQ(BACnetPort::parse(text), port) << '"' << text << '"';
}

TEST(BACnetPort, RejectsWhatIsNoPort) {
  // Newlines and carriage returns count as stray characters, not as trimmable space, so they
  // reject the text like an embedded space does.
  const std::string rejected[] = {
      "BACG",
      "BAC10",
      "BAC",
      "BAC+",
      "0",
      "0x0",
      "0x",
      "0x+",
      "0x++1",
      "0x 1",
      "65536",
      "0x10000",
      "+47808",
      "-1",
      "4780 8",
      "0X-1",
      "0X-0",
      "",
      "  ",
      "47808\n",
      "\n47808",
      "47808\r",
      // Too many digits for any integer type: must give none, never a wrapped-around port.
      "18446744073709551617",
      "184467440737095516160047808",
      "0x1000000000000BAC0",
  };
  for (const auto& text : rejected) EXPECT_EQ(BACnetPort::parse(text), std::nullopt) << '"' << text << '"';
}

TEST(BACnetPort, NamesOnlyTheSixteenBACPorts) {
  // BACA is 47808 + 10 = 47818, and the neighbours 47807 and 47824 have no name.
  EXPECT_EQ(BACnetPort::name(47808), "BAC0");
  EXPECT_EQ(BACnetPort::name(47818), "BACA");
  EXPECT_EQ(BACnetPort::name(47823), "BACF");
  EXPECT_EQ(BACnetPort::name(47824), std::nullopt);
  EXPECT_EQ(BACnetPort::name(47807), std::nullopt);
}

TEST(BACnetPort, AlternateTextShowsTheOtherNotation) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"47809", "BAC1"},      {"bac1", "47809"},      {" BAC1 ", "47809"}, {"0xBACF", "BACF"},
      {"1234", std::nullopt}, {"BACX", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(BACnetPort::alternateText(text), expected) << text;
}

}  // namespace
}  // namespace bacnet
