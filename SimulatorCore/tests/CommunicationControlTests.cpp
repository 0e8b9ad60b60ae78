/*
 * Tests the time limit of DeviceCommunicationControl. A limit in minutes ends at the first
 * evaluation at or after its end, a limit reaching past the clock's last date does not wrap, zero
 * minutes end at once, and requests without minutes or with enable have no limit.
 */
#include <gtest/gtest.h>

#include "SimulatorCore/CommunicationControl.hpp"
#include "SimulatorCore/tests/DeviceTestSupport.hpp"

namespace simulator::test {
namespace {

using Mode = CommunicationControl::Mode;

TEST(CommunicationControlTest, TimedDisableEndsAtTheFirstEvaluationAtOrAfterItsEnd) {
  CommunicationControl control;
  control.apply(Mode::disable, 5, t0);
  // Five minutes are 300 seconds; current() at exactly that time switches back to enable and
  // clears restored().
  EXPECT_EQ(control.restored(), at(300));
  EXPECT_EQ(control.current(at(299.999)), Mode::disable);
  EXPECT_EQ(control.current(at(300)), Mode::enable);
  EXPECT_EQ(control.restored(), std::nullopt);

  control.apply(Mode::disableInitiation, 1, t0);
  // mode() reports the stored mode without looking at the time; only current() evaluates and ends
  // the limit.
  EXPECT_EQ(control.mode(), Mode::disableInitiation);  // nothing evaluated yet
  EXPECT_EQ(control.current(at(1000)), Mode::enable);
}

TEST(CommunicationControlTest, ATimeLimitBeyondTheClocksLastDateDoesNotWrap) {
  CommunicationControl control;
  const Date nearTheEnd = Date::max() - std::chrono::seconds(10);
  control.apply(Mode::disable, 5, nearTheEnd);
  EXPECT_EQ(control.current(nearTheEnd), Mode::disable);
}

TEST(CommunicationControlTest, ZeroMinutesHaveEndedByTheNextEvaluation) {
  CommunicationControl control;
  control.apply(Mode::disable, 0, t0);
  EXPECT_EQ(control.current(t0), Mode::enable);
}

TEST(CommunicationControlTest, WithoutMinutesOrWithEnableThereIsNoTimeLimit) {
  CommunicationControl control;
  control.apply(Mode::disable, std::nullopt, t0);
  EXPECT_EQ(control.current(at(1e9)), Mode::disable);

  control.apply(Mode::disable, 5, t0);
  control.apply(Mode::enable, 5, at(10));
  EXPECT_EQ(control.restored(), std::nullopt);  // an enable cancels a running limit
  EXPECT_EQ(control.current(at(10)), Mode::enable);

  control.apply(Mode::disable, std::nullopt, t0);
  // enable() ends an unlimited disable at once.
  control.enable();
  EXPECT_EQ(control.current(t0), Mode::enable);
}

}  // namespace
}  // namespace simulator::test
