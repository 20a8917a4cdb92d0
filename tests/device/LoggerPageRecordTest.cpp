/*
 * Checks the records of the logger memory: channel pages with their check template and digital
 * values, spectrum pages, and the two-byte float used for error rates. Most tests decode fixed
 * bytes, compare the fields and encode them again, so bits without a meaning must survive the trip
 * too. The sample channel header serves both the page tests and the template tests, since the
 * template is a ten-byte part of it.
 */
#include "device/DeviceFloat.h"
#include "device/LoggerPageRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// The pointer refers to the array's own storage, so the array must stay alive and unchanged while
// it is used.
const std::uint8_t* bytesOf(const QByteArray& a) { return reinterpret_cast<const std::uint8_t*>(a.constData()); }

// A channel page header as the instrument sends it: every field set, the
// signed bytes above 127, a 17-character name without terminator.
QByteArray sampleChanHeader()
{
    QByteArray h;
    h += char(12);                          // 0 PointCount
    h += char(0xFF);                        // 1 PlanIndex (-1)
    h += char(2);                           // 2 CheckState: failed
    h += char(59);                          // 3 minute
    h += char(23);                          // 4 hour
    h += char(31);                          // 5 day
    h += char(12);                          // 6 month
    h += char(24);                          // 7 year - 2000
    h += char(0xC4);                        // 8 VMin -60
    h += char(80);                          // 9 VMax
    h += char(10);                          // 10 VAMin
    h += char(20);                          // 11 VAMax
    h += char(0x81);                        // 12 CNMin -127
    // The first field named is in the low half of the byte: 0x2F holds 15 for DeltaL300 and 2 for
    // DeltaL100. These are stored values, and Limit() adds the offset of the field.
    h += char(0x55);                        // 13 DeltaL1000 5, DeltaL600 5
    h += char(0x2F);                        // 14 DeltaL300 15, DeltaL100 2
    h += char(0xF0);                        // 15 DeltaNext 0, LdigMax 15
    h += char(0xA3);                        // 16 LNMin 3, spare nibble 0xA
    h += char(0x7E);                        // 17 spare byte
    h += QByteArray("SEVENTEEN-CHARS!!");   // 18..34, no terminator
    return h;
}

TEST(LoggerChanPage, HeaderByteImageRoundTrip)
{
    const QByteArray wire = sampleChanHeader();
    ASSERT_EQ(wire.size(), 35);
    TNotebookChan09 page;
    page.readHeader(bytesOf(wire));
    EXPECT_EQ(page.PointCount, 12);
    EXPECT_EQ(page.PlanIndex, 0xFF);
    EXPECT_EQ(page.PlanKey(), 0) << "plan index -1 is plan number 0";
    EXPECT_EQ(page.CheckState, TNotebookChan09::CheckFailed);
    EXPECT_EQ(page.Minute, 59);
    EXPECT_EQ(page.Year, 24);
    EXPECT_EQ(page.Template.VMin, -60);
    EXPECT_EQ(page.Template.CNMin, -127);
    EXPECT_EQ(page.Template.DeltaL1000, 5);
    EXPECT_EQ(page.Template.DeltaL100, 2);
    EXPECT_EQ(page.Template.LdigMax, 15);
    EXPECT_EQ(page.Template.LNMin, 3);
    EXPECT_EQ(page.nameText(), QStringLiteral("SEVENTEEN-CHARS!!")) << "a 17-character name is read whole";
    // The unused bits travel back unchanged.
    EXPECT_EQ(page.headerBytes(), wire);

    // A page image is the header and three bytes per point.
    page.Points = {{70, 45, -3}, {-1, 0, 127}};
    // Negative values are stored in two's complement, so -3 becomes fd and -1 becomes ff. The
    // header still says 12 points although two are present: wireImage() writes PointCount as it
    // stands and does not take it from Points.
    const QByteArray image = page.wireImage();
    ASSERT_EQ(image.size(), 35 + 6);
    EXPECT_EQ(image.left(35), wire);
    EXPECT_EQ(image.mid(35), QByteArray::fromHex("462dfdff007f"));
}

