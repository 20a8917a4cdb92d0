/*
 * Copies the instrument's identity out of the device thread object and decodes the copy into the
 * texts of the information window. The decoding functions work on that copy alone and write just
 * the fields they can decode, so a field they skip keeps its earlier text. TInfoCycle drives the
 * reading: Next hands out a request code, and Done, called when the request completes, chooses the
 * following code and says which group to refresh.
 */
#include "shell/InfoData.h"

#include "device/DeviceTypes.h"
#include "device/RQDeviceInterface.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

TDeviceIdentity TDeviceIdentity::Of(TRQDeviceInterface& device)
{
    TDeviceIdentity id;
    id.deviceType = device.FDeviceType;
    id.module = device.FModuleInfo;
    id.base31 = device.FBaseInfo31;
    id.base32 = device.FBaseInfo32;
    id.devicePlan = device.FDevicePlan;
    id.deviceTvSystem = device.FDeviceTvSystem;
    id.deviceState3 = device.FDeviceState3;
    id.unsupported = device.FUnsupported;
    // Plan numbers are the map's keys; a negative number names no plan.
    if (id.devicePlan >= 0) {
        const auto key = uint8_t(id.devicePlan);
        // The lookup returns the name itself rather than an iterator, so nothing points into the
        // thread's map once WithPlans has returned.
        id.planName = device.WithPlans([key](const TFreqPlanMap& plans) -> std::optional<QString> {
            const auto it = plans.find(key);
            if (it == plans.end())
                return std::nullopt;
            return it->second.nameText();
        });
    }
    device.WithTvSystem([&id](const TTvSysInfo& tv) {
        id.tvSystemName = tv.nameText();
        id.audioShift = tv.AudioShift;
    });
    return id;
}

namespace DeviceInfo {

namespace {

// The types whose TV system and audio carrier the instrument keeps itself.
bool hasOwnTvSystem(uint8_t type)
{
    return type == 120 || type == 136 || IsSeries32Type(type);
}

// Formats count bytes in a row and puts dots between them: 1, 2, 10 with TwoDigits gives
// "01.02.10". The bytes are unsigned, so format gets 0 to 255.
QString joined(const uint8_t* bytes, int count, QString (*format)(int))
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << format(bytes[i]);
    return parts.join(u'.');
}

QString hexByte(int value)
{
    const auto b = uint8_t(value);
    return HexDigits(&b, 1);
}

QString serialOfModule(const TDeviceIdentity& id)
{
    return HexDigits(id.module.bytes.data() + TModuleInfo::kSerial, 3);
}

QString serialOfDevice(const TDeviceIdentity& id)
{
    // The instrument's own serial number is preferred; the module block's serves when base32 holds
    // no valid one.
    return id.base32.SerialValid() ? id.base32.SerialText() : serialOfModule(id);
}

// These are the bytes 0x90, 0x91 and 0x92 read as signed: 0x90 is 144, and 144 - 256 = -112.
bool oneDevice(int8_t code)
{
    return code == -112 || code == -111 || code == -110;
}

} // namespace

QString TwoDigits(int value)
{
    return TextFormat::FormatFloat(QStringLiteral("00"), value, u'.');
}

void ShowModuleData(TInfoFields& f, const TDeviceIdentity& id)
{
    const int8_t code = id.module.Code();
    const char* channelModule = nullptr;
    switch (code) {
    case 1:
    case 90:
        channelModule = "DW-311";
        break;
    case 7:
        channelModule = "DW-317";
        break;
    case 8:
        channelModule = "DW-318";
        break;
    // The one-piece codes return before the channel fields are written, so ChType stays as it was.
    // That matters to TInfoCycle::Next, which starts over for as long as no module type is shown.
    case -112:
        f.Edit4 = TranslateText("RQ32A");
        return;
    case -111:
        f.Edit4 = TranslateText("RQ32C");
        return;
    case -110:
        f.Edit4 = TranslateText("RQ32T");
        return;
    default:
        return;
    }
    f.ChType = TranslateText(channelModule);
    f.ChSerial = serialOfModule(id);
    f.ChMod = QStringLiteral("02.08.") + TwoDigits(int8_t(id.module[TModuleInfo::kModification]));
}

void ShowBaseModule(TInfoFields& f, const TDeviceIdentity& id)
{
    // A zero first byte in both blocks is taken as no base data: the three fields are blanked
    // instead of showing zeros or the previous device.
    if (id.base31[0] == 0 && id.base32[0] == 0) {
        f.BaseMod.clear();
        f.BaseSer.clear();
        f.BaseSoft.clear();
        return;
    }
    const uint8_t type = id.deviceType;
    const bool twoPiece = type == 24 || type == 120 || type == 136;
    // The series byte (unsigned) where the block came from a one-piece
    // instrument, else the module code (signed).
    const bool bySeries = id.base32[TBaseInfo32::kSeries] != 0 && !twoPiece;
    // As an int the selector keeps its two sources apart: the byte 0x90 is 144 as a series but
    // -112 as a module code. The int8_t cast in the oneDevice test further down would turn 144
    // back into -112, which is why that test also requires !bySeries.
    const int selector = bySeries ? int(id.base32[TBaseInfo32::kSeries]) : int(id.module.Code());
    // Neither lambda may capture anything: the unary plus below turns them into the plain function
    // pointers that joined takes.
    const auto twoDigits = [](int v) { return TwoDigits(v); };
    const auto hex = [](int v) { return hexByte(v); };
    if (selector == 0 || selector == 1 || selector == 7 || selector == 8) {
        const uint8_t* b = id.base31.bytes.data();
        f.BaseMod = joined(b + TBaseInfo31::kModification, 3, +twoDigits);
        f.BaseSer = HexDigits(b + TBaseInfo31::kSerial, 3);
        f.BaseSoft = joined(b + TBaseInfo31::kSoftware, 4, +hex);
        return;
    }
    // A series byte of 0x90..0x92 selects nothing: only the module code
    // names the one-piece instruments.
    if (selector == 9 || (!bySeries && oneDevice(int8_t(selector)))) {
        const uint8_t* b = id.base32.bytes.data();
        f.BaseMod = TwoDigits(b[TBaseInfo32::kSeries]) + u'.' + TwoDigits(b[TBaseInfo32::kModification]) + u'.' +
                    TwoDigits(id.module[TModuleInfo::kModification]);
        // The software bytes are printed in decimal here but in hexadecimal in the branch above: a
        // byte 0x12 reads "18" here and "12" there.
        f.BaseSoft = joined(b + TBaseInfo32::kSoftware, 4, +twoDigits);
        f.BaseSer = serialOfDevice(id);
    }
}

