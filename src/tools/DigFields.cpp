/*
 * Converts between the raw values of the digital measurement windows and what they show or accept.
 * PackCofdm and UnpackCofdm share kFields for the bit layout, and an item's index in CofdmItems is
 * the value stored in its field. FormatBer and BerGauge both start from BerParts, so text and
 * gauge agree on the same rounded ratio. The remaining functions format tuning errors and elapsed
 * time and check symbol-rate input; none of them keeps state between calls apart from the constant
 * item lists.
 */
#include "tools/DigFields.h"

#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdlib>

namespace DigFields {

namespace {

// Indexed by CofdmList, so the rows must keep the enum's order. Each shift is the sum of the
// widths before it, which keeps the fields from overlapping.
constexpr CofdmField kFields[CofdmListCount] = {
    {0, 2},   // carriers
    {2, 2},   // guard interval
    {4, 2},   // hierarchy
    {6, 1},   // spectrum
    {7, 3},   // code rate LP
    {10, 3},  // code rate HP
    {13, 2},  // channel width
};

// These are indexes into the lists of CofdmItems, so moving an item there needs the matching
// change here.
constexpr int kDefaults[CofdmListCount] = {
    1, // "8k"
    1, // "1/16"
    0, // "-"
    0, // "norm"
    0, // "1/2"
    1, // "2/3"
    2, // "8"
};

} // namespace

CofdmField FieldOf(CofdmList list)
{
    return kFields[list];
}

const QStringList& CofdmItems(CofdmList list)
{
    // The order of the items is the encoding: "4k" comes last because its field value is 2. The
    // lists are built on the first call and live until the program ends, so the returned
    // references stay valid.
    static const QStringList carriers = {QStringLiteral("2k"), QStringLiteral("8k"), QStringLiteral("4k")};
    static const QStringList guard = {QStringLiteral("1/32"), QStringLiteral("1/16"), QStringLiteral("1/8"),
                                      QStringLiteral("1/4")};
    static const QStringList hierarchy = {QStringLiteral("-"), QStringLiteral("Alpha=1"), QStringLiteral("Alpha=2"),
                                          QStringLiteral("Alpha=4")};
    static const QStringList spectrum = {QStringLiteral("norm"), QStringLiteral("inv")};
    static const QStringList rates = {QStringLiteral("1/2"), QStringLiteral("2/3"), QStringLiteral("3/4"),
                                      QStringLiteral("5/6"), QStringLiteral("7/8")};
    static const QStringList width = {QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
    switch (list) {
    case clCarriers: return carriers;
    case clGuard: return guard;
    case clHierarchy: return hierarchy;
    case clSpectrum: return spectrum;
    case clCodeRateLP:
    case clCodeRateHP: return rates;
    case clWidth:
    default: return width;
    }
}

int CofdmDefault(CofdmList list)
{
    return kDefaults[list];
}

CofdmParams CofdmDefaults()
{
    CofdmParams p{};
    for (int i = 0; i < CofdmListCount; ++i)
        p[std::size_t(i)] = kDefaults[i];
    return p;
}

bool CofdmValueListed(CofdmList list, int value)
{
    // A field can hold more values than its list has items: a code rate has three bits (0..7) but
    // five items, so 5 to 7 are not listed.
    return value >= 0 && value < CofdmItems(list).size();
}

uint16_t PackCofdm(const CofdmParams& params)
{
    unsigned word = 0;
    for (int i = 0; i < CofdmListCount; ++i) {
        const auto list = CofdmList(i);
        int v = params[std::size_t(i)];
        // An index such as -1 would otherwise be masked into a different, possibly valid, field
        // value. It also means that unpacking and packing a word again can change it: carriers 3
        // comes back as 1.
        if (!CofdmValueListed(list, v))
            v = kDefaults[i];
        const CofdmField f = kFields[i];
        // The defaults give 1 + (1 << 2) + (1 << 10) + (2 << 13) = 17413, or 0x4405.
        word |= (unsigned(v) & ((1u << f.bits) - 1)) << f.shift;
    }
    return uint16_t(word & 0x7FFF);
}

CofdmParams UnpackCofdm(uint16_t word)
{
    CofdmParams p{};
    for (int i = 0; i < CofdmListCount; ++i) {
        const CofdmField f = kFields[i];
        p[std::size_t(i)] = int((unsigned(word) >> f.shift) & ((1u << f.bits) - 1));
    }
    return p;
}

const QStringList& CofdmModulationItems()
{
    static const QStringList items = {QStringLiteral("Auto"), QStringLiteral("COFDM-QPSK"),
                                      QStringLiteral("COFDM-QAM16"), QStringLiteral("COFDM-QAM64")};
    return items;
}

const QStringList& QamModulationItems()
{
    static const QStringList items = {QStringLiteral("Auto"),     QStringLiteral("QAM 16"),
                                      QStringLiteral("QAM 32"),   QStringLiteral("QAM 64"),
                                      QStringLiteral("QAM 128 "), QStringLiteral("QAM 256")};
    return items;
}

QString QamModulationName(int code)
{
    switch (code) {
    case 1: return QStringLiteral("QAM 16");
    case 2: return QStringLiteral("QAM 32");
    case 3: return QStringLiteral("QAM 64");
    case 4: return QStringLiteral("QAM 128");
    case 5: return QStringLiteral("QAM 256");
    default: return QStringLiteral("None");
    }
}

namespace {

// The shown form of a ratio: the mantissa in tenths (10..99) and the
// exponent. False when the ratio is not shown.
bool BerParts(float ber, int& tenths, int& exponent)
{
    if (!std::isfinite(ber) || !(ber > 0.0f))
        return false;
    // "d.de[+-]xx", rounded to the nearest, whatever the C locale says.
    char buf[32] = {};
    // to_chars writes no terminator; the zeroed buffer with its last byte held back provides the
    // one atoi needs.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, double(ber), std::chars_format::scientific, 1);
    if (r.ec != std::errc() || buf[1] != '.' || buf[3] != 'e')
        return false;
    // 2.54E-5 is written as "2.5e-05" and gives tenths 25 and exponent -5. Rounding may carry into
    // the exponent: 9.96E-4 becomes "1.0e-03", so tenths stays within 10..99.
    tenths = (buf[0] - '0') * 10 + (buf[2] - '0');
    exponent = std::atoi(buf + 4);
    return true;
}

} // namespace

QString FormatBer(float ber, QChar decimalSeparator)
{
    int tenths = 0;
    int exponent = 0;
    if (!BerParts(ber, tenths, exponent))
        return {};
    QString s;
    s += QChar(u'0' + tenths / 10);
    s += decimalSeparator;
    s += QChar(u'0' + tenths % 10);
    s += u'E';
    s += exponent < 0 ? u'-' : u'+';
    // The number is written without padding, so an exponent of -5 ends in "E-5", not "E-05".
    s += QString::number(std::abs(exponent));
    return s;
}

int BerGauge(float ber, int decades)
{
    int tenths = 0;
    int exponent = 0;
    if (!BerParts(ber, tenths, exponent))
        return 0;
    const int full = 100 * decades;
    const int x = exponent < 0 ? -exponent : 0;
    // A smaller ratio fills more: with 7 decades 1.0E-8 gives 700 - 100 - 0 = 600 and 9.9E-9 gives
    // 700 - 0 - 89 = 611. A ratio of 1 or more has x = 0, falls below zero and is clamped to an
    // empty gauge.
    const long long v = full - (long long)(decades + 2 - x) * 100 - (tenths - 10);
    return int(std::clamp<long long>(v, 0, full));
}

QString QamTuneErrorText(int8_t offset, QChar decimalSeparator)
{
    // e x 0.125 MHz is e x 125 kHz: exact in thousandths.
    return TextFormat::FormatFloat(QStringLiteral("0.000"), offset * 0.125, decimalSeparator);
}

QString CofdmTuneErrorText(int8_t offset, QChar decimalSeparator)
{
    // Indexed by the size of the offset, so the range check below must come before the lookup. An
    // offset of -2 shows -0.333.
    static constexpr double kShown[] = {0.0, 0.167, 0.333, 0.5};
    if (offset < -3 || offset > 3)
        return {};
    const double v = offset < 0 ? -kShown[-offset] : kShown[offset];
    return TextFormat::FormatFloat(QStringLiteral("0.000"), v, decimalSeparator);
}

RateKey SymbolRateKey(QChar key)
{
    if (key == u'\r' || key == u'\n')
        return RateKey::Enter;
    // isDigit also accepts the digits of other scripts; the limit of 128 lets only 0 to 9 pass.
    if (key.isDigit() && key.unicode() < 128)
        return RateKey::Pass;
    if (key == u'\b')
        return RateKey::Pass;
    return RateKey::Reject;
}

int SymbolRateValue(const QString& text)
{
    bool ok = false;
    // toInt fails on stray characters and on overflow, and both give 0. A minus sign is accepted,
    // so the result can be negative until ClampSymbolRate raises it.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

int ClampSymbolRate(int rate)
{
    // A 0 from an unreadable text becomes 1000 here, so a caller that wants to tell it apart must
    // test before clamping.
    return std::clamp(rate, kMinSymbolRate, kMaxSymbolRate);
}

QString PeriodText(qint64 elapsedMs)
{
    // A negative time counts as 0 and part seconds are dropped. 90061000 ms are 90061 s and give
    // "25:01:01".
    const qint64 s = std::max<qint64>(elapsedMs, 0) / 1000;
    const qint64 h = s / 3600;
    const int m = int((s / 60) % 60);
    const int sec = int(s % 60);
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QChar(u'0'))
        .arg(m, 2, 10, QChar(u'0'))
        .arg(sec, 2, 10, QChar(u'0'));
}

} // namespace DigFields
