/*
 * Reads the serial text out of the identity block and checks it against the packed serial bytes of
 * the same block: the text is tested for digits, packed again and compared.
 */
#include "device/DeviceIdentity.h"

QString TBaseInfo32::SerialText() const
{
    QString text;
    // The size bounds the loop, so a text that fills its field without a zero ends there.
    for (std::size_t i = 0; i < kSerialTextSize; ++i) {
        const uint8_t c = bytes[kSerialText + i];
        if (c == 0)
            break;
        text += QChar::fromLatin1(char(c));
    }
    return text;
}

bool TBaseInfo32::SerialValid() const
{
    const QString text = SerialText();
    // The exact size is tested here because IsDigitSerial also accepts longer texts. Only digits
    // may go on to the packing.
    if (text.size() != 8 || !IsDigitSerial(text))
        return false;
    const TSerialBytes packed{bytes[kPackedSerial], bytes[kPackedSerial + 1], bytes[kPackedSerial + 2]};
    return SameSerialBytes(PackSerialNumber(text), packed);
}

bool IsDigitSerial(const QString& text)
{
    if (text.size() < 8)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

TSerialBytes PackSerialNumber(const QString& text)
{
    int d[8] = {};
    for (int i = 0; i < 8 && i < text.size(); ++i)
        d[i] = text.at(i).unicode() - '0';
    const unsigned n = unsigned(d[4] * 1000 + d[5] * 100 + d[6] * 10 + d[7]) & 0xFFFFu;
    // For 12345678, N is 5678 = 22 * 256 + 46, which gives C3 56 2E.
    return {uint8_t(((10 * d[0] + d[1]) * 16 + d[2]) & 0xFF), uint8_t((16 * d[3] + n / 256) & 0xFF),
            uint8_t(n % 256)};
}

bool SameSerialBytes(const TSerialBytes& a, const TSerialBytes& b)
{
    return a == b;
}

QString HexDigits(const uint8_t* data, std::size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(int(count * 2));
    for (std::size_t i = 0; i < count; ++i) {
        text += QLatin1Char(digits[data[i] >> 4]);
        text += QLatin1Char(digits[data[i] & 0x0F]);
    }
    return text;
}
