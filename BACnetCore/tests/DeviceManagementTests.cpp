/*
 * Checks ServiceCodec's decoding and encoding of DeviceCommunicationControl and ReinitializeDevice
 * service data, the name and raw-value tables of those types, and how they print. Each decode case
 * pairs hex octets with either the expected value or an error kind. decodingResult turns a thrown
 * BACnetDecodingError into its kind, so both outcomes compare in one EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "BACnetCore/tests/DecodingResult.hpp"
#include "tests/support/Hex.hpp"

namespace bacnet {
namespace {

using enum BACnetDecodingError::Kind;
using test::hex;
using DCC = DeviceCommunicationControl;
using Mode = DCC::Mode;
using State = ReinitializeDevice::State;

// Leaves minutes and password as nullopt unless given, so most cases name only the mode.
DCC dcc(Mode mode, std::optional<std::uint16_t> minutes = std::nullopt,
        std::optional<std::string> password = std::nullopt) {
  return {mode, minutes, std::move(password)};
}

TEST(DeviceCommunicationControl, Decodes) {
  // Rules read across the cases: minutes above 65535 clamp to 65535, and minutes with no octets or
  // with more than 8 octets are skipped. Unknown tags and application values are skipped too. A
  // later field replaces an earlier one, so an invalid mode followed by a valid one decodes, while
  // the reverse order is malformed. Password octets that are not valid UTF-8 are read as ISO
  // 8859-1. A password with no octets clears an earlier one, but a character set alone gives an
  // empty password.
  const std::tuple<const char*, const char*, std::variant<DCC, BACnetDecodingError::Kind>> cases[] = {
      {"disable for 5 minutes", "09 05 19 01", dcc(Mode::disable, 5)},
      {"mode only", "19 01", dcc(Mode::disable)},
      {"minutes above 65535", "0B 01 00 00 19 01", dcc(Mode::disable, 65535)},
      {"minutes in 8 octets", "0D 08 00 00 00 00 00 00 01 2C 19 01", dcc(Mode::disable, 300)},
      {"minutes without octets are skipped", "08 19 02", dcc(Mode::disableInitiation)},
      {"minutes in 9 octets are skipped", "0D 09 00 00 00 00 00 00 00 01 2C 19 00", dcc(Mode::enable)},
      {"mode in five octets with a leading zero", "1D 05 00 00 00 00 01", dcc(Mode::disable)},
      {"mode 2^32 + 1 is no mode, not disable", "1D 05 01 00 00 00 01", malformed},
      {"mode 2^32 + 1, then enable", "1D 05 01 00 00 00 01 19 00", dcc(Mode::enable)},
      {"mode 3", "19 03", malformed},
      {"mode 3, then enable", "19 03 19 00", dcc(Mode::enable)},
      {"enable, then mode 3", "19 00 19 03", malformed},
      {"mode without octets is skipped", "19 01 18", dcc(Mode::disable)},
      {"fields in reverse order", "2A 00 41 19 01 09 05", dcc(Mode::disable, 5, "A")},
      {"UTF-8 password", "19 00 2B 00 C3 A9", dcc(Mode::enable, std::nullopt, "é")},
      {"character set 4 is ISO 8859-1", "19 00 2B 04 00 41",
       dcc(Mode::enable, std::nullopt, std::string("\0A", 2))},
      {"invalid UTF-8 is ISO 8859-1", "19 00 2A 00 FF", dcc(Mode::enable, std::nullopt, "ÿ")},
      {"password without octets is none", "19 00 28", dcc(Mode::enable)},
      {"later password without octets clears", "19 00 2A 00 41 28", dcc(Mode::enable)},
      {"character set alone is an empty password", "19 00 29 00", dcc(Mode::enable, std::nullopt, "")},
      {"application value and other tags are skipped", "21 05 59 01 3E 21 01 3F 19 01", dcc(Mode::disable)},
      {"no mode", "09 05", malformed},
      {"empty", "", malformed},
      {"cut inside the mode", "1A 00", truncated},
  };
  for (const auto& [name, data, expected] : cases) {
    // The octets live outside the lambda, which captures them by reference and runs within this
    // iteration.
    const Bytes octets = hex(data);
    EXPECT_EQ(decodingResult<DCC>([&] { return ServiceCodec::decodeDeviceCommunicationControl(octets); }),
              expected)
        << name;
  }
}

TEST(ReinitializeDevice, Decodes) {
  // The state is required: a password alone or an unknown state value is malformed, while an
  // application value or a password placed before the state is accepted.
  const std::tuple<const char*, const char*, std::variant<ReinitializeDevice, BACnetDecodingError::Kind>>
      cases[] = {
          {"warmstart", "09 01", ReinitializeDevice{State::warmstart, std::nullopt}},
          {"coldstart with password", "09 00 1A 00 41", ReinitializeDevice{State::coldstart, "A"}},
          {"application value first", "21 05 09 01", ReinitializeDevice{State::warmstart, std::nullopt}},
          {"password first", "1A 05 E9 09 01", ReinitializeDevice{State::warmstart, "é"}},
          {"state 2", "09 02", malformed},
          {"state 2^32 + 1 is no state, not warmstart", "0D 05 01 00 00 00 01", malformed},
          {"password only", "1A 00 41", malformed},
          {"empty", "", malformed},
      };
  for (const auto& [name, data, expected] : cases) {
    const Bytes octets = hex(data);
    EXPECT_EQ(
        decodingResult<ReinitializeDevice>([&] { return ServiceCodec::decodeReinitializeDevice(octets); }),
        expected)
        << name;
  }
}

TEST(DeviceManagement, Encodes) {
  // Minutes take as few octets as the value needs: 5 fits in one, 256 needs two.
  EXPECT_EQ(ServiceCodec::encodeDeviceCommunicationControl(dcc(Mode::disable, 5)), hex("09 05 19 01"));
  EXPECT_EQ(ServiceCodec::encodeDeviceCommunicationControl(dcc(Mode::disableInitiation, 256)),
            hex("0A 01 00 19 02"));
  // The password goes after the mode, with character set 0, which the decode cases read as UTF-8.
  EXPECT_EQ(ServiceCodec::encodeDeviceCommunicationControl(dcc(Mode::enable, std::nullopt, "pw")),
            hex("19 00 2B 00 70 77"));
  EXPECT_EQ(ServiceCodec::encodeReinitializeDevice(ReinitializeDevice{State::warmstart, std::nullopt}),
            hex("09 01"));
  // ReinitializeDevice writes its password after the state, in the same form.
  EXPECT_EQ(ServiceCodec::encodeReinitializeDevice(ReinitializeDevice{State::coldstart, "pw"}),
            hex("09 00 1B 00 70 77"));
}

TEST(DeviceManagement, NamesAndRawValues) {
  EXPECT_EQ(DCC::allModes, (std::array{Mode::enable, Mode::disable, Mode::disableInitiation}));
  EXPECT_EQ(DCC::bacnetName(Mode::enable), "enable");
  EXPECT_EQ(DCC::bacnetName(Mode::disable), "disable");
  EXPECT_EQ(DCC::bacnetName(Mode::disableInitiation), "disable-initiation");
  // Raw values beyond the last mode or state, here 3 and 2, map to nullopt.
  EXPECT_EQ(DCC::modeFromRawValue(2), Mode::disableInitiation);
  EXPECT_EQ(DCC::modeFromRawValue(3), std::nullopt);
  EXPECT_EQ(ReinitializeDevice::allStates, (std::array{State::coldstart, State::warmstart}));
  EXPECT_EQ(ReinitializeDevice::bacnetName(State::coldstart), "coldstart");
  EXPECT_EQ(ReinitializeDevice::bacnetName(State::warmstart), "warmstart");
  EXPECT_EQ(ReinitializeDevice::stateFromRawValue(1), State::warmstart);
  EXPECT_EQ(ReinitializeDevice::stateFromRawValue(2), std::nullopt);
  // passwordFailure is pinned to the RequestFailure error built from the numbers 4 and 26.
  EXPECT_EQ(passwordFailure, (RequestFailure{RequestFailure::Error{4, 26}}));
}

TEST(DeviceManagement, PrintedFormsNeverShowThePassword) {
  const std::string secret = "hunter2";
  const std::string texts[] = {
      testing::PrintToString(dcc(Mode::disable, 5, secret)),
      testing::PrintToString(ReinitializeDevice{State::warmstart, secret}),
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find(secret), std::string::npos);
    // A set password shows only as this marker, never as its text.
    EXPECT_NE(text.find("<password set>"), std::string::npos) << text;
  }
  // Without a password, the printed form holds just the mode and the minutes.
  EXPECT_EQ(testing::PrintToString(dcc(Mode::disable, 5)), "DeviceCommunicationControl{disable, 5 min}");
}

}  // namespace
}  // namespace bacnet
