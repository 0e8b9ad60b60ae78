/*
 * Tests the COV subscription table against a small in-memory model of four objects. It covers what
 * makes two subscriptions distinct, renewal and cancellation, the limit on entries, the rounding
 * of the time remaining and expiry, when a change makes a notification due, and the order of
 * notifications. It also checks that objects are only consulted after something may have changed.
 * The Watching fixture stands in for the device: set() changes an object and calls
 * objectChanged(), and pending() answers lookups from the map while counting them.
 */
#include <gtest/gtest.h>

#include <map>

#include "SimulatorCore/COVSubscriptions.hpp"
#include "SimulatorCore/tests/DeviceTestSupport.hpp"

namespace simulator::test {
namespace {

using bacnet::COVSubscription;

const Subscriber client{{0xC0A80105, 47808}, std::nullopt};  // 192.168.1.5:47808
const ObjectID av = id(2, 1), ai = id(0, 2), bo = id(4, 3), msv = id(19, 4);

// Subscriptions over four objects kept here the way the device keeps its own: a change of an
// object is told to the subscriptions, which ask for the objects only when they look.
struct Watching {
  // The model of one object: its definition, the present value the subscriptions see and its
  // out-of-service flag.
  struct Object {
    SimulatedObject definition;
    double value;
    bool outOfService = false;
  };

  // The analog value gets an increment of 1 and the analog input 0, so WhenAChangeIsDue can test
  // both thresholds; the binary output starts at 0 and the multi-state value at 1.
  static std::map<ObjectID, Object> fourObjects() {
    SimulatedObject analogValue = makeObject(ObjectKind::analogValue, 1, 20);
    analogValue.covIncrement = 1;
    SimulatedObject analogInput = makeObject(ObjectKind::analogInput, 2, 20);
    analogInput.covIncrement = 0;
    return {{av, {analogValue, 20}},
            {ai, {analogInput, 20}},
            {bo, {makeObject(ObjectKind::binaryOutput, 3), 0}},
            {msv, {makeObject(ObjectKind::multiStateValue, 4, 1), 1}}};
  }

  // Forwards a SubscribeCOV request with the object's current out-of-service flag; nullopt means
  // accepted, anything else is the failure. Absent confirmed and lifetime make it a cancellation,
  // as IdentityRenewalAndCancellation shows.
  std::optional<RequestFailure> subscribe(std::uint32_t process, ObjectID object,
                                          std::optional<bool> confirmed,
                                          std::optional<std::uint32_t> lifetime, Date now = t0,
                                          const Subscriber& subscriber = client) {
    return subscriptions.subscribe(COVSubscription{process, object, confirmed, lifetime}, subscriber, now,
                                   objects.at(object).outOfService);
  }

  // The lookup counts every call in `looks` and answers nullopt for an object no longer in the
  // map, which is how ObjectsThatLeftAreSkippedUntilTheirSubscriptionsAreDropped models a removed
  // object.
  std::vector<PendingNotification> pending(Date now = t0) {
    return subscriptions.pendingNotifications(
        now, id(8, 1234), [this](ObjectID object) -> std::optional<COVSubscriptions::Watched> {
          ++looks;
          const auto found = objects.find(object);
          if (found == objects.end()) return std::nullopt;
          const Object& o = found->second;
          return COVSubscriptions::Watched{&o.definition, o.value, o.outOfService, o.definition.covIncrement};
        });
  }

  // The present values of the notifications due at `now`, in order.
  std::vector<BACnetValue> notifiedValues(Date now = t0) {
    std::vector<BACnetValue> values;
    // Takes the first value of the first value list of each due notification, in the order they
    // came.
    for (const PendingNotification& p : pending(now))
      values.push_back(p.notification.values.at(0).values()[0]);
    return values;
  }

  // The model is changed first and only then are the subscriptions told, so their next look sees
  // the new value and flag.
  void set(ObjectID object, double value, bool outOfService = false) {
    objects.at(object).value = value;
    objects.at(object).outOfService = outOfService;
    subscriptions.objectChanged();
  }

  std::vector<std::uint32_t> processes() const {
    std::vector<std::uint32_t> result;
    for (const auto& s : subscriptions.list()) result.push_back(s.processID);
    return result;
  }

