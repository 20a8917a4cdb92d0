/*
 * Tests that the wait cursor stays shown as long as a BusyCursor guard runs or the hourglass is
 * assigned through SetScreenCursor. Each check compares the state the program reports with the
 * override cursor Qt really holds. The override cursor is shared by the whole process, so the
 * fixture requires none at the start and checks that none remains at the end.
 */
#include "platform/ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// The hourglass as the application shows it: exactly one override cursor of
// ours, the wait cursor, or none.
bool hourglassShown()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

void expectHourglass(bool on)
{
    EXPECT_EQ(ScreenCursor(), on ? TScreenCursor::Hourglass : TScreenCursor::Default);
    EXPECT_EQ(hourglassShown(), on);
}

class ScreenCursorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr); }
    void TearDown() override
    {
        // An hourglass left assigned by a test that stopped halfway would otherwise carry over
        // into the next one.
        SetScreenCursor(TScreenCursor::Default);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
};

TEST_F(ScreenCursorTest, NestedGuardsKeepTheHourglassUntilTheLastEnds)
{
    {
        const BusyCursor outer;
        expectHourglass(true);
        {
            const BusyCursor inner;
            expectHourglass(true);
        }
        expectHourglass(true);
    }
    expectHourglass(false);
    // One override cursor at the most, however deep the guards go.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ScreenCursorTest, GuardsMayEndInAnyOrder)
{
    // Guards in nested scopes can end only in reverse order; std::optional lets the first one end
    // while the second still runs.
    std::optional<BusyCursor> first(std::in_place);
    std::optional<BusyCursor> second(std::in_place);
    first.reset();
    expectHourglass(true);
    second.reset();
    expectHourglass(false);
}

TEST_F(ScreenCursorTest, AnExceptionEndsTheGuard)
{
    const BusyCursor outer;
    EXPECT_THROW(
        {
            const BusyCursor inner;
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    // Unwinding has destroyed the inner guard, and the outer one alone now keeps the hourglass.
    expectHourglass(true);
    try {
        const BusyCursor again;
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    expectHourglass(true);
}

TEST_F(ScreenCursorTest, AnExceptionThroughTheOnlyGuardLeavesTheDefaultCursor)
{
    EXPECT_THROW(
        {
            const BusyCursor busy;
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    expectHourglass(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ScreenCursorTest, EndingEarlyCountsOnce)
{
    const BusyCursor outer;
    {
        BusyCursor inner;
        inner.end();
        // With outer and inner there are two guards, and the first end leaves one. If this call or
        // the destructor counted again, none would be left and the hourglass would go while outer
        // still runs.
        inner.end();
        expectHourglass(true);
    }
    expectHourglass(true);
}

TEST_F(ScreenCursorTest, AnEarlyEndOfTheOnlyGuardShowsTheDefaultAtOnce)
{
    BusyCursor busy;
    busy.end();
    expectHourglass(false);
}

TEST_F(ScreenCursorTest, TheAssignedHourglassAndTheGuardsEachKeepItShown)
{
    // Assigned twice, cleared once.
    SetScreenCursor(TScreenCursor::Hourglass);
    // An assignment sets a state and is not counted, so the single Default below clears both.
    SetScreenCursor(TScreenCursor::Hourglass);
    expectHourglass(true);
    {
        const BusyCursor busy;
        expectHourglass(true);
    }
    // The guard's end leaves what a window assigned.
    expectHourglass(true);
    SetScreenCursor(TScreenCursor::Default);
    expectHourglass(false);

    // The default cursor assigned meanwhile does not end a running guard.
    {
        const BusyCursor busy;
        SetScreenCursor(TScreenCursor::Default);
        expectHourglass(true);
    }
    expectHourglass(false);
}

} // namespace
