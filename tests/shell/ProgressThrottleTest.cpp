#include "shell/ProgressThrottle.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ProgressThrottle, PaintsTheFirstStepAndThenOncePerInterval)
{
    struct Case {
        const char* name;
        std::vector<qint64> times; // the clock at each step
        std::vector<bool> due;
    } cases[] = {
        {"a tight loop", {0, 0, 1, 2, 3, 99}, {true, false, false, false, false, false}},
        {"slow steps", {0, 100, 200, 300}, {true, true, true, true}},
        {"in between", {5, 60, 104, 105, 160, 206}, {true, false, false, true, false, true}},
        {"after a quiet spell", {1000, 1001, 5000}, {true, false, true}},
    };
    for (const Case& c : cases) {
        std::size_t i = 0;
        ProgressThrottle t(100, [&] { return c.times[i]; });
        for (i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(t.Due(), c.due[i]) << c.name << " step " << i;
    }
}

TEST(ProgressThrottle, TheNextJobsFirstStepIsPaintedAfterAReset)
{
    qint64 now = 0;
    ProgressThrottle t(100, [&] { return now; });
    EXPECT_TRUE(t.Due());
    now = 10;
    EXPECT_FALSE(t.Due());
    t.Reset();
    EXPECT_TRUE(t.Due());
    EXPECT_FALSE(t.Due());
}
