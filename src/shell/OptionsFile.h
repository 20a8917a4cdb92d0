#pragma once
// The settings of the whole program, kept in the settings file Tarvel.ini and
// held in memory for the whole run by the options (window-free part). The
// options dialog (Options.h) shows and edits them; the main window and the
// channel display keep their own sections in the same in-memory file.
#include "platform/ColorText.h"
#include "platform/MemIniFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// One entry of the colour table of the displays.
struct ColorMassive {
    QString Name;             // display name, translated when the table is built
    TColor Color = 0;         // colour in use
    TColor DefaultColor = 0;  // used when a style lacks the key
};

inline constexpr int ColorCount = 10;
inline constexpr int ReportStringCount = 11;

struct ColorEntryDef {
    const char* name;    // display name (English)
    const char* rowText; // text of its row in the dialog's colour list (English)
    const char* key;     // key in a "ColorStyles.<n>" section
    TColor builtIn;      // 0x00BBGGRR
};
extern const std::array<ColorEntryDef, ColorCount> ColorTable;

// Set at the end of the options' construction. Until then, choosing a style
// does not apply the colours to the windows (the main window is still being
// built).
extern bool OptionsConstructed;

// Section and key names of the settings file.
namespace SettingsKeys {
inline const QString Settings = QStringLiteral("Settings");
inline const QString ScanSettings = QStringLiteral("ScanSettings");
inline const QString CHDSettings = QStringLiteral("CHDSettings");
inline const QString Dirs = QStringLiteral("Dirs");
inline const QString ColorStylesPrefix = QStringLiteral("ColorStyles.");
inline const QString ReportStringsPrefix = QStringLiteral("ReportStrings.");
} // namespace SettingsKeys

// The default of every folder setting: WorkFolder + "Save/".
QString DefaultSaveFolder();

// A text of several lines in one INI value: every line break (CR LF, CR or
// LF) is written as "\n" and a backslash as "\\"; reading gives the lines
// back joined by CR LF. Any other backslash is read as it stands.
QString EscapeLineBreaks(const QString& text);
QString UnescapeLineBreaks(const QString& value);

// Every number of the settings file is read within its range: a value
// outside it comes back at the nearest bound (the file may be edited by hand).
int ReadClampedInteger(const MemIniFile& ini, const QString& section, const QString& key, int def, int lo, int hi);
inline constexpr int kMaxWindowExtent = 32767;    // window sizes, positions, the splitter
inline constexpr int kMinWindowPosition = -32768;
inline constexpr int kMinTestFreqkHz = 5000;      // the instrument's band, 5 .. 900 MHz
inline constexpr int kMaxTestFreqkHz = 900000;

// The main window's keys, with their defaults. Values read from the file are
// checked: an attenuation other than 20 or 40 counts as 0 dB and a unit outside
// 0..2 as 0 (dBµV); sizes lie in 1..32767, the splitter in 0..32767 and
// positions in -32768..32767.
struct MainWindowSettings {
    int Attenuation = 0; // ScanSettings
    int Unit = 0;        // ScanSettings, LevelUnit
    int Width = 900;     // Settings
    int Height = 550;
    int Spliter = 200;
    int Top = 160;
    int Left = 210;

    void read(const MemIniFile& ini);
    void write(MemIniFile& ini) const;
};

// The channel display's window (section CHDSettings).
struct ChannelDisplaySettings {
    int FminIndex = 40;
    int FmaxIndex = 7200;
    int Umin = 0;
    int Umax = 1200;
    int HSize = 100;

    void read(const MemIniFile& ini);
    void write(MemIniFile& ini) const;
};

// Tells that the settings file could not be written (its name and the
// reason), through TOptionsData::ReportWriteFailure, once per pass of the
// event loop.
void ReportSettingsWriteFailure(const MemIniFile& ini);

// How a colour chosen for the background row is lightened: the colour box and
// the colour dialog use different lower bounds of the lightness.
enum class ColorPickSource { ColorBox, ColorDialog };
TColor LightenBackgroundColor(TColor c, ColorPickSource source);

// The settings held by the options, and their reading and writing. The lists
// of the dialog (ports, styles, scan mode) are kept here as plain data, so all
// of it works without a window; the dialog shows them.
class TOptionsData {
public:
    // Creates the in-memory settings file on iniFileName (a missing file gives
    // an empty copy), builds the colour table and loads every setting.
    // portLister gives the system's serial ports (default: SerialPortNames).
    explicit TOptionsData(const QString& iniFileName,
                          std::function<QStringList()> portLister = {});
    virtual ~TOptionsData();
    TOptionsData(const TOptionsData&) = delete;
    TOptionsData& operator=(const TOptionsData&) = delete;