TEST(LoggerChanPage, DefaultsNamesAndShortHeaders)
{
    const TNotebookChan09 fresh;
    EXPECT_EQ(fresh.headerBytes(), QByteArray(35, '\0'));
    EXPECT_TRUE(fresh.Points.empty());
    EXPECT_TRUE(fresh.AddPoints.empty());

    TNotebookChan09 page;
    page.setNameText(QStringLiteral("A name of more than seventeen"));
    // The text is cut to 17 characters, which fill the field and leave no room for a zero. Plan
    // names differ: they are cut to 16 and always end with a zero.
    EXPECT_EQ(page.nameText(), QStringLiteral("A name of more th"));
    page.setNameText(QStringLiteral("Кабель"));
    EXPECT_EQ(page.nameText(), QStringLiteral("Кабель"));
    // The zero at index 6 shows one byte per Cyrillic letter; UTF-8 would need twelve bytes for
    // the six. It also ends the text before any rest of the longer name set earlier.
    EXPECT_EQ(page.Name[6], 0);

    // A header answer that carries only its first bytes leaves the rest.
    page.CheckState = 1;
    const QByteArray part = sampleChanHeader().left(2);
    // With a length of 2 just PointCount and PlanIndex are taken. CheckState keeps its 1, although
    // byte 2 of the full sample holds 2.
    page.readHeader(bytesOf(part), 2);
    EXPECT_EQ(page.PointCount, 12);
    EXPECT_EQ(page.CheckState, 1);
    EXPECT_EQ(page.nameText(), QStringLiteral("Кабель"));
}

TEST(LoggerChanPage, PlanKeysWrapAsEightBitNumbers)
{
    struct Case {
        std::uint8_t planIndex;
        std::uint8_t key;
    };
    // The key is the index plus one, modulo 256. The pairs around 127 would expose a signed
    // calculation, and 255 must wrap to 0, not become 256.
    for (const Case c : {Case{0, 1}, Case{31, 32}, Case{127, 128}, Case{128, 129}, Case{254, 255}, Case{255, 0}}) {
        TNotebookChan09 page;
        page.PlanIndex = c.planIndex;
        EXPECT_EQ(page.PlanKey(), c.key) << int(c.planIndex);
    }
}

TEST(LoggerChanPage, DigitalValuesFollowThePoints)
{
    TNotebookChan09 page;
    page.Points.resize(3);
    page.AddPoints = {{40, 0x7F, 0}};
    // FitAddPoints() brings AddPoints to the length of Points: existing entries stay in place, new
    // ones become NoMeasurement and surplus ones are dropped from the end. It has to be called
    // after each change in the number of points.
    page.FitAddPoints();
    ASSERT_EQ(page.AddPoints.size(), 3u);
    EXPECT_EQ(page.AddPoints[0], (TNotebookChanAddPoint{40, 0x7F, 0}));
    EXPECT_EQ(page.AddPoints[1], TNotebookChanAddPoint::NoMeasurement);
    EXPECT_EQ(page.AddPoints[2], TNotebookChanAddPoint::NoMeasurement);
    page.Points.resize(1);
    page.FitAddPoints();
    EXPECT_EQ(page.AddPoints.size(), 1u);
}

TEST(LoggerCheckTemplate, ZeroTemplateDecodesToTheOffsets)
{
    const std::array<std::uint8_t, 10> zero{};
    const TCheckTemplate t = TCheckTemplate::readFrom(zero.data());
    // A stored zero decodes to the offset of its limit. The first five limits are whole signed
    // bytes without an offset; the others are 4-bit values, so an offset of 10 allows limits from
    // 10 to 25.
    const std::array<int, 12> expected = {0, 0, 0, 0, 0, 10, 7, 5, 5, 2, 70, 26};
    for (int c = 0; c < CheckCriterionCount; ++c)
        EXPECT_EQ(t.Limit(c), expected[std::size_t(c)]) << c;
}

