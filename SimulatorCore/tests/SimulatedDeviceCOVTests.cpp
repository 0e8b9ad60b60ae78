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

  std::vector<std::uint32_t> processes() const {
    std::vector<std::uint32_t> result;
    for (const auto& s : device.subscriptions()) result.push_back(s.processID);
    return result;
  }

  SimulatedDevice device{makeConfiguration(1234), objects()};
  const ObjectID av = id(2, 1), ai = id(0, 2), bo = id(4, 3), msv = id(19, 4);
};

TEST_F(COVTest, ANewSubscriptionIsNotifiedAtOnce) {
  ASSERT_EQ(subscribe(7, av, false, 60), std::nullopt);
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
  EXPECT_EQ(subscribe(1, id(2, 99), false, 0), error(1, 31));
  EXPECT_EQ(subscribe(1, id(8, 1234), false, 0), error(1, 31));  // not the device object either
  EXPECT_EQ(subscribe(1, id(2, 99), std::nullopt, std::nullopt), error(1, 31));
  EXPECT_EQ(device.subscriptionCount(), 0u);
}

TEST_F(COVTest, IdentityRenewalAndCancellation) {
  const Subscriber otherPort{{0xC0A80105, 47809}, std::nullopt};
  const Subscriber routed{{0xC0A80105, 47808}, bacnet::NetworkAddress{5, {0x0A}}};
  ASSERT_EQ(subscribe(1, av, false, 0), std::nullopt);
  ASSERT_EQ(subscribe(2, av, true, 0), std::nullopt);
  ASSERT_EQ(subscribe(1, av, false, 0, t0, otherPort), std::nullopt);
  ASSERT_EQ(subscribe(1, av, false, 0, t0, routed), std::nullopt);
  ASSERT_EQ(subscribe(1, ai, false, 0), std::nullopt);
  EXPECT_EQ(device.subscriptionCount(), 5u);
  EXPECT_EQ(device.pendingNotifications(t0).size(), 5u);

  ASSERT_EQ(subscribe(1, av, true, 30, at(5)), std::nullopt);  // renewal: replaced, moved to the end
  EXPECT_EQ(device.subscriptionCount(), 5u);
  EXPECT_EQ(processes(), (std::vector<std::uint32_t>{2, 1, 1, 1, 1}));
  const auto& renewed = device.subscriptions().back();
  EXPECT_EQ(renewed.object, av);
  EXPECT_EQ(renewed.subscriber, client);
  EXPECT_TRUE(renewed.confirmed);
  EXPECT_EQ(renewed.expires, at(35));
  const auto pending = device.pendingNotifications(at(5));  // the renewal is notified again
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_TRUE(pending[0].confirmed);
  EXPECT_EQ(pending[0].notification.timeRemaining, 30u);

  ASSERT_EQ(subscribe(2, av, std::nullopt, std::nullopt), std::nullopt);  // cancellation
  ASSERT_EQ(subscribe(9, av, std::nullopt, std::nullopt), std::nullopt);  // nothing to cancel: still fine
  EXPECT_EQ(device.subscriptionCount(), 4u);
  EXPECT_FALSE(device.subscriptions().front().confirmed);  // absent flag is unconfirmed
}

TEST_F(COVTest, AtMostSixtyFourSubscriptions) {
  for (std::uint32_t process = 1; process <= 64; ++process)
    ASSERT_EQ(subscribe(process, av, false, 0), std::nullopt);
  EXPECT_EQ(subscribe(65, av, false, 0), error(3, 43));
  EXPECT_EQ(subscribe(1, ai, false, 0), error(3, 43));
  EXPECT_EQ(device.subscriptionCount(), 64u);
  EXPECT_EQ(subscribe(10, av, true, 0), std::nullopt);  // a renewal fits
  EXPECT_EQ(device.subscriptions().back().processID, 10u);
  EXPECT_EQ(subscribe(11, av, std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(subscribe(65, av, false, 0), std::nullopt);  // room again after a cancellation
  EXPECT_EQ(device.subscriptionCount(), 64u);
}

TEST_F(COVTest, TimeRemainingIsRoundedAndExpiredSubscriptionsGo) {
  struct Case {
    std::uint32_t lifetime;
    double evaluatedAfter;
    std::optional<std::uint32_t> timeRemaining;  // none: expired and removed
  };
  const Case cases[] = {
      {60, 0, 60},  {60, 0.4, 60}, {60, 0.5, 60}, {60, 0.6, 59}, {60, 59.4, 1}, {60, 59.6, 0},
      {60, 60, {}}, {0, 0, 0},     {0, 1e8, 0},   {10, 9.9, 0},  {10, 10, {}},  {4294967295u, 0, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lifetime) + " s after " + std::to_string(c.evaluatedAfter) + " s");
    SimulatedDevice fresh{makeConfiguration(), objects()};
    ASSERT_EQ(fresh.subscribeCOV({1, av, false, c.lifetime}, client, t0), std::nullopt);
    const auto pending = fresh.pendingNotifications(at(c.evaluatedAfter));
    EXPECT_EQ(fresh.subscriptionCount(), c.timeRemaining ? 1u : 0u);
    ASSERT_EQ(pending.size(), c.timeRemaining ? 1u : 0u);
    if (c.timeRemaining) {
      EXPECT_EQ(pending[0].notification.timeRemaining, *c.timeRemaining);
    }
  }
}

TEST_F(COVTest, ALifetimeReachingBeyondTheClocksLastDateDoesNotWrap) {
  const Date nearTheEnd = Date::max() - std::chrono::seconds(10);
  ASSERT_EQ(subscribe(1, av, false, 4294967295u, nearTheEnd), std::nullopt);
  const auto pending = device.pendingNotifications(nearTheEnd);
  EXPECT_EQ(device.subscriptionCount(), 1u);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].notification.timeRemaining, 10u);
}

