/*
 * Tests how a simulated device handles change-of-value subscriptions: only objects in its database
 * can be subscribed, and a notification is due at once, then after value changes, writes,
 * out-of-service and released priorities, until the lifetime removes the subscription. The COVTest
 * fixture builds device 1234 with four objects. Its subscribe helper calls subscribeCOV, using the
 * client and t0 by default. Its notifiedValues helper gathers the first present value of each
 * notification due. The tests expect a repeated pendingNotifications call to return nothing unless
 * something changed in between.
 */
#include <gtest/gtest.h>

#include "SimulatorCore/tests/DeviceTestSupport.hpp"

namespace simulator::test {
namespace {

using bacnet::COVSubscription;
using bacnet::PropertyResult;

const Subscriber client{{0xC0A80105, 47808}, std::nullopt};  // 192.168.1.5:47808

class COVTest : public ::testing::Test {
 protected:
  static std::vector<SimulatedObject> objects() {
    SimulatedObject av = makeObject(ObjectKind::analogValue, 1, 20);
    av.covIncrement = 1;
    SimulatedObject ai = makeObject(ObjectKind::analogInput, 2, 20);
    ai.covIncrement = 0;
    return {av, ai, makeObject(ObjectKind::binaryOutput, 3), makeObject(ObjectKind::multiStateValue, 4, 1)};
  }

  std::optional<RequestFailure> subscribe(std::uint32_t process, ObjectID object,
                                          std::optional<bool> confirmed,
                                          std::optional<std::uint32_t> lifetime, Date now = t0,
                                          const Subscriber& subscriber = client) {
    return device.subscribeCOV(COVSubscription{process, object, confirmed, lifetime}, subscriber, now);
  }

  // The present values of the notifications due at `now`, in order.
  std::vector<BACnetValue> notifiedValues(Date now = t0) {
    std::vector<BACnetValue> values;
    for (const PendingNotification& p : device.pendingNotifications(now))
      values.push_back(p.notification.values.at(0).values()[0]);
    return values;
  }

  SimulatedDevice device{makeConfiguration(1234), objects()};
  // BACnet object types by number: 2 analog-value, 0 analog-input, 4 binary-output, 19
  // multi-state-value; type 8 is the device.
  const ObjectID av = id(2, 1), ai = id(0, 2), bo = id(4, 3), msv = id(19, 4);
};

TEST_F(COVTest, ANewSubscriptionIsNotifiedAtOnce) {
  ASSERT_EQ(subscribe(7, av, false, 60), std::nullopt);
  // Unconfirmed, for process 7 from device 1234, with 60 left of the lifetime: present-value 20
  // and all four status flags clear.
  const PendingNotification expected{
      client,
      false,
      {7,
       id(8, 1234),
       av,
       60,
       {PropertyResult{{PropertyID(85), std::nullopt}, Values{real(20)}},
        PropertyResult{{PropertyID(111), std::nullopt}, Values{bits(4, {})}}}},
  };
  EXPECT_EQ(device.pendingNotifications(t0), std::vector<PendingNotification>{expected});
  EXPECT_TRUE(device.pendingNotifications(at(1)).empty());
}

TEST_F(COVTest, SubscribingNeedsAnObjectOfTheDatabase) {
  // Error class object, code unknown-object, whether or not the request gives confirmation and
  // lifetime.
  EXPECT_EQ(subscribe(1, id(2, 99), false, 0), error(1, 31));
  EXPECT_EQ(subscribe(1, id(8, 1234), false, 0), error(1, 31));  // not the device object either
  EXPECT_EQ(subscribe(1, id(2, 99), std::nullopt, std::nullopt), error(1, 31));
  EXPECT_EQ(device.subscriptionCount(), 0u);
}

// What is due and when is COVSubscriptions' (COVSubscriptionsTests); here, that the device
// tells them every change and answers for its objects.

TEST_F(COVTest, CommandsAndOutOfServiceAreNotified) {
  ASSERT_EQ(subscribe(1, bo, true, 0), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{enumerated(0)});
  // Present-value commanded to active at priority 8.
  ASSERT_EQ(device.writeProperty(write(bo, 85, {enumerated(1)}, 8)), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{enumerated(1)});

  ASSERT_EQ(device.writeProperty(write(bo, 81, {boolean(true)})), std::nullopt);
  const auto pending = device.pendingNotifications(t0);
  ASSERT_EQ(pending.size(), 1u);
  // Writing out-of-service sets status-flags bit 3.
  EXPECT_EQ(pending[0].notification.values.at(1).values()[0], bits(4, {3}));

  device.clearPriorities(bo);  // the user's release also counts
  EXPECT_EQ(notifiedValues(), Values{enumerated(0)});
}

}  // namespace
}  // namespace simulator::test

namespace simulator::test {
namespace {

// A smaller increment written by a client can make the changes seen so far due at once.
TEST_F(COVTest, AWrittenIncrementIsLookedAtAgain) {
  ASSERT_EQ(subscribe(1, av, false, 0), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{real(20)});
  // 20.5 is only 0.5 from the 20 last notified, under the increment of 1, so nothing is due.
  device.setValue(20.5, av, ValueSource::user);
  EXPECT_EQ(notifiedValues(), Values{});
  // With cov-increment 0.25, the 0.5 change already seen now exceeds it.
  ASSERT_EQ(device.writeProperty(write(av, 22, {real(0.25)})), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{real(20.5)});
}

// Changes of objects nobody watches, and a subscription's lifetime, still count.
TEST_F(COVTest, OnlyChangesAndLifetimesMakeANotificationOrARemovalDue) {
  // The analog input's increment of 0, so any change of its value is due.
  ASSERT_EQ(subscribe(1, ai, false, 10), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{real(20)});
  device.setValue(5, msv, ValueSource::user);  // another object
  EXPECT_EQ(notifiedValues(at(1)), Values{});
  device.setValue(21, ai, ValueSource::user);
  EXPECT_EQ(notifiedValues(at(2)), Values{real(21)});
  EXPECT_EQ(notifiedValues(at(9)), Values{});
  EXPECT_EQ(device.subscriptionCount(), 1u);
  // Lifetime 10 ends at at(10): the subscription is removed and no notification comes.
  EXPECT_EQ(notifiedValues(at(10)), Values{});
  EXPECT_EQ(device.subscriptionCount(), 0u);
}

}  // namespace
}  // namespace simulator::test
