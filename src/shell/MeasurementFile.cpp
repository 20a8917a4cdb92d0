/*
 * Turns the header and window records into INI sections and back, and judges whether a file's
 * spectrum block is whole, without touching any widget. The two writers replace their sections
 * outright, while ReadHeader works on a copy of the caller's bounds and hands back a result
 * instead of changing anything itself. SpectrumDataComplete is a separate check that ReadHeader
 * does not call, so a good header says nothing about the data. The functions keep no state between
 * calls; the folder walk is independent of the rest and adds to counters its caller owns.
 */
#include "shell/MeasurementFile.h"

#include "platform/MemIniFile.h"
#include "platform/TextFormat.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace MeasurementFile {

namespace {

constexpr int kSpectrumFrom = 40;
constexpr int kSpectrumTo = 7200;
constexpr int kRun = 16;

// A present value that must be a decimal integer within lo..hi; nothing
// when the key is missing, and ok=false when it is there but wrong.
std::optional<int> readChecked(const MemIniFile& ini, const QString& section, const QString& key, int lo, int hi,
                               bool& ok)
{
    if (!ini.valueExists(section, key))
        return std::nullopt;
    bool parsed = false;
    // An entry that is present but empty fails the conversion and so counts as wrong, not as
    // missing.
    const int v = ini.readString(section, key, QString()).trimmed().toInt(&parsed);
    if (!parsed || v < lo || v > hi) {
        // The flag is only ever lowered here, so the caller has to set it to true before each
        // call.
        ok = false;
        return std::nullopt;
    }
    return v;
}

} // namespace

void WriteCommon(MemIniFile& ini, const Header& h)
{
    // Erasing first drops any key left from an earlier save that the lines below do not write.
    ini.eraseSection(kCommon);
    ini.writeString(kCommon, QStringLiteral("Version"), h.version);
    ini.writeString(kCommon, QStringLiteral("Device"), h.device);
    ini.writeString(kCommon, QStringLiteral("ID"), kCheckValue);
    ini.writeInteger(kCommon, QStringLiteral("Unit"), h.unit);
    ini.writeInteger(kCommon, QStringLiteral("Attenuation"), h.attenuation);
}

void WriteWindow(MemIniFile& ini, const WindowBounds& w)
{
    ini.eraseSection(kWindow);
    ini.writeInteger(kWindow, QStringLiteral("State"), w.state);
    ini.writeInteger(kWindow, QStringLiteral("Left"), w.left);
    ini.writeInteger(kWindow, QStringLiteral("Top"), w.top);
    ini.writeInteger(kWindow, QStringLiteral("Width"), w.width);
    ini.writeInteger(kWindow, QStringLiteral("Height"), w.height);
}

HeaderRead ReadHeader(const MemIniFile& ini, const WindowBounds& current)
{
    HeaderRead r;
    r.window = current;
    // The returned copy may already hold values from entries that passed before the failing one,
    // so unit, attenuation and window are to be used only when ok is true.
    auto fail = [&r](const QString& detail) {
        r.ok = false;
        r.errorKey = QStringLiteral("BAD_FILE_FORMAT");
        r.detail = detail;
        return r;
    };
    const QString id = ini.readString(kCommon, QStringLiteral("ID"), QString());
    if (id != kCheckValue)
        return fail(QStringLiteral("ID=") + id);

    struct Item {
        const QString* section;
        const char* key;
        int lo;
        int hi;
        int* target;
    };
    const Item items[] = {
        {&kCommon, "Unit", 0, 2, &r.unit},
        {&kCommon, "Attenuation", 0, 40, &r.attenuation},
        {&kWindow, "State", 0, 2, &r.window.state},
        {&kWindow, "Left", -32768, 32767, &r.window.left},
        {&kWindow, "Top", -32768, 32767, &r.window.top},
        {&kWindow, "Width", 1, 32767, &r.window.width},
        {&kWindow, "Height", 1, 32767, &r.window.height},
    };
    for (const Item& it : items) {
        const QString key = QString::fromLatin1(it.key);
        bool ok = true;
        const std::optional<int> v = readChecked(ini, *it.section, key, it.lo, it.hi, ok);
        if (!ok)
            return fail(key + u'=' + ini.readString(*it.section, key, QString()));
        if (v)
            *it.target = *v;
    }
    // The table's range lets through values between the steps: 10 passes 0..40 and is refused
    // here.
    if (r.attenuation != 0 && r.attenuation != 20 && r.attenuation != 40)
        return fail(QStringLiteral("Attenuation=") + QString::number(r.attenuation));
    r.ok = true;
    return r;
}

bool SpectrumDataComplete(const MemIniFile& ini)
{
    // One pass over the section: the first value of each run's key counts.
    constexpr int runs = (kSpectrumTo - kSpectrumFrom) / kRun + 1;
    std::vector<bool> seen(runs, false);
    int found = 0;
    const bool numbersOk = ini.forEachValue(QStringLiteral("Spectrogram.Data"), [&](QStringView key, QStringView value) {
        bool ok = false;
        const int start = TextFormat::ToInt(key.trimmed(), &ok);
        // Keys off the grid are passed over without failing the check: 56 is run 1, while 50
        // belongs to no run.
        if (!ok || start < kSpectrumFrom || start > kSpectrumTo || (start - kSpectrumFrom) % kRun != 0)
            return true;
        const int run = (start - kSpectrumFrom) / kRun;
        if (seen[std::size_t(run)])
            return true;
        seen[std::size_t(run)] = true;
        // The last run is shorter: 7200 - 7192 + 1 = 9 numbers.
        const int expected = std::min(kRun, kSpectrumTo - start + 1);
        // The items between commas, empty ones passed over, each a number;
        // what follows the run's own count is not looked at.
        int numbers = 0;
        qsizetype from = 0;
        while (numbers < expected && from <= value.size()) {
            qsizetype comma = value.indexOf(u',', from);
            if (comma < 0)
                comma = value.size();
            if (comma > from) {
                (void)TextFormat::ToInt(value.sliced(from, comma - from).trimmed(), &ok);
                if (!ok)
                    return false;
                ++numbers;
            }
            from = comma + 1;
        }
        if (numbers < expected)
            return false;
        // Reached once per run at most, and not for a run whose first value was bad, so a later
        // duplicate cannot make up for it.
        ++found;
        return true;
    });
    return numbersOk && found == runs;
}

void CountFolderContents(const QString& folder, qint64& size, int& files, int& folders)
{
    QString root = folder;
    // The length test keeps a lone "/" from being cut down to an empty path.
    while (root.size() > 1 && (root.endsWith(u'/') || root.endsWith(u'\\')))
        root.chop(1);
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        // A link to a folder is counted as a file and not entered, so a link pointing back up the
        // tree cannot make the recursion endless.
        if (e.isDir() && !e.isSymLink()) {
            CountFolderContents(e.absoluteFilePath(), size, files, folders);
            // Counts the subfolder itself; the folder passed in by the first caller is not
            // included.
            ++folders;
        } else {
            size += e.size();
            ++files;
        }
    }
}

} // namespace MeasurementFile
