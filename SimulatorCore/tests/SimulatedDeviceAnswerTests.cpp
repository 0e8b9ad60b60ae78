// The device's answers to whole confirmed requests, taken from the octets a client sends:
// what is refused before any object is touched, and answers that cannot fit.

#include <gtest/gtest.h>

#include "SimulatorCore/tests/DeviceTestSupport.hpp"
#include "tests/support/BACnetPeer.hpp"
#include "tests/support/Hex.hpp"

namespace simulator::test {
namespace {

using bacnet::APDU;
using bacnet::Bytes;
using bacnet::test::hex;

const Subscriber client{{0x7F000001, 47808}, std::nullopt};

APDU::ConfirmedRequest confirmedRequest(const APDU& apdu) {
  const auto* request = apdu.as<APDU::ConfirmedRequest>();
  if (!request) throw std::runtime_error("not a confirmed request");
  return *request;
}

APDU::ConfirmedRequest confirmedAPDU(const std::string& octets) {
  return confirmedRequest(APDU::decode(hex(octets)));
}

APDU::ConfirmedRequest confirmedIn(const Bytes& datagram) {
  return confirmedRequest(bacnet::test::Answer::decode(datagram).apdu);
}

Bytes reply(SimulatedDevice& device, const APDU::ConfirmedRequest& request) {
  return device.answer(request, client, t0).reply.encoded();
}

// WriteProperty of real 42 to analog-value 1's present value, with the priority field as given.
TEST(DeviceAnswer, WritePriorityMustReadAsOneToSixteen) {
  // As a client sent it, asking for priority 2^32.
  const Bytes priority2To32 =
      hex("81 0A 00 1F 01 04 00 05 06 0F 0C 00 80 00 01 19 55 3E 44 42 28 00 00 3F 4D 05 01 00 00 00 00");
  const std::string write = "00 05 06 0F 0C 00 80 00 01 19 55 3E 44 42 28 00 00 3F ";
  struct Case {
    const char* name;
    APDU::ConfirmedRequest request;
    std::optional<int> slot;  // none: refused
  };
  const Case cases[] = {
      {"0", confirmedAPDU(write + "49 00"), std::nullopt},
      {"17", confirmedAPDU(write + "49 11"), std::nullopt},
      {"300", confirmedAPDU(write + "4A 01 2C"), std::nullopt},
      {"2^32", confirmedIn(priority2To32), std::nullopt},
      {"2^40", confirmedAPDU(write + "4D 06 01 00 00 00 00 00"), std::nullopt},
      {"zero length", confirmedAPDU(write + "48"), std::nullopt},
      {"16", confirmedAPDU(write + "49 10"), 16},
      {"1", confirmedAPDU(write + "49 01"), 1},
  };
  const ObjectID av1 = id(ObjectKind::analogValue, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedDevice device(makeConfiguration(), {makeObject(ObjectKind::analogValue, 1)});
    const auto answer = device.answer(c.request, client, t0);
    if (!c.slot) {
      EXPECT_EQ(answer.reply.encoded(), hex("60 06 04"));  // Reject, invalid-tag
      EXPECT_FALSE(answer.written);
      EXPECT_EQ(device.runtime(av1)->priorities, SimulatedDevice::Runtime{}.priorities);
      continue;
    }
    EXPECT_EQ(answer.reply.encoded(), hex("20 06 0F"));
    EXPECT_EQ(device.state(av1)->activePriority, c.slot);
    EXPECT_EQ(device.presentValue(av1), 42);
  }
}

// Objects enough for an object list far longer than any reply.
std::vector<SimulatedObject> manyObjects(std::uint32_t count) {
  std::vector<SimulatedObject> objects;
  objects.reserve(count);
  for (std::uint32_t i = 1; i <= count; ++i) objects.push_back(makeObject(ObjectKind::analogValue, i));
  return objects;
}

// ReadPropertyMultiple for `object` with `references` copies of one reference, as a
// confirmed request with invoke id 9 from a client that accepts 1476 octets.
APDU::ConfirmedRequest readMultiple(ObjectID object, std::size_t references, std::uint32_t property,
                                    std::optional<std::uint32_t> arrayIndex = std::nullopt) {
  const bacnet::ReadAccessSpec request{
      object, std::vector<bacnet::PropertyReference>(references, {PropertyID(property), arrayIndex})};
  return confirmedRequest(
      bacnet::test::confirmed(9, 14, bacnet::ServiceCodec::encodeReadPropertyMultiple({&request, 1}), 0x05));
}

TEST(DeviceAnswer, ReadsThatCannotFitAreAbortedWhateverTheDatabaseSize) {
  auto objects = manyObjects(10'000);
  std::vector<std::string> texts;
  for (int n = 1; n <= 2000; ++n) texts.push_back("State " + std::to_string(n));
  objects.push_back(makeObject(ObjectKind::multiStateValue, 1, 1, texts));
  const ObjectID msv1 = id(ObjectKind::multiStateValue, 1);
  SimulatedDevice device(makeConfiguration(), objects);
  const ObjectID device1234 = ObjectID(ObjectType::device, 1234);
  const ObjectID wildcard = ObjectID(ObjectType::device, 4194303);
  const Bytes abort = hex("71 09 04");  // segmentation-not-supported, from the server
  struct Case {
    const char* name;
    APDU::ConfirmedRequest request;
  };
  const Case cases[] = {
      {"object-list 700 times", readMultiple(device1234, 700, 76)},
      {"object-list once", readMultiple(device1234, 1, 76)},
      {"all of the device", readMultiple(wildcard, 1, 8)},
      {"one element of the object list 700 times", readMultiple(device1234, 700, 76, 5000)},
      {"state-text of 2,000 texts", readMultiple(msv1, 1, 110)},
      {"one state text 700 times", readMultiple(msv1, 700, 110, 1000)},
      {"present-value of an unknown object 700 times", readMultiple(id(ObjectKind::analogInput, 1), 700, 85)},
      {"ReadProperty of the object list",
       confirmedRequest(bacnet::test::confirmed(
           9, 12, bacnet::ServiceCodec::encodeReadProperty(device1234, {PropertyID(76), std::nullopt}),
           0x05))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reply(device, c.request), abort);
  }
}

TEST(DeviceAnswer, ReadsThatFitAreAnswered) {
  SimulatedDevice device(makeConfiguration(), {makeObject(ObjectKind::analogValue, 3, 21.5)});
  // The acknowledgement of analog-value 3's present value 21.5 as written out for it.
  EXPECT_EQ(reply(device, readMultiple(id(ObjectKind::analogValue, 3), 1, 85)),
            hex("30 09 0E 0C 00 80 00 03 1E 29 55 4E 44 41 AC 00 00 4F 1F"));
}

TEST(DeviceAnswer, ReadPropertyMultipleMustFitTheSmallerOfBothLimits) {
  // The ACK's service data for one state-text of two texts: object (5), opening and closing
  // [1] (2), property (2), opening and closing [4] (2), and each text in 3 + length octets.
  const auto textsFor = [](std::size_t dataLength) {
    const std::size_t both = dataLength - 11 - 6;
    return std::vector<std::string>{std::string(both / 2, 'a'), std::string(both - both / 2, 'b')};
  };
  struct Case {
    std::uint8_t clientMax;  // max-APDU code: 0 is 50 octets, 5 is 1476
    std::uint32_t configuredMax;
    std::size_t dataLength;
    bool answered;
  };
  const Case cases[] = {{0, 1476, 47, true}, {0, 1476, 48, false}, {5, 206, 203, true}, {5, 206, 204, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "client code " << int{c.clientMax} << ", data " << c.dataLength);
    auto configuration = makeConfiguration();
    configuration.maxAPDU = c.configuredMax;
    SimulatedDevice device(configuration,
                           {makeObject(ObjectKind::multiStateValue, 7, 1, textsFor(c.dataLength))});
    auto request = readMultiple(id(ObjectKind::multiStateValue, 7), 1, 110);
    request.max = c.clientMax;
    const APDU answer = device.answer(request, client, t0).reply;
    if (c.answered) {
      ASSERT_TRUE(answer.is<APDU::ComplexACK>()) << answer;
      EXPECT_EQ(answer.as<APDU::ComplexACK>()->data.size(), c.dataLength);
    } else {
      EXPECT_EQ(answer.encoded(), hex("71 09 04"));
    }
  }
}

}  // namespace
}  // namespace simulator::test
