/*
 * Tests PasswordChecker through its public calls only. Each submit hands over a hash, a candidate
 * and a callback, and the verdict comes back later on another thread, so every test waits on a
 * promise or future that its callback fulfils. The tests cover which outcome each candidate gets,
 * which thread delivers it, refusal once the capacity is full or after shut-down, and a callback
 * that throws being called again until it succeeds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <new>
#include <thread>

#include "SimulatorCore/PasswordChecker.hpp"

namespace simulator::test {
namespace {

using namespace std::chrono_literals;
using Outcome = PasswordChecker::Outcome;

TEST(PasswordChecker, GivesEachVerdictOnItsOwnThread) {
  // A capacity of 4 leaves room for both checks; the test then expects both verdicts on one
  // thread, and never on the test's own.
  PasswordChecker checker(4);
  const PasswordHash hash = PasswordHash::make("right", 1000);
  std::promise<std::pair<Outcome, std::thread::id>> right, wrong;
  ASSERT_TRUE(checker.submit(hash, "right", [&](Outcome outcome) {
    right.set_value({outcome, std::this_thread::get_id()});
  }));
  ASSERT_TRUE(checker.submit(hash, "wrong", [&](Outcome outcome) {
    wrong.set_value({outcome, std::this_thread::get_id()});
  }));
  // get() blocks until each callback has run, so the values compared below are final.
  const auto [rightOutcome, rightThread] = right.get_future().get();
  const auto [wrongOutcome, wrongThread] = wrong.get_future().get();
  EXPECT_EQ(rightOutcome, Outcome::matches);
  EXPECT_EQ(wrongOutcome, Outcome::differs);
  EXPECT_NE(rightThread, std::this_thread::get_id());
  EXPECT_EQ(rightThread, wrongThread);
}

TEST(PasswordChecker, RefusesChecksBeyondItsCapacityAndAfterShutDown) {
  // With a capacity of 2, the held check and one waiting check fill it, so the third submit must
  // return false.
  PasswordChecker checker(2);
  std::promise<void> held, release;
  std::shared_future<void> released = release.get_future().share();
  const PasswordHash hash = PasswordHash::make("right", 1);
  // The first verdict holds the thread, so the second check waits.
  ASSERT_TRUE(checker.submit(hash, "a", [&](Outcome) {
    held.set_value();
    released.wait();
  }));
  // Waiting until the first callback runs makes sure the worker is busy before the next submits,
  // so the refusal does not depend on timing.
  held.get_future().wait();
  std::promise<Outcome> second;
  EXPECT_TRUE(checker.submit(hash, "right", [&](Outcome outcome) { second.set_value(outcome); }));
  EXPECT_FALSE(checker.submit(hash, "b", [](Outcome) { ADD_FAILURE() << "a refused check ran"; }));
  release.set_value();
  EXPECT_EQ(second.get_future().get(), Outcome::matches);
  // Room again once the others are done.
  std::promise<Outcome> third;
  // The capacity frees up once both earlier callbacks have returned.
  EXPECT_TRUE(checker.submit(hash, "c", [&](Outcome outcome) { third.set_value(outcome); }));
  EXPECT_EQ(third.get_future().get(), Outcome::differs);
  checker.shutDown();
  EXPECT_FALSE(
      checker.submit(hash, "right", [](Outcome) { ADD_FAILURE() << "a check ran after shut-down"; }));
}

// A verdict that cannot be handed over at once is handed over again, so the asker hears of
// every check.
TEST(PasswordChecker, TriesAVerdictThatThrowsAgain) {
  PasswordChecker checker(1);
  std::promise<Outcome> delivered;
  int attempts = 0;
  ASSERT_TRUE(checker.submit(PasswordHash::make("right", 1), "right", [&](Outcome outcome) {
    // Throws on the first two deliveries; the verdict must still arrive on the third.
    if (++attempts < 3) throw std::bad_alloc();
    delivered.set_value(outcome);
  }));
  EXPECT_EQ(delivered.get_future().get(), Outcome::matches);
}

}  // namespace
}  // namespace simulator::test
