/*
 * Keeps the program's options in memory, reads them from an ini file with checks and defaults, and
 * writes them back. LoadOptions fills the fields from FIni, the dialog changes the pending ones
 * (FSelectedPort, StyleIndex, ScanModeIndex, the colours), and WriteOptions puts them into FIni,
 * which UpdateSettingsFile then writes to disk. After a change StateChanged tells the derived
 * dialog to redraw, and ApplyColorStyle hands new colours to the displays. A selected port that
 * the system does not list is probed once and the answer kept until the selection or the port list
 * changes.
 */
#include "shell/OptionsFile.h"

#include "platform/Language.h"
#include "platform/PortList.h"
#include "platform/ProgramState.h"
#include "shell/Painting.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

// The row number links this table, FColors and the dialog's colour list, and PickColor treats row
// 0 as the background to lighten, so the order must not change alone. The third text is the key in
// the settings file; renaming it would lose the stored colour. Red is in the low byte: 0x0042F0
// has red 240, green 66 and blue 0.
const std::array<ColorEntryDef, ColorCount> ColorTable = {{
    {"Background a graphics", "Background a graphics", "GraphBgndColor", 0xD6D7CE},
    {"Line a graphics 1", "Line a graphics 1", "GraphLineColor1", 0x0042F0},
    {"Line a graphics 2", "Line a graphics 2", "GraphLineColor2", 0x715200},
    {"Line a graphics 3", "Line a graphics 3", "GraphLineColor3", 0x00FFFF},
    {"Grid a graphics", "Grid a graphics", "GraphGridColor", 0x3F3E25},
    {"Scale", "Scale", "GraphScaleLineColor", 0x000000},
    {"Font of a scale", "Font of a scale", "GraphScaleFontColor", 0x727272},
    {"Background chanal", "BgndColorChanal", "BgndColorChanal", 0x000000},
    {"Background sp", "BgndColorSp", "BgndColorSp", 0x000000},
    {"Chanal spektr", "BgndFonChanal", "BgndFonChanal", 0x595959},
}};

// Set once a constructor has finished. Until then StylesComboClick does not call ApplyColorStyle,
// so the first load does not reach for displays during construction.
bool OptionsConstructed = false;

using namespace SettingsKeys;

QString DefaultSaveFolder()
{
    // The parts are joined without a separator, so WorkFolder has to end with a slash.
    return WorkFolder + QStringLiteral("Save/");
}