TEST(LoggerCheckTemplate, NibbleCodec)
{
    struct Case {
        std::uint8_t byte;
        bool high;
        std::uint8_t nibble;
        std::uint8_t replaced; // the byte with that half set to 0x9
    };
    for (const Case c : {Case{0x55, false, 5, 0x59}, Case{0x55, true, 5, 0x95}, Case{0x2F, false, 15, 0x29},
                         Case{0x2F, true, 2, 0x9F}, Case{0x00, true, 0, 0x90}}) {
        EXPECT_EQ(NibbleOf(c.byte, c.high), c.nibble);
        EXPECT_EQ(WithNibble(c.byte, c.high, 9), c.replaced);
    }
    // Without the cut, the fifth bit of 0x1F would spill into the other half and change the
    // neighbouring field.
    EXPECT_EQ(WithNibble(0x00, false, 0x1F), 0x0F) << "a value is cut to four bits";

    // A template byte 0x55 that holds DeltaL1000 and DeltaL600.
    std::array<std::uint8_t, 10> bytes{};
    bytes[5] = 0x55;
    const TCheckTemplate t = TCheckTemplate::readFrom(bytes.data());
    // Both halves hold 5, and the offsets make the difference: 5 + 10 = 15 and 5 + 7 = 12.
    EXPECT_EQ(t.Limit(ccDeltaL1000), 15);
    EXPECT_EQ(t.Limit(ccDeltaL600), 12);
}

TEST(LoggerCheckTemplate, SetLimitStoresValueMinusOffsetAndRefusesOutOfRange)
{
    const QByteArray wire = sampleChanHeader();
    // The template starts at byte 8 of the page header, after the count, plan index, check state
    // and date fields.
    TCheckTemplate t = TCheckTemplate::readFrom(bytesOf(wire) + 8);
    struct Case {
        int criterion;
        int value;
        bool accepted;
    };
    // The cases run on the same template, so accepted values add up and the bytes checked at the
    // end depend on all of them. A 4-bit limit takes its offset up to offset + 15: for DeltaL1000
    // 25 is the last value accepted and 26 is refused. Criterion numbers outside 0 to 11 are
    // refused as well.
    for (const Case c : {Case{ccVMin, -128, true}, Case{ccVMax, 127, true}, Case{ccVMax, 128, false},
                         Case{ccDeltaL1000, 10, true}, Case{ccDeltaL1000, 25, true}, Case{ccDeltaL1000, 26, false},
                         Case{ccDeltaL600, 6, false}, Case{ccLdigMax, 85, true}, Case{ccLdigMax, 69, false},
                         Case{ccLNMin, 41, true}, Case{ccLNMin, 42, false}, Case{12, 0, false}, Case{-1, 0, false}}) {
        const TCheckTemplate before = t;
        EXPECT_EQ(t.SetLimit(c.criterion, c.value), c.accepted) << c.criterion << " " << c.value;
        if (c.accepted)
            EXPECT_EQ(t.Limit(c.criterion), c.value);
        else
            EXPECT_EQ(t, before);
    }
    // Each 4-bit field changed only its half; the spare bits are as read.
    std::array<std::uint8_t, 10> out{};
    t.writeTo(out.data());
    EXPECT_EQ(out[0], 0x80);
    EXPECT_EQ(out[1], 0x7F);
    EXPECT_EQ(out[5], 0x5F) << "DeltaL1000 25 is 15 in the low half, DeltaL600 kept";
    EXPECT_EQ(out[7], 0xF0) << "LdigMax 85 is 15 in the high half";
    EXPECT_EQ(out[8], 0xAF) << "LNMin 41 is 15, the spare half kept";
    EXPECT_EQ(out[9], 0x7E);
}

