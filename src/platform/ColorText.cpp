#include "platform/ColorText.h"

#include <array>

namespace ColorText {

namespace {

struct NamedColor {
    TColor value;
    const char* name;
};

// System colours carry their index in the low byte with the top byte set.
constexpr TColor sys(TColor index)
{
    return 0xFF000000u | index;
}

// The standard colour names in the order the settings files know them: the
// sixteen basic colours, the four extended ones, the system colours and the
// two special values. A value with two names is written with the first.
constexpr std::array<NamedColor, 52> kNames{{
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {sys(10), "clActiveBorder"},
    {sys(2), "clActiveCaption"},
    {sys(12), "clAppWorkSpace"},
    {sys(1), "clBackground"},
    {sys(15), "clBtnFace"},
    {sys(20), "clBtnHighlight"},
    {sys(16), "clBtnShadow"},
    {sys(18), "clBtnText"},
    {sys(9), "clCaptionText"},
    {sys(17), "clGrayText"},
    {sys(13), "clHighlight"},
    {sys(14), "clHighlightText"},
    {sys(11), "clInactiveBorder"},
    {sys(3), "clInactiveCaption"},
    {sys(19), "clInactiveCaptionText"},
    {sys(24), "clInfoBk"},
    {sys(23), "clInfoText"},
    {sys(4), "clMenu"},
    {sys(7), "clMenuText"},
    {sys(0), "clScrollBar"},
    {sys(21), "cl3DDkShadow"},
    {sys(22), "cl3DLight"},
    {sys(5), "clWindow"},
    {sys(6), "clWindowFrame"},
    {sys(8), "clWindowText"},
    {sys(26), "clHotLight"},
    {sys(27), "clGradientActiveCaption"},
    {sys(28), "clGradientInactiveCaption"},
    {sys(29), "clMenuHighlight"},
    {sys(30), "clMenuBar"},
    {0x1FFFFFFF, "clNone"},
    {0x20000000, "clDefault"},
}};

constexpr TColor kNone = 0x1FFFFFFF;
constexpr TColor kDefault = 0x20000000;

// The usual desktop values of the system colours (0x00BBGGRR), used where a
// settings file names one; indexes without a colour give black.
constexpr std::array<TColor, 31> kSystemValues{{
    0xC8C8C8, // scroll bar
    0x000000, // background
    0xD1B499, // active caption
    0xDBCDBF, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xFCF7F4, // inactive border
    0xABABAB, // application work space
    0xFF9933, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x000000, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3D dark shadow
    0xE3E3E3, // 3D light
    0x000000, // info text
    0xE1FFFF, // info background
    0x000000, // (unused)
    0xCC6600, // hot light
    0xEAD1B9, // gradient active caption
    0xF2E4D7, // gradient inactive caption
    0xFF9933, // menu highlight
    0xF0F0F0, // menu bar
}};

std::optional<TColor> parseNumber(const QString& text)
{
    QString t = text;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        t.remove(0, 1);
        base = 16;
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        t.remove(0, 2);
        base = 16;
    }
    if (t.isEmpty())
        return std::nullopt;
    for (QChar ch : t) {
        const bool digit = ch >= u'0' && ch <= u'9';
        const bool hexLetter = (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
        if (!digit && !(base == 16 && hexLetter))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    // A 32-bit value: hexadecimal up to eight digits, decimal within the range
    // of a signed or unsigned 32-bit number.
    if (!ok || magnitude > 0xFFFFFFFFull || (negative && magnitude > 0x80000000ull))
        return std::nullopt;
    const std::uint32_t bits = std::uint32_t(magnitude);
    return negative ? std::uint32_t(0u - bits) : bits;
}

} // namespace

QColor toQColor(TColor c)
{
    if (c == kNone)
        return QColor(Qt::transparent);
    if (c == kDefault)
        return QColor();
    if ((c & 0xFF000000u) == 0xFF000000u) {
        const TColor index = c & 0xFFu;
        c = index < kSystemValues.size() ? kSystemValues[index] : 0;
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor fromQColor(const QColor& c)
{
    if (!c.isValid())
        return kDefault;
    if (c.alpha() == 0)
        return kNone;
    const QColor rgb = c.toRgb();
    return TColor(rgb.red()) | (TColor(rgb.green()) << 8) | (TColor(rgb.blue()) << 16);
}

QString toText(TColor c)
{
    for (const NamedColor& entry : kNames)
        if (entry.value == c)
            return QString::fromLatin1(entry.name);
    return QStringLiteral("$%1").arg(c, 8, 16, QChar(u'0')).toUpper();
}

std::optional<TColor> fromText(const QString& text)
{
    const QString t = text.trimmed();
    for (const NamedColor& entry : kNames)
        if (t.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.value;
    return parseNumber(t);
}

} // namespace ColorText