  std::map<ObjectID, Object> objects = fourObjects();
  COVSubscriptions subscriptions;
  int looks = 0;  // objects asked for
};

// Each test gets one Watching as its base; the table-driven tests build a fresh Watching per case
// so that one case's subscriptions cannot affect the next.
class COVSubscriptionsTest : public ::testing::Test, protected Watching {};

TEST_F(COVSubscriptionsTest, IdentityRenewalAndCancellation) {
  const Subscriber otherPort{{0xC0A80105, 47809}, std::nullopt};
  const Subscriber routed{{0xC0A80105, 47808}, bacnet::NetworkAddress{5, {0x0A}}};
  // Five subscriptions that differ only in process, object, subscriber port or routed network:
  // each is its own entry, so the whole subscriber is part of what identifies one.
  ASSERT_EQ(subscribe(1, av, false, 0), std::nullopt);
  ASSERT_EQ(subscribe(2, av, true, 0), std::nullopt);
  ASSERT_EQ(subscribe(1, av, false, 0, t0, otherPort), std::nullopt);
  ASSERT_EQ(subscribe(1, av, false, 0, t0, routed), std::nullopt);
  ASSERT_EQ(subscribe(1, ai, false, 0), std::nullopt);
  EXPECT_EQ(subscriptions.size(), 5u);
  // Every new subscription gets an initial notification at once.
  EXPECT_EQ(pending(t0).size(), 5u);

  ASSERT_EQ(subscribe(1, av, true, 30, at(5)), std::nullopt);  // renewal: replaced, moved to the end
  EXPECT_EQ(subscriptions.size(), 5u);
  // The process-1 entry on av from client moved from the front to the end; the other entries keep
  // their order.
  EXPECT_EQ(processes(), (std::vector<std::uint32_t>{2, 1, 1, 1, 1}));
  const auto& renewed = subscriptions.list().back();
  EXPECT_EQ(renewed.object, av);
  EXPECT_EQ(renewed.subscriber, client);
  EXPECT_TRUE(renewed.confirmed);
  // The expiry is the renewal time plus the 30-second lifetime.
  EXPECT_EQ(renewed.expires, at(35));
  const auto due = pending(at(5));  // the renewal is notified again
  ASSERT_EQ(due.size(), 1u);
  EXPECT_TRUE(due[0].confirmed);
  EXPECT_EQ(due[0].notification.timeRemaining, 30u);

  ASSERT_EQ(subscribe(2, av, std::nullopt, std::nullopt), std::nullopt);  // cancellation
  ASSERT_EQ(subscribe(9, av, std::nullopt, std::nullopt), std::nullopt);  // nothing to cancel: still fine
  // Only the process-2 entry went; the unknown process 9 removed nothing.
  EXPECT_EQ(subscriptions.size(), 4u);
  EXPECT_FALSE(subscriptions.list().front().confirmed);  // absent flag is unconfirmed
}

// With 64 entries a 65th is refused with the same failure, whether it is a new process or a new
// object, while replacing an existing entry still succeeds because the count does not grow.
TEST_F(COVSubscriptionsTest, AtMostSixtyFourSubscriptions) {
  for (std::uint32_t process = 1; process <= 64; ++process)
    ASSERT_EQ(subscribe(process, av, false, 0), std::nullopt);
  EXPECT_EQ(subscribe(65, av, false, 0), error(3, 43));
  EXPECT_EQ(subscribe(1, ai, false, 0), error(3, 43));
  EXPECT_EQ(subscriptions.size(), 64u);
  EXPECT_EQ(subscribe(10, av, true, 0), std::nullopt);  // a renewal fits
  EXPECT_EQ(subscriptions.list().back().processID, 10u);
  EXPECT_EQ(subscribe(11, av, std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(subscribe(65, av, false, 0), std::nullopt);  // room again after a cancellation
  EXPECT_EQ(subscriptions.size(), 64u);
}

// The remaining seconds are rounded to the nearest (0.5 s gone still gives 60, 0.6 s gives 59). A
// lifetime of 0 never expires and reports 0, and a subscription is removed, without a
// notification, once its expiry is reached.
TEST_F(COVSubscriptionsTest, TimeRemainingIsRoundedAndExpiredSubscriptionsGo) {
  struct Case {
    std::uint32_t lifetime;
    double evaluatedAfter;
    std::optional<std::uint32_t> timeRemaining;  // none: expired and removed
  };
  // For lifetime 10 evaluated after 9.9 s, 0.1 s remain, which rounds to 0, yet the subscription
  // stays; after 10 s it is gone.
  const Case cases[] = {
      {60, 0, 60},  {60, 0.4, 60}, {60, 0.5, 60}, {60, 0.6, 59}, {60, 59.4, 1}, {60, 59.6, 0},
      {60, 60, {}}, {0, 0, 0},     {0, 1e8, 0},   {10, 9.9, 0},  {10, 10, {}},  {4294967295u, 0, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lifetime) + " s after " + std::to_string(c.evaluatedAfter) + " s");
    // A fresh model per case, so earlier cases leave no subscriptions behind.
    Watching fresh;
    ASSERT_EQ(fresh.subscribe(1, av, false, c.lifetime), std::nullopt);
    const auto due = fresh.pending(at(c.evaluatedAfter));
    // Expiry is handled inside pending(), so the size right after the call already shows whether
    // the entry was removed.
    EXPECT_EQ(fresh.subscriptions.size(), c.timeRemaining ? 1u : 0u);
    ASSERT_EQ(due.size(), c.timeRemaining ? 1u : 0u);
    if (c.timeRemaining) {
      EXPECT_EQ(due[0].notification.timeRemaining, *c.timeRemaining);
    }
  }
}

// The expiry would lie past Date::max(); it must not wrap into the past, so the subscription stays
// and reports the 10 seconds left before the clock's end.
TEST_F(COVSubscriptionsTest, ALifetimeReachingBeyondTheClocksLastDateDoesNotWrap) {
  const Date nearTheEnd = Date::max() - std::chrono::seconds(10);
  ASSERT_EQ(subscribe(1, av, false, 4294967295u, nearTheEnd), std::nullopt);
  const auto due = pending(nearTheEnd);
  EXPECT_EQ(subscriptions.size(), 1u);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].notification.timeRemaining, 10u);
}

// For analog objects a change is due once it reaches the increment measured from the last notified
// value: 20.4 and 20.8 stay below 21, 20.5 is within 1 of 21, and 20 is not. Increment 0 notifies
// any change, a flip of out-of-service is due on its own, and binary and multi-state objects
// notify any change.
TEST_F(COVSubscriptionsTest, WhenAChangeIsDue) {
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
    Watching fresh;
    ASSERT_EQ(fresh.subscribe(1, c.object, false, 0), std::nullopt);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.value);
      // set() calls objectChanged() even when a step changes nothing, so a step that is not due
      // shows that the comparison turned it down, not that nobody looked.
      fresh.set(c.object, step.value, step.outOfService);
      EXPECT_EQ(fresh.pending(t0).size(), step.due ? 1u : 0u);
    }
  }
}