// Makes a text of several lines fit one ini value. CR LF, a lone CR and a lone LF each become a
// backslash and the letter n, so the kind of break is not kept. A backslash is doubled; otherwise
// the text C:\new would come back with a line break in it.
QString EscapeLineBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'\r' || c == u'\n') {
            out += QStringLiteral("\\n");
            // Passes over the LF of a CR LF pair, which would otherwise count as a second line
            // break.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Reverses EscapeLineBreaks, with CR LF for each stored break. A backslash before another letter,
// or at the very end, is kept as it stands, so a value edited by hand loses no characters.
QString UnescapeLineBreaks(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == u'n') {
                out += QStringLiteral("\r\n");
                // Steps over the second character of the pair. Without it the letter n would
                // follow the line break as text.
                ++i;
                continue;
            }
            if (next == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Brings a number outside the range to the nearer bound: a Height of 0 is read as 1. The default
// passes through the same bounds, and lo must not exceed hi.
int ReadClampedInteger(const MemIniFile& ini, const QString& section, const QString& key, int def, int lo, int hi)
{
    return std::clamp(ini.readInteger(section, key, def), lo, hi);
}

// ---------------------------------------------------------------------------

void MainWindowSettings::read(const MemIniFile& ini)
{
    Attenuation = ini.readInteger(ScanSettings, QStringLiteral("Attenuation"), 0);
    // A value other than 20 or 40 becomes 0 instead of the nearest step, so a stored 30 is read as
    // 0.
    if (Attenuation != 20 && Attenuation != 40)
        Attenuation = 0;
    Unit = ini.readInteger(ScanSettings, QStringLiteral("Unit"), 0);
    if (Unit < 0 || Unit > 2)
        Unit = 0;
    // Window geometry within what a window system can hold, so that no sum
    // of a position and a size overflows.
    Height = ReadClampedInteger(ini, Settings, QStringLiteral("Height"), 550, 1, kMaxWindowExtent);
    Width = ReadClampedInteger(ini, Settings, QStringLiteral("Width"), 900, 1, kMaxWindowExtent);
    Spliter = ReadClampedInteger(ini, Settings, QStringLiteral("Spliter"), 200, 0, kMaxWindowExtent);
    Top = ReadClampedInteger(ini, Settings, QStringLiteral("Top"), 160, kMinWindowPosition, kMaxWindowExtent);
    Left = ReadClampedInteger(ini, Settings, QStringLiteral("Left"), 210, kMinWindowPosition, kMaxWindowExtent);
}

// Stores the fields without a check; the limits are applied when read() takes them back, so both
// must use the same keys and sections.
void MainWindowSettings::write(MemIniFile& ini) const
{
    ini.writeInteger(ScanSettings, QStringLiteral("Attenuation"), Attenuation);
    ini.writeInteger(Settings, QStringLiteral("Width"), Width);
    ini.writeInteger(Settings, QStringLiteral("Height"), Height);
    ini.writeInteger(Settings, QStringLiteral("Spliter"), Spliter);
    ini.writeInteger(Settings, QStringLiteral("Top"), Top);
    ini.writeInteger(Settings, QStringLiteral("Left"), Left);
    ini.writeInteger(ScanSettings, QStringLiteral("Unit"), Unit);
}

// Each key has its own default: a file that holds just Umax still gives FminIndex 40, FmaxIndex
// 7200, Umin 0 and HSize 100.
void ChannelDisplaySettings::read(const MemIniFile& ini)
{
    FminIndex = ini.readInteger(CHDSettings, QStringLiteral("FminIndex"), 40);
    FmaxIndex = ini.readInteger(CHDSettings, QStringLiteral("FmaxIndex"), 7200);
    Umin = ini.readInteger(CHDSettings, QStringLiteral("Umin"), 0);
    Umax = ini.readInteger(CHDSettings, QStringLiteral("Umax"), 1200);
    HSize = ini.readInteger(CHDSettings, QStringLiteral("HSize"), 100);
}

void ChannelDisplaySettings::write(MemIniFile& ini) const
{
    ini.writeInteger(CHDSettings, QStringLiteral("FminIndex"), FminIndex);
    ini.writeInteger(CHDSettings, QStringLiteral("FmaxIndex"), FmaxIndex);
    ini.writeInteger(CHDSettings, QStringLiteral("Umin"), Umin);
    ini.writeInteger(CHDSettings, QStringLiteral("Umax"), Umax);
    ini.writeInteger(CHDSettings, QStringLiteral("HSize"), HSize);
}

// ---------------------------------------------------------------------------

TColor LightenBackgroundColor(TColor c, ColorPickSource source)
{
    // Red is the low byte and blue the third, so 0xD6D7CE gives red 206, green 215 and blue 214.
    const int r = int(c & 0xFF);
    const int g = int((c >> 8) & 0xFF);
    const int b = int((c >> 16) & 0xFF);
    if (r == g && g == b) {
        // A grey is raised by its common channel value, without a conversion there and back, so
        // the three channels stay equal. The expression is the lightness of a grey of value v,
        // rounded; the loop ends at 255 at the latest.
        const int bound = source == ColorPickSource::ColorBox ? 80 : 90;
        int v = r;
        while (v < 255 && (2 * v * HLSMAX + RGBMAX) / (2 * RGBMAX) < bound)
            ++v;
        return TColor(v) | (TColor(v) << 8) | (TColor(v) << 16);
    }
    const int bound = source == ColorPickSource::ColorBox ? 50 : 90;
    int h = 0, l = 0, s = 0;
    RGBToHLS(c, h, l, s);
    TColor result = c;
    // Hue and saturation stay fixed while the lightness grows, so the colour keeps its tone. If
    // the loop does not run, the colour is returned without a rounding loss from the conversion.
    while (l < bound) {
        ++l;
        result = HLSToRGB(h, l, s);
    }
    return result;
}

// ---------------------------------------------------------------------------

TOptionsData::TOptionsData(const QString& iniFileName, std::function<QStringList()> portLister)
    : m_portLister(std::move(portLister))
{
    // Without a lister of its own the object asks the system for its serial ports. This has to
    // precede FillPortList, which calls the lister.
    if (!m_portLister)
        m_portLister = [] { return SerialPortNames(); };
    SameDevice = SameSerialDevice;
    PortOpens = SerialDeviceOpens;
    FillPortList();
    FIni = std::make_unique<MemIniFile>(iniFileName, MemIniFile::Encoding::Utf8Bom);
    // The built-in colours have to be in place before LoadOptions, because DefaultColor stands in
    // for a colour that the settings do not hold.
    for (int i = 0; i < ColorCount; ++i) {
        FColors[size_t(i)].Name = TranslateText(ColorTable[size_t(i)].name);
        FColors[size_t(i)].Color = ColorTable[size_t(i)].builtIn;
        FColors[size_t(i)].DefaultColor = ColorTable[size_t(i)].builtIn;
    }
    FDebug = false;
    LoadOptions();
    OptionsConstructed = true;
}

TOptionsData::~TOptionsData() = default;

std::function<void(const QString& text)> TOptionsData::ReportWriteFailure;

namespace {

// A failure already told in this pass of the event loop.
bool s_toldInThisPass = false;

} // namespace

// Writes FIni to disk. On a failure it reports the error and returns false; the values in memory
// stay as they are.
bool TOptionsData::UpdateSettingsFile()
{
    if (FIni->updateFile())
        return true;
    ReportSettingsWriteFailure(*FIni);
    return false;
}

// Tells of a failed write once in a pass of the event loop. OK, for instance, writes in
// SaveOptions and again when closing reloads the style; both may fail, but the user sees one
// message. Without a handler the text goes to the log.
void ReportSettingsWriteFailure(const MemIniFile& ini)
{
    if (!s_toldInThisPass) {
        const QString text = TranslateText("Cannot save the settings:") + u' ' + ini.fileName() +
                             QStringLiteral(": ") + ini.lastError();
        const auto& ReportWriteFailure = TOptionsData::ReportWriteFailure;
        if (ReportWriteFailure)
            ReportWriteFailure(text);
        else
            qWarning("%s", qPrintable(text));
        // The zero timer clears the flag when control returns to the event loop, so a later
        // failure is told again. Without an application object no timer could clear it, so the
        // flag stays unset and each failure is told.
        if (QCoreApplication::instance()) {
            s_toldInThisPass = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [] { s_toldInThisPass = false; });
        }
    }
}

// The colours of a style are stored under its number, but the style names are stored under the
// language, so one set of colours serves all languages.
QString TOptionsData::StyleSection(int index)
{
    return ColorStylesPrefix + QString::number(index);
}

QString TOptionsData::StyleNamesSection()
{
    return ColorStylesPrefix + LanguageName();
}

QString TOptionsData::ReportStringsSection()
{
    return ReportStringsPrefix + LanguageName();
}

// The probe has to go with the old list, because its alias is an index into PortList and a device
// may have come or gone.
void TOptionsData::FillPortList()
{
    PortList = m_portLister();
    m_probe.reset();
}

// Finds out whether the selected port can be reached although its name may not be listed. It first
// looks for a listed port that is the same device, and tries to open the port just when there is
// none. The result is kept, since one redraw of the dialog asks for it several times.
const TOptionsData::PortProbe& TOptionsData::probeSelectedPort() const
{
    if (!m_probe || m_probe->port != FSelectedPort) {
        PortProbe p;
        p.port = FSelectedPort;
        for (int i = 0; SameDevice && i < PortList.size(); ++i) {
            if (SameDevice(FSelectedPort, PortList.at(i))) {
                p.alias = i;
                break;
            }
        }
        p.opens = p.alias < 0 && PortOpens && PortOpens(FSelectedPort);
        m_probe = p;
    }
    return *m_probe;
}

// No selection and a listed port both count as not unavailable, and neither needs a probe.
bool TOptionsData::PortUnavailable() const
{
    if (FSelectedPort.isEmpty() || PortList.contains(FSelectedPort))
        return false;
    const PortProbe& p = probeSelectedPort();
    return p.alias < 0 && !p.opens;
}

// An unlisted name can be available only as the selected port, since that is the one the probe
// knows about.
bool TOptionsData::PortShownAvailable(const QString& port) const
{
    return PortList.contains(port) || (port == FSelectedPort && !PortUnavailable());
}

// The listed ports with the selected one among them. If it is another name of a listed device, it
// takes that entry's place, so one adapter does not appear twice: with ports A and B and a
// selected link to B, the result is A and the link. A port without such a match goes in front,
// giving three entries.
QStringList TOptionsData::ShownPorts() const
{
    QStringList shown = PortList;
    if (FSelectedPort.isEmpty() || PortList.contains(FSelectedPort))
        return shown;
    const PortProbe& p = probeSelectedPort();
    if (p.alias >= 0)
        shown[p.alias] = FSelectedPort;
    else
        shown.prepend(FSelectedPort);
    return shown;
}

int TOptionsData::ShownPortIndex() const
{
    return int(ShownPorts().indexOf(FSelectedPort));
}

// The index counts in ShownPorts, not in PortList: with an unlisted port in front the two differ
// by one. The choice stays pending in FSelectedPort. After a listed port is chosen, the next
// redraw no longer shows the unlisted one.
void TOptionsData::PortNameComboClick(int shownIndex)
{
    const QStringList shown = ShownPorts();
    if (shownIndex >= 0 && shownIndex < shown.size())
        FSelectedPort = shown.at(shownIndex);
    StateChanged();
}

void TOptionsData::LoadOptions()
{
    // The configured port stays configured even when the system does not list
    // it now (an adapter that is unplugged); the dialog shows it as
    // unavailable. Without a setting, the first listed port is proposed.
    QString port = FIni->readString(Settings, QStringLiteral("PortName"), QString()).trimmed();
    // If the system lists no port either, COM1 is proposed.
    if (port.isEmpty())
        port = PortList.isEmpty() ? QStringLiteral("COM1") : PortList.first();
    // Both names start equal; the list then changes the first, and OK copies it to the second.
    FSelectedPort = port;
    FPortName = port;

    FDebug = FIni->readInteger(Settings, QStringLiteral("Debug"), 0) != 0;
    // Clamped to 0 to 2, so a stored 5 is read as 2.
    FTempTestAtt = ReadClampedInteger(*FIni, Settings, QStringLiteral("TempTestAtt"), 0, 0, 2);
    FTempTestFreqkHz = ReadClampedInteger(*FIni, Settings, QStringLiteral("TempTestFreqkHz"), 100000,
                                          kMinTestFreqkHz, kMaxTestFreqkHz);
    FConsoleUnlockWord = FIni->readString(Settings, QStringLiteral("ConsoleUnlockWord"), QString()).trimmed().toLatin1();

    const QString def = DefaultSaveFolder();
    FLastCalibrDir = FIni->readString(Dirs, QStringLiteral("LastCalibrDir"), def);
    FLastFileDir = FIni->readString(Dirs, QStringLiteral("LastFileDir"), def);
    FLastNBDir = FIni->readString(Dirs, QStringLiteral("LastNBDir"), def);
    FLabelsFileDir = FIni->readString(Dirs, QStringLiteral("LabelsFileDir"), def);
    FSavePlanDir = FIni->readString(Dirs, QStringLiteral("SavePlanDir"), def);

    // The named styles are the keys of the section for the current language. Two fixed names go in
    // front, "Standart" at 0 and "User" at 1, so the first stored name is style 2.
    StyleNames = FIni->keys(StyleNamesSection());
    StyleNames.prepend(TranslateText("User"));
    StyleNames.prepend(TranslateText("Standart"));

    FColorStyle = FIni->readInteger(Settings, QStringLiteral("ColorStyle"), 0);
    // A style number without a name, perhaps because the current language lists fewer styles,
    // falls back to 0. StylesComboClick then takes that number into FColorStyle as well.
    StyleIndex = (FColorStyle >= 0 && FColorStyle < StyleNames.size()) ? FColorStyle : 0;
    StylesComboClick();

    // A missing key keeps the confirmed mode (0 at first), not an unconfirmed
    // choice of the dialog, so Cancel undoes that too.
    SetScanModeIndex(FIni->readInteger(ScanSettings, QStringLiteral("ScanMode"), FScanMode));

    // A line that is missing in the section of the current language is loaded as empty text.
    for (int i = 0; i < ReportStringCount; ++i)
        FReportStrings[size_t(i)] =
            UnescapeLineBreaks(FIni->readString(ReportStringsSection(), QString::number(i), QString()));
    StateChanged();
}

// Returns false if the file could not be written; the failure has been reported by then.
bool TOptionsData::SaveOptions()
{
    WriteOptions();
    return UpdateSettingsFile();
}

void TOptionsData::WriteOptions()
{
    // An empty name (nothing configured, nothing listed) is never written over
    // a stored port.
    if (!FPortName.isEmpty())
        FIni->writeString(Settings, QStringLiteral("PortName"), FPortName);
    // Writes the colours picked in the dialog into the section of the current style; until here
    // they exist in FColors alone.
    writeStyle();
    // The pending mode becomes the confirmed one, which LoadOptions uses as its default.
    FScanMode = ScanModeIndex >= 0 && ScanModeIndex <= 2 ? ScanModeIndex : 0;
    FIni->writeInteger(ScanSettings, QStringLiteral("ScanMode"), FScanMode);
    FIni->writeInteger(Settings, QStringLiteral("TempTestAtt"), FTempTestAtt);
    FIni->writeInteger(Settings, QStringLiteral("TempTestFreqkHz"), FTempTestFreqkHz);
    FIni->writeString(Dirs, QStringLiteral("LastCalibrDir"), FLastCalibrDir);
    FIni->writeString(Dirs, QStringLiteral("LastFileDir"), FLastFileDir);
    FIni->writeString(Dirs, QStringLiteral("LabelsFileDir"), FLabelsFileDir);
    FIni->writeString(Dirs, QStringLiteral("SavePlanDir"), FSavePlanDir);
    FIni->writeString(Dirs, QStringLiteral("LastNBDir"), FLastNBDir);
    FIni->writeInteger(Settings, QStringLiteral("ColorStyle"), FColorStyle);
}

// Puts the colours into the section of FColorStyle, in memory. A negative StyleIndex means that no
// style is chosen, and nothing is written.
void TOptionsData::writeStyle()
{
    if (StyleIndex >= 0) {
        const QString section = StyleSection(FColorStyle);
        for (int i = 0; i < ColorCount; ++i)
            FIni->writeString(section, QString::fromLatin1(ColorTable[size_t(i)].key),
                              ColorText::toText(FColors[size_t(i)].Color));
    }
}

bool TOptionsData::SaveStyle()
{
    writeStyle();
    return UpdateSettingsFile();
}

// The strings go into the section of the current language, so those of another language stay
// untouched. The escapes keep a string of several lines in one value.
bool TOptionsData::SaveReportStrings()
{
    const QString section = ReportStringsSection();
    for (int i = 0; i < ReportStringCount; ++i)
        FIni->writeString(section, QString::number(i), EscapeLineBreaks(FReportStrings[size_t(i)]));
    return UpdateSettingsFile();
}

// Loads the colours of the style in StyleIndex, stores them and applies them. Colours picked for
// the former style but not saved are lost here. Choosing a style writes its colours at once, but
// the ColorStyle key is left to WriteOptions, so Cancel still returns to the former style.
void TOptionsData::StylesComboClick()
{
    FColorStyle = StyleIndex;
    if (StyleIndex >= 0) {
        const QString section = StyleSection(StyleIndex);
        for (int i = 0; i < ColorCount; ++i) {
            ColorMassive& entry = FColors[size_t(i)];
            // The default of a missing key is DefaultColor as a decimal number, 14079950 for the
            // built-in background 0xD6D7CE. SaveStyle then writes it, so the section is complete
            // from then on.
            const QString text = FIni->readString(section, QString::fromLatin1(ColorTable[size_t(i)].key),
                                                  QString::number(entry.DefaultColor));
            // A colour text that cannot be read keeps the colour of the
            // previous style.
            entry.Color = ColorText::fromText(text).value_or(entry.DefaultColor);
        }
        // Done after the loop, when all colours are known: the loaded style becomes the fallback
        // for the next one. PickColor leaves DefaultColor alone, so an unsaved pick does not
        // become a fallback.
        for (ColorMassive& entry : FColors)
            entry.DefaultColor = entry.Color;
        StateChanged();
    }
    SaveStyle();
    if (OptionsConstructed && ApplyColorStyle)
        ApplyColorStyle();
}

// Changes one colour and shows it on the displays at once, without storing it. The return value is
// the colour really set, which for row 0 may be lighter than the one asked for; an unknown row
// changes nothing and gives the colour back.
TColor TOptionsData::PickColor(int row, TColor c, ColorPickSource source)
{
    if (row < 0 || row >= ColorCount)
        return c;
    if (row == 0)
        c = LightenBackgroundColor(c, source);
    FColors[size_t(row)].Color = c;
    if (ApplyColorStyle)
        ApplyColorStyle();
    StateChanged();
    return c;
}

// Sets the confirmed and the pending mode together, unlike a click in the dialog, which changes
// the pending one. A mode outside 0 to 2 becomes 0.
void TOptionsData::SetScanModeIndex(int mode)
{
    if (mode < 0 || mode > 2)
        mode = 0;
    FScanMode = mode;
    ScanModeIndex = mode;
    StateChanged();
}

QString TOptionsData::GetDeviceName() const
{
    return TranslateText("RQ311");
}