TEST_F(COVTest, WhenAChangeIsDue) {
  struct Step {
    double value;
    bool outOfService;
    bool due;
  };
  struct Case {
    const char* what;
    ObjectID object;
    std::vector<Step> steps;  // the first step is the initial notification
  };
  const Case cases[] = {
      {"increment 1 creeps",
       av,
       {{20, false, true},
        {20.4, false, false},
        {20.8, false, false},
        {21, false, true},
        {20.5, false, false},
        {20, false, true}}},
      {"increment 0: every change", ai, {{20, false, true}, {20.1, false, true}, {20.1, false, false}}},
      {"out-of-service without a value change", av, {{20, false, true}, {20, true, true}, {20, true, false}}},
      {"binary", bo, {{0, false, true}, {0, false, false}, {1, false, true}}},
      {"multi-state", msv, {{1, false, true}, {2, false, true}, {2, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedDevice fresh{makeConfiguration(), objects()};
    ASSERT_EQ(fresh.subscribeCOV({1, c.object, false, 0}, client, t0), std::nullopt);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.value);
      fresh.setValue(step.value, c.object, ValueSource::user);
      fresh.setOutOfService(step.outOfService ? ServiceState::outOfService : ServiceState::inService,
                            c.object);
      EXPECT_EQ(fresh.pendingNotifications(t0).size(), step.due ? 1u : 0u);
    }
  }
}

TEST_F(COVTest, CommandsAndOutOfServiceAreNotified) {
  ASSERT_EQ(subscribe(1, bo, true, 0), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{enumerated(0)});
  ASSERT_EQ(device.writeProperty(write(bo, 85, {enumerated(1)}, 8)), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{enumerated(1)});

  ASSERT_EQ(device.writeProperty(write(bo, 81, {boolean(true)})), std::nullopt);
  const auto pending = device.pendingNotifications(t0);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].notification.values.at(1).values()[0], bits(4, {3}));

  device.clearPriorities(bo);  // the user's release also counts
  EXPECT_EQ(notifiedValues(), Values{enumerated(0)});
}

TEST_F(COVTest, NotificationsComeInSubscriptionOrder) {
  ASSERT_EQ(subscribe(1, ai, false, 0), std::nullopt);
  ASSERT_EQ(subscribe(2, msv, false, 0), std::nullopt);
  ASSERT_EQ(subscribe(3, av, false, 0), std::nullopt);
  EXPECT_EQ(notifiedValues(), (Values{real(20), unsignedValue(1), real(20)}));
  device.setValue(25, av, ValueSource::user);
  device.setValue(2, msv, ValueSource::user);
  EXPECT_EQ(notifiedValues(), (Values{unsignedValue(2), real(25)}));
}

}  // namespace
}  // namespace simulator::test

namespace simulator::test {
namespace {

// A smaller increment written by a client can make the changes seen so far due at once.
TEST_F(COVTest, AWrittenIncrementIsLookedAtAgain) {
  ASSERT_EQ(subscribe(1, av, false, 0), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{real(20)});
  device.setValue(20.5, av, ValueSource::user);
  EXPECT_EQ(notifiedValues(), Values{});
  ASSERT_EQ(device.writeProperty(write(av, 22, {real(0.25)})), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{real(20.5)});
}

// Changes of objects nobody watches, and a subscription's lifetime, still count.
TEST_F(COVTest, OnlyChangesAndLifetimesMakeANotificationOrARemovalDue) {
  ASSERT_EQ(subscribe(1, ai, false, 10), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{real(20)});
  device.setValue(5, msv, ValueSource::user);  // another object
  EXPECT_EQ(notifiedValues(at(1)), Values{});
  device.setValue(21, ai, ValueSource::user);
  EXPECT_EQ(notifiedValues(at(2)), Values{real(21)});
  EXPECT_EQ(notifiedValues(at(9)), Values{});
  EXPECT_EQ(device.subscriptionCount(), 1u);
  EXPECT_EQ(notifiedValues(at(10)), Values{});
  EXPECT_EQ(device.subscriptionCount(), 0u);
}

}  // namespace
}  // namespace simulator::test