TEST(LoggerDigitalPoint, LockAndBer)
{
    EXPECT_FALSE(TNotebookChanAddPoint::NoMeasurement.HasLock());
    // A first byte of zero means no lock, even though the error rate bytes beside it hold a valid
    // number.
    EXPECT_FALSE((TNotebookChanAddPoint{0, 0x7F, 0}).HasLock());
    const TNotebookChanAddPoint p{40, 0x7F, 0x00};
    EXPECT_TRUE(p.HasLock());
    EXPECT_EQ(p.Ber(), 1.0f);
    const TNotebookChanAddPoint missing{33, 255, 255};
    EXPECT_FALSE(missing.HasBer());
    // NaN is unequal even to itself, so a missing error rate cannot be found by comparison.
    // Callers should ask HasBer() first.
    EXPECT_TRUE(std::isnan(missing.Ber()));

    std::array<std::uint8_t, 3> out{};
    p.writeTo(out.data());
    EXPECT_EQ(out, (std::array<std::uint8_t, 3>{40, 0x7F, 0}));
    EXPECT_EQ(TNotebookChanAddPoint::readFrom(out.data()), p);
}

TEST(DeviceFloat, TwoByteSinglePrecision)
{
    struct Case {
        std::uint8_t exponent, fraction;
        float value;
    };
    // The value is (1 + fraction / 256) * 2^(exponent - 127), with 0, 0 standing for zero. For
    // 0x7F, 0x80 that is 1.5 * 1. Every value here fits into eight fraction bits, which is why the
    // way back gives exactly the same bytes.
    for (const Case c : {Case{0x7F, 0x00, 1.0f}, Case{0x7F, 0x80, 1.5f}, Case{0x80, 0x00, 2.0f},
                         Case{0x7C, 0x00, 0.125f}, Case{0x00, 0x00, 0.0f}, Case{0x6F, 0x92, 0x1.92p-16f}}) {
        EXPECT_EQ(DecodeDeviceFloat(c.exponent, c.fraction), c.value);
        const TDeviceFloatBytes b = EncodeDeviceFloat(c.value);
        EXPECT_EQ(b.Exponent, c.exponent);
        EXPECT_EQ(b.Fraction, c.fraction);
    }
    EXPECT_TRUE(std::isinf(DecodeDeviceFloat(255, 0)));
    const TDeviceFloatBytes negative = EncodeDeviceFloat(-1.5f);
    EXPECT_EQ(negative.Exponent, 0x7F) << "the sign is dropped";
    EXPECT_EQ(negative.Fraction, 0x80);
}

TEST(LoggerSpectrumPage, HeaderByteImageRoundTrip)
{
    // Numbers of two bytes come low byte first: 2d00 is 45 and 8403 is 0x0384 = 900. The spaces
    // only group the digits, as fromHex() skips them. Ten bytes precede the 17-character name.
    QByteArray wire = QByteArray::fromHex("2d00 8403 1e0c 0102 18 02");
    wire += QByteArray("Spectrum page 17!");
    ASSERT_EQ(wire.size(), 27);
    TNotebookSpectrum09 page;
    page.readHeader(bytesOf(wire));
    EXPECT_EQ(page.FMin, 45);
    EXPECT_EQ(page.FMax, 900);
    EXPECT_EQ(page.Minute, 30);
    EXPECT_EQ(page.Hour, 12);
    EXPECT_EQ(page.Day, 1);
    EXPECT_EQ(page.Month, 2);
    EXPECT_EQ(page.Year, 24);
    EXPECT_EQ(page.Atten, 2);
    EXPECT_EQ(page.nameText(), QStringLiteral("Spectrum page 17!"));
    EXPECT_FALSE(page.IsFree());
    EXPECT_EQ(page.headerBytes(), wire);

    page.Levels = {0, 312};
    // Levels count tenths of a dB, so a step of 20 dB adds 200: with Atten 2 the level 312 is
    // shown as 312 + 2 * 200 = 712. The stored level does not include the attenuator.
    EXPECT_EQ(page.DisplayLevel(1), 712) << "20 dB per attenuator step";

    TNotebookSpectrum09 free;
    EXPECT_EQ(free.headerBytes(), QByteArray(27, '\0'));
    // A page whose lower and upper frequency are equal counts as free, even when they are not
    // zero.
    free.FMin = free.FMax = 100;
    EXPECT_TRUE(free.IsFree());
}

} // namespace