TEST_F(COVSubscriptionsTest, NotificationsComeInSubscriptionOrder) {
  ASSERT_EQ(subscribe(1, ai, false, 0), std::nullopt);
  ASSERT_EQ(subscribe(2, msv, false, 0), std::nullopt);
  ASSERT_EQ(subscribe(3, av, false, 0), std::nullopt);
  // Notifications follow subscription order (ai, msv, av), not object identifier order.
  EXPECT_EQ(notifiedValues(), (Values{real(20), unsignedValue(1), real(20)}));
  set(av, 25);
  set(msv, 2);
  // Only the two changed objects are due, still in subscription order (msv before av) rather than
  // in the order the changes were made.
  EXPECT_EQ(notifiedValues(), (Values{unsignedValue(2), real(25)}));
}

// The device relies on this to make a flush cost nothing when nothing happened: the objects
// are asked for only after a change was told, a subscription came, or one may have run out.
TEST_F(COVSubscriptionsTest, TheObjectsAreLookedAtOnlyWhenSomethingMayBeDue) {
  ASSERT_EQ(subscribe(1, av, false, 10), std::nullopt);
  EXPECT_EQ(notifiedValues(), Values{real(20)});
  looks = 0;
  objects.at(av).value = 25;  // changed, but not told
  EXPECT_EQ(notifiedValues(at(1)), Values{});
  // No change was told and no expiry can come before 10 s, so the lookup was never called.
  EXPECT_EQ(looks, 0);
  subscriptions.objectChanged();
  EXPECT_EQ(notifiedValues(at(2)), Values{real(25)});
  // One subscription, one lookup.
  EXPECT_EQ(looks, 1);
  EXPECT_EQ(notifiedValues(at(10)), Values{});  // the lifetime ran out: removed without a change
  EXPECT_EQ(subscriptions.size(), 0u);
}

// Subscriptions on a removed object stay in the table and produce nothing while the lookup answers
// nullopt. keepObjects drops those whose object fails the predicate, here processes 2 and 4 on av.
TEST_F(COVSubscriptionsTest, ObjectsThatLeftAreSkippedUntilTheirSubscriptionsAreDropped) {
  for (const ObjectID object : {ai, av, bo, av}) {
    // Process numbers 1 to 4, so every subscribe adds a new entry, including the second one on av.
    const auto process = static_cast<std::uint32_t>(subscriptions.size() + 1);
    ASSERT_EQ(subscribe(process, object, false, 0), std::nullopt);
  }
  objects.erase(av);
  EXPECT_EQ(notifiedValues(), (Values{real(20), enumerated(0)}));
  EXPECT_EQ(subscriptions.size(), 4u);

  subscriptions.keepObjects([this](ObjectID object) { return objects.contains(object); });
  EXPECT_EQ(processes(), (std::vector<std::uint32_t>{1, 3}));
  subscriptions.clear();
  EXPECT_EQ(subscriptions.size(), 0u);
}

}  // namespace
}  // namespace simulator::test
