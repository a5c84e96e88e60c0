/*
 * Checks that DeadlineTimer keeps only the deadline armed last. Arming with nullopt and then a
 * later time replaces the earlier deadline, and a deadline already past fires once.
 */
#include "driver/DeadlineTimer.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

TEST(DriverDeadlineTimer, FiresOnceAtTheLastDeadlineArmed) {
    DeadlineTimer timer;
    std::vector<DriverTime> fired;
    QObject::connect(&timer, &DeadlineTimer::expired,
                     [&] { fired.push_back(DeadlineTimer::now()); });
    const DriverTime start = DeadlineTimer::now();
    timer.arm(start + 10);
    // nullopt disarms the timer before the later deadline is armed.
    timer.arm(std::nullopt);
    timer.arm(start + 60);
    ASSERT_TRUE(waitUntil([&] { return !fired.empty(); }, 5000));
    EXPECT_GE(fired.front(), start + 60) << "the first deadline was taken back";

    // A deadline already past fires at once.
    fired.clear();
    // By now start lies in the past, so the timer expires almost at once.
    timer.arm(start);
    ASSERT_TRUE(waitUntil([&] { return !fired.empty(); }, 5000));
    EXPECT_EQ(fired.size(), 1u);
}

}  // namespace
