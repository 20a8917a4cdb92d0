/*
 * Checks the byte images of frequency plan points and plan headers, and the order of points in a
 * plan. Raw bytes are read into a record, its fields compared and the record written out again, so
 * a field at a wrong offset shows on one side or the other.
 */
#include "device/FreqPlanRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

TEST(FreqPlanPoint, ByteImageRoundTrip)
{
    // Low byte first, 0x58 0x8A is 0x8A58: bit 15 marks a digital point, and the remaining 0x0A58
    // is 2 * 1024 + 600. The name takes bytes 4 to 14, Modulation byte 15 and Params the last two.
    const std::array<std::uint8_t, 18> bytes = {0x58, 0x8A, 0x84, 0x40, 'M', 'u', 'x', '1', 0,
                                                0,    0,    0,    0,    0,   0,   7,   0x00, 0x40};
    const TNotebookFreqPlan010Point p = TNotebookFreqPlan010Point::readFrom(bytes.data());
    EXPECT_EQ(p.Freq, 0x8A58);
    EXPECT_TRUE(p.IsDigital());
    EXPECT_EQ(p.FreqIndex(), 4802); // 600 MHz and 2 eighths
    EXPECT_EQ(p.NoiseShift, 0x84);
    EXPECT_EQ(p.Band, 0x40);
    EXPECT_EQ(p.nameText(), QStringLiteral("Mux1"));
    EXPECT_EQ(p.Tuning.Modulation, 7);
    EXPECT_EQ(p.Tuning.Params, 0x4000);
    std::array<std::uint8_t, 18> out{};
    p.writeTo(out.data());
    EXPECT_EQ(out, bytes);
}

TEST(FreqPlanPoint, PackingAndNames)
{
    EXPECT_EQ(TNotebookFreqPlan010Point::PackFreqIndex(4802, true), 0x8A58);
    EXPECT_EQ(TNotebookFreqPlan010Point::PackFreqIndex(3770, false), 2 * 1024 + 471);
    TNotebookFreqPlan010Point p;
    p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(3770, false);
    EXPECT_FALSE(p.IsDigital());
    EXPECT_EQ(p.FreqIndex(), 3770);
    p.setNameText(QStringLiteral("0123456789ABC")); // cut to 10 bytes and a zero
    EXPECT_EQ(p.nameText(), QStringLiteral("0123456789"));
    EXPECT_EQ(p.Name[10], 0);
}

TEST(FreqPlan, HeaderAndOrdering)
{
    TNotebookFreqPlan010 plan;
    plan.PointCount = 3;
    plan.setNameText(QStringLiteral("A plan name longer than 16"));
    plan.Spare = {1, 2, 3, 4, 5, 6};
    const QByteArray h = plan.headerBytes();
    ASSERT_EQ(h.size(), 24);
    EXPECT_EQ(h[0], 3);
    EXPECT_EQ(h.mid(1, 16), QByteArray("A plan name long"));
    EXPECT_EQ(h[17], 0);
    EXPECT_EQ(h[23], 6);
    TNotebookFreqPlan010 back;
    back.readHeader(reinterpret_cast<const std::uint8_t*>(h.constData()));
    EXPECT_EQ(back.nameText(), QStringLiteral("A plan name long"));
    EXPECT_EQ(back.Spare, plan.Spare);

    // Analog and digital points at the same frequency both stay.
    TNotebookFreqPlan010Point a, d, low;
    a.Freq = TNotebookFreqPlan010Point::PackFreqIndex(890, false);
    d.Freq = TNotebookFreqPlan010Point::PackFreqIndex(890, true);
    // The sort has to compare FreqIndex, not the raw Freq. The digital flag makes this Freq 0x8000
    // + 50, far above the 2 * 1024 + 111 of the analog point, yet it must come first.
    low.Freq = TNotebookFreqPlan010Point::PackFreqIndex(400, true);
    std::vector<TNotebookFreqPlan010Point> pts{d, a, low};
    std::sort(pts.begin(), pts.end(), ComparePlanPoints);
    EXPECT_EQ(pts[0].FreqIndex(), 400);
    EXPECT_EQ(pts[1].FreqIndex(), 890);
    EXPECT_EQ(pts[2].FreqIndex(), 890);
}

} // namespace