void ShowDeviceSettings(TInfoFields& f, const TDeviceIdentity& id, QChar decimalSeparator)
{
    const QString mhz = u' ' + TranslateText("MHz");
    const bool own = hasOwnTvSystem(id.deviceType);
    if (own) {
        // The shift counts eighths of a MHz, so 52 gives "6.5".
        f.AudioEd = TextFormat::FormatFloat(QStringLiteral("0.0"), id.audioShift / 8.0, decimalSeparator) + mhz;
    } else {
        // State 255 blanks all three fields and ends here. A state not listed leaves AudioEd
        // alone, yet the plan and the TV system are still written below.
        switch (id.deviceState3) {
        case 255:
            f.AudioEd.clear();
            f.TVSys.clear();
            f.FPlan.clear();
            return;
        case 0:
            // FormatTenths takes tenths, so 45 is shown as 4.5.
            f.AudioEd = TextFormat::FormatTenths(QStringLiteral("0.0"), 45, decimalSeparator) + mhz;
            break;
        case 1:
            f.AudioEd = TextFormat::FormatTenths(QStringLiteral("0.0"), 55, decimalSeparator) + mhz;
            break;
        case 2:
            f.AudioEd = TextFormat::FormatTenths(QStringLiteral("0.0"), 60, decimalSeparator) + mhz;
            break;
        case 3:
            f.AudioEd = TextFormat::FormatTenths(QStringLiteral("0.0"), 65, decimalSeparator) + mhz;
            break;
        default:
            break;
        }
    }
    f.FPlan = id.planName ? *id.planName : TranslateText("no plan");
    if (own) {
        f.TVSys = id.tvSystemName.trimmed();
        return;
    }
    static const char* const systems[] = {"D/K", "B/G", "M/N AIR", "M/N CATV"};
    // The number is unsigned, so this one test keeps the index inside the four names; a larger
    // number leaves TVSys unchanged.
    if (id.deviceTvSystem < 4)
        f.TVSys = QString::fromLatin1(systems[id.deviceTvSystem]);
}

void RefreshSerialNumbers(TInfoFields& f, const TDeviceIdentity& id)
{
    const int8_t code = id.module.Code();
    // A one-piece instrument has its single serial number in BaseSer, and ChSerial is not touched.
    // Codes outside both branches change neither field.
    if (oneDevice(code)) {
        f.BaseSer = serialOfDevice(id);
    } else if (code == 1 || code == 7 || code == 8) {
        f.ChSerial = serialOfModule(id);
        f.BaseSer = HexDigits(id.base31.bytes.data() + TBaseInfo31::kSerial, 3);
    }
}

TInfoLayout ArrangeForDevice(uint8_t deviceType, bool unsupported)
{
    TInfoLayout l;
    if (IsSeries32Type(deviceType)) {
        l.moduleVisible = false;
        l.settingsTop = 136;
        l.clientHeight = 242;
        l.baseCaption = "Device";
    }
    // This block has to come second: it overrides the series 32 arrangement, which may have hidden
    // the module group that must stay visible here.
    if (unsupported) {
        // Only the module group is left.
        l.baseVisible = false;
        l.settingsVisible = false;
        l.settingsTop = 116;
        l.moduleTop = 8;
        l.moduleVisible = true;
        l.clientHeight = 120;
    }
    return l;
}

TInfoCycle::Handout TInfoCycle::Next(bool moduleTypeShown)
{
    Handout h;
    // The code is taken before m_pending changes. While no module type is shown, each call sets
    // the pending request back to module data, and Done then moves it on. When every request
    // completes, the passes get 23, 24, 25, 0 and then 23 again. With a type shown, the idle pass
    // releases the slot instead.
    h.code = m_pending;
    if (!moduleTypeShown)
        m_pending = drModuleData;
    else if (h.code == drIdle)
        h.clearSlot = true;
    return h;
}

TInfoCycle::Refresh TInfoCycle::Done(int code, bool unsupported)
{
    switch (code) {
    case drModuleData:
        // For an unsupported device the cycle ends after the module data, matching
        // ArrangeForDevice, which hides the other two groups.
        m_pending = unsupported ? int(drIdle) : int(drIdentify);
        return Refresh::Module;
    case drIdentify:
        m_pending = drDeviceState;
        return Refresh::Base;
    default:
        // The device state request ends up here because its code has already been cleared, so its
        // completion closes the round.
        m_pending = drIdle;
        return Refresh::Settings;
    }
}

} // namespace DeviceInfo
