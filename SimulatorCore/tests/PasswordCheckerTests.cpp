#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "SimulatorCore/PasswordChecker.hpp"

namespace simulator::test {
namespace {

using namespace std::chrono_literals;

TEST(PasswordChecker, GivesEachVerdictOnItsOwnThread) {
  PasswordChecker checker(4);
  const PasswordHash hash = PasswordHash::make("right", 1000);
  std::promise<std::pair<bool, std::thread::id>> right, wrong;
  ASSERT_TRUE(checker.submit(hash, "right", [&](bool matches) {
    right.set_value({matches, std::this_thread::get_id()});
  }));
  ASSERT_TRUE(checker.submit(hash, "wrong", [&](bool matches) {
    wrong.set_value({matches, std::this_thread::get_id()});
  }));
  const auto [rightMatches, rightThread] = right.get_future().get();
  const auto [wrongMatches, wrongThread] = wrong.get_future().get();
  EXPECT_TRUE(rightMatches);
  EXPECT_FALSE(wrongMatches);
  EXPECT_NE(rightThread, std::this_thread::get_id());
  EXPECT_EQ(rightThread, wrongThread);
}

TEST(PasswordChecker, RefusesChecksBeyondItsCapacityAndAfterShutDown) {
  PasswordChecker checker(2);
  std::promise<void> held, release;
  std::shared_future<void> released = release.get_future().share();
  const PasswordHash hash = PasswordHash::make("right", 1);
  // The first verdict holds the thread, so the second check waits.
  ASSERT_TRUE(checker.submit(hash, "a", [&](bool) {
    held.set_value();
    released.wait();
  }));
  held.get_future().wait();
  std::promise<bool> second;
  EXPECT_TRUE(checker.submit(hash, "right", [&](bool matches) { second.set_value(matches); }));
  EXPECT_FALSE(checker.submit(hash, "b", [](bool) { ADD_FAILURE() << "a refused check ran"; }));
  release.set_value();
  EXPECT_TRUE(second.get_future().get());
  // Room again once the others are done.
  std::promise<bool> third;
  EXPECT_TRUE(checker.submit(hash, "c", [&](bool matches) { third.set_value(matches); }));
  EXPECT_FALSE(third.get_future().get());
  checker.shutDown();
  EXPECT_FALSE(checker.submit(hash, "right", [](bool) { ADD_FAILURE() << "a check ran after shut-down"; }));
}

}  // namespace
}  // namespace simulator::test
