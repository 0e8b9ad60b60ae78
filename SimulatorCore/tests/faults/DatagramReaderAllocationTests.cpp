// The wait for the socket and allocations that fail: with its memory free the wait needs no
// allocation, and one that could not be armed is armed again when reading is resumed.

#include <gtest/gtest.h>

#include <utility>

#include "SimulatorCore/tests/DatagramReaderTestSupport.hpp"
#include "tests/support/faults/FailingAllocator.hpp"

namespace simulator::test {
namespace {

using ReaderAllocationTest = DatagramReaderTest;

TEST_F(ReaderAllocationTest, AWaitThatCouldNotBeArmedIsArmedAgainWhenReadingResumes) {
  static_assert(noexcept(std::declval<DatagramReader&>().resume()));
  reader.emplace(context, memory, *this);
  reader->open(*link);
  faults::failOnceOnThisThread(0);
  reader->resume();
  EXPECT_FALSE(faults::endFailingOnThisThread()) << "arming the wait allocated";

  // The stopped run's wait, cancelled, holds the handler memory until the queue runs it, so
  // the next run's wait needs memory of its own, and gets none.
  reader->close();
  link = openLink();
  reader->open(*link);
  faults::failOnceOnThisThread(0);
  reader->resume();
  ASSERT_TRUE(faults::endFailingOnThisThread());

  send('a', 1, 1);
  context.poll();
  EXPECT_TRUE(happened.empty());

  reader->resume();  // as the engine's next tick does
  ASSERT_TRUE(runUntil(3));
  EXPECT_EQ(happened, (std::vector<std::string>{"a1", "task ended", "goes on"}));
}

}  // namespace
}  // namespace simulator::test
