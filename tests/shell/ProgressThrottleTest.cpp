/*
 * Drives a ProgressThrottle of interval 100 with a clock the tests set by hand, so what Due
 * answers follows from listed times and not from real waiting.
 */
#include "shell/ProgressThrottle.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ProgressThrottle, PaintsOnceTheJobHasRunAnIntervalAndThenOncePerInterval)
{
    struct Case {
        const char* name;
        std::vector<qint64> times; // the clock at each step
        std::vector<bool> due;
    } cases[] = {
        {"a short job paints nothing", {0, 0, 1, 2, 3, 99}, {false, false, false, false, false, false}},
        {"slow steps", {0, 100, 200, 300}, {false, true, true, true}},
        {"in between", {5, 60, 104, 105, 160, 206}, {false, false, false, true, false, true}},
        {"after a quiet spell", {1000, 1001, 5000, 5001}, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        std::size_t i = 0;
        // The clock reads i by reference, so i is declared outside the loop and is already 0 when
        // the throttle is built.
        ProgressThrottle t(100, [&] { return c.times[i]; });
        for (i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(t.Due(), c.due[i]) << c.name << " step " << i;
    }
}

TEST(ProgressThrottle, AResetStartsTheNextJobsClock)
{
    qint64 now = 0;
    ProgressThrottle t(100, [&] { return now; });
    EXPECT_FALSE(t.Due());
    now = 150;
    EXPECT_TRUE(t.Due());
    t.Reset();
    // A new job that begins right after the last paint waits its own interval.
    now = 160;
    EXPECT_FALSE(t.Due());
    // Counted from the Due call at 160 this is 99; counted from the Reset at 150 it would be 109
    // and due.
    now = 259;
    EXPECT_FALSE(t.Due());
    now = 260;
    EXPECT_TRUE(t.Due());
}