    // --- settings read and written by the whole program ---
    int FColorStyle = 0;        // index in the style list (0 Standart, 1 User, 2.. named)
    bool FDebug = false;        // Settings.Debug non-zero
    int FScanMode = 0;          // 0 channels and spectrum, 1 only channels, 2 only a spectrum
    int FTempTestAtt = 0;       // attenuator index 0..2 of the temperature test
    int FTempTestFreqkHz = 100000;
    QString FLastCalibrDir, FLastFileDir, FLastNBDir, FLabelsFileDir, FSavePlanDir;
    // The instrument's console unlock word (Settings.ConsoleUnlockWord): it
    // comes with the instrument, the program has none of its own and never
    // writes it; empty when not configured.
    QByteArray FConsoleUnlockWord;
    QString FSelectedPort;      // chosen in the dialog, not yet confirmed
    QString FPortName;          // port in use
    std::unique_ptr<MemIniFile> FIni;
    std::array<QString, ReportStringCount> FReportStrings;
    std::array<ColorMassive, ColorCount> FColors;

    // --- state of the dialog's lists ---
    QStringList PortList;     // the system's ports
    QStringList StyleNames;   // "Standart", "User", then the named styles
    int StyleIndex = -1;      // selected style, -1 none
    int ScanModeIndex = -1;   // selected scan mode item, -1 none

    // Installed by the main window: applies the colour table to every window.
    std::function<void()> ApplyColorStyle;

    // Fills PortList with the system's serial ports.
    void FillPortList();
    // True when the configured port is neither a listed port (compared as
    // devices: a by-id alias of a listed tty is that port) nor a device that
    // opens (a pseudo-terminal, a Bluetooth serial device): an unplugged
    // adapter. It stays configured and is shown as unavailable.
    bool PortUnavailable() const;
    // Whether the dialog shows a port of ShownPorts() as available.
    bool PortShownAvailable(const QString& port) const;
    // How ports are compared and probed (tests replace them; by default
    // SameSerialDevice and SerialDeviceOpens).
    std::function<bool(const QString& a, const QString& b)> SameDevice;
    std::function<bool(const QString& port)> PortOpens;

    // Reads the options' keys into the fields. Never rewrites the port.
    void LoadOptions();
    // Writes the settings file. A failure is reported (ReportWriteFailure)
    // and returns false (FIni->lastError() says why); the settings stay in
    // memory and the old file as it was.
    bool UpdateSettingsFile();
    // How a failed write of the settings file is told to the user: the main
    // window installs its error box; by default a warning on standard error.
    // Every failed write is told, but the writes of one pass of the event
    // loop (one command, or the end of the program) give one message.
    static std::function<void(const QString& text)> ReportWriteFailure;

    // Writes the options' keys and the file. False when the file cannot be
    // written (reported, see UpdateSettingsFile); the settings stay in memory.
    bool SaveOptions();
    // Writes the options' keys (the colours of the current style included)
    // into the settings object only, not the file.
    void WriteOptions();
    // Writes the colour table into the section of the current style, then the file.
    bool SaveStyle();
    // Writes the report sub-headings of the current language, then the file.
    bool SaveReportStrings();

    // A style was chosen (StyleIndex): loads its colours, completes its
    // section, writes the file and applies the colours.
    void StylesComboClick();
    // The user picked colour c for row `row` of the colour list; row 0 (the
    // background, which also gives the window theme) is lightened first.
    // Applies the table at once; the file gets it only with SaveStyle.
    TColor PickColor(int row, TColor c, ColorPickSource source);
    // A port was chosen in the list (index into the shown list, see ShownPorts).
    void PortNameComboClick(int shownIndex);
    // The ports as the dialog lists them: the system's ports, the configured
    // one in the place of the listed port it is an alias of, or first when the
    // list does not hold it.
    QStringList ShownPorts() const;
    int ShownPortIndex() const; // index of FSelectedPort in ShownPorts(), -1 none

    int GetScanMode() const { return FScanMode; }
    // Out-of-range values become 0.
    void SetScanModeIndex(int mode);
    QString GetDeviceName() const;

    static QString StyleSection(int index);
    static QString StyleNamesSection();
    static QString ReportStringsSection();

protected:
    // Called whenever the fields or lists change, so a window can show them.
    virtual void StateChanged() {}

private:
    void writeStyle();
    // What the configured port is against the list, found once per port and list.
    struct PortProbe {
        QString port;
        int alias = -1;     // index of the listed port it stands for
        bool opens = false; // not listed, but the device opens
    };
    const PortProbe& probeSelectedPort() const;
    std::function<QStringList()> m_portLister;
    mutable std::optional<PortProbe> m_probe;
};
