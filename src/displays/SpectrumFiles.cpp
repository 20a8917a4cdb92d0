/*
 * Moves the spectrum and its markers between memory and the sections of a MemIniFile. Levels
 * travel in runs of 16 points, each under the FreqIndex of its first point; WriteSpectrum adds the
 * unit offset and ReadSpectrum takes it off again, so a save and a load in the same unit give the
 * same numbers. ReadSpectrum gives up at the first bad run, level or window, whereas ReadLabels
 * just leaves out markers it cannot use. An empty Progress is allowed and means no reports.
 */
#include "displays/SpectrumFiles.h"

#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/TextFormat.h"

#include <algorithm>

namespace SpectrumFiles {

// Only the first '0' is replaced, so the zeros of an inserted 100 are not touched again. A pattern
// without a '0' comes back unchanged.
QString ProgressText(const QString& pattern, int percent)
{
    QString out = pattern;
    const qsizetype at = out.indexOf(u'0');
    if (at >= 0)
        out.replace(at, 1, QString::number(percent));
    return out;
}

// All 7161 points are written whatever the frequency window is; freqMin and freqMax are only noted
// beside them, unchecked. ReadSpectrum later refuses a window that is empty or outside 40 .. 7200.
void WriteSpectrum(MemIniFile& ini, const Levels& levels, int freqMin, int freqMax,
                   int unitOffset, const Progress& progress)
{
    // Erased first so that no key of an earlier save survives among the new ones.
    ini.eraseSection(kSpectrogram);
    ini.writeInteger(kSpectrogram, QStringLiteral("Spectrogram from"), freqMin);
    ini.writeInteger(kSpectrogram, QStringLiteral("Spectrogram to"), freqMax);
    const QString text = TranslateText("Save spectrum data 0%");
    if (progress)
        progress(ProgressText(text, 0), 0);
    ini.eraseSection(kSpectrogramData);
    QString value;
    // s runs 0, 16, ... 7152. The last run starts at point 7152 under the key 7192 and is cut to 9
    // points by the std::min below.
    for (int s = 0; s < Spectrum::kPoints; s += kRunLength) {
        value.clear();
        const int end = std::min(s + kRunLength, Spectrum::kPoints);
        for (int i = s; i < end; ++i) {
            value += QString::number(levels[static_cast<std::size_t>(i)] + unitOffset);
            value += u',';
        }
        ini.writeString(kSpectrogramData, QString::number(s + Spectrum::kFreqIndexMin), value);
        if (progress) {
            // Whole percent by integer division: the first run gives 100 / 7161 = 0, the last one
            // 715300 / 7161 = 99.
            const int percent = (s * 100 + 100) / Spectrum::kPoints;
            progress(ProgressText(text, percent), percent);
        }
    }
}

// The keys come from a counter of their own, not from the place in the list: {30, 80, 7300, 96}
// becomes "1" = 80, "2" = 96 and Num = 2. Equal frequencies are each written.
int WriteLabels(MemIniFile& ini, const std::vector<int>& freqIndexes, const Progress& progress)
{
    ini.eraseSection(kLabels);
    const QString text = TranslateText("Save of markers of 0 %");
    int written = 0;
    const int count = static_cast<int>(freqIndexes.size());
    for (int r = 0; r < count; ++r) {
        const int f = freqIndexes[static_cast<std::size_t>(r)];
        if (f < Spectrum::kFreqIndexMin || f > Spectrum::kFreqIndexMax)
            continue;
        ++written;
        ini.writeInteger(kLabels, QString::number(written), f);
        if (progress) {
            // Counts places in the list, including skipped markers. The division is sound because
            // count is at least 1 inside the loop.
            const int percent = (r + 1) * 100 / count;
            progress(ProgressText(text, percent), percent);
        }
    }
    // Written last, as the number of markers kept is known only after the loop.
    ini.writeInteger(kLabels, QStringLiteral("Num"), written);
    return written;
}

// Since out is filled step by step, it may hold a mix of new levels and start's levels after a
// false return and must then be thrown away.
bool ReadSpectrum(const MemIniFile& ini, int unitOffset, SpectrumRead& out, const Levels& start,
                  QString* error, const Progress& progress)
{
    const QString text = TranslateText("Loading spectrum data 0%");
    if (progress)
        progress(text, 0);
    out.levels = start;
    for (int s = 0; s < Spectrum::kPoints; s += kRunLength) {
        const QString value = ini.readString(kSpectrogramData,
                                             QString::number(s + Spectrum::kFreqIndexMin), {});
        // Checked before the run is split, so an oversized value costs no list of items.
        if (value.size() > kMaxRunChars) {
            if (error)
                *error = QStringLiteral("A run of levels is too long: %1").arg(s + Spectrum::kFreqIndexMin);
            return false;
        }
        // A run is plain numbers; only a run with quotes needs the full
        // comma-text rules (and gives the same items).
        QStringList quoted;
        // The items are views into value or quoted, not copies. quoted therefore lives outside the
        // branch that fills it; inside, the views would dangle.
        QList<QStringView> items;
        if (value.contains(u'"') || value.contains(u' ')) {
            quoted = TextFormat::SplitCommaText(value);
            for (const QString& q : std::as_const(quoted))
                items.push_back(q);
        } else {
            // Splitting an empty text yields one empty item, which would overwrite the first point
            // of the run. Clearing the list lets a missing key keep start's points.
            items = QStringView(value).split(u',');
            if (value.isEmpty())
                items.clear();
        }
        // Each run sets its own points only: the item after the trailing
        // comma does not spill into the next run.
        const int end = std::min({s + static_cast<int>(items.size()), s + kRunLength,
                                  Spectrum::kPoints});
        // With its trailing comma a full run splits into 17 items and the last run into 10; end
        // cuts them to 16 and 9.
        for (int i = s; i < end; ++i) {
            bool ok = false;
            int v = TextFormat::ToInt(items.at(i - s), &ok);
            // Text that is no number counts as level 0 and does not fail the read; only a number
            // out of range does.
            if (!ok)
                v = 0;
            if (v < Spectrum::kFileLevelMin || v > Spectrum::kFileLevelMax) {
                if (error)
                    *error = QStringLiteral("Level out of range: %1").arg(v);
                return false;
            }
            // The range was tested on the file's own scale, before the offset goes: 1000 with
            // offset 600 is held as 400.
            out.levels[static_cast<std::size_t>(i)] = v - unitOffset;
        }
        if (progress) {
            const int percent = (s * 100 + 100) / Spectrum::kPoints;
            progress(ProgressText(text, percent), percent);
        }
    }
    // A missing key falls back to the end of the full range, so a file without a window opens at
    // 40 .. 7200.
    out.freqFrom = ini.readInteger(kSpectrogram, QStringLiteral("Spectrogram from"),
                                   Spectrum::kFreqIndexMin);
    out.freqTo = ini.readInteger(kSpectrogram, QStringLiteral("Spectrogram to"),
                                 Spectrum::kFreqIndexMax);
    if (!(out.freqFrom < out.freqTo && out.freqFrom >= Spectrum::kFreqIndexMin
          && out.freqTo <= Spectrum::kFreqIndexMax)) {
        if (error)
            *error = QStringLiteral("Bounds error!");
        return false;
    }
    return true;
}

std::vector<LabelEntry> ReadLabels(const MemIniFile& ini, const Progress& progress)
{
    std::vector<LabelEntry> out;
    const int num = ini.readInteger(kLabels, QStringLiteral("Num"), 0);
    if (num <= 0)
        return out;
    // Only the keys that are there are read, in the order of their numbers:
    // a damaged Num, or one key with a high number, costs no step per number
    // in between.
    std::vector<int> numbers;
    for (const QString& k : ini.keys(kLabels)) {
        bool ok = false;
        const int n = k.toInt(&ok);
        // The comparison with the number's own text drops spellings such as "01" or "+1", which
        // the read by QString::number(n) below would not find.
        if (ok && n >= 1 && n <= num && k == QString::number(n))
            numbers.push_back(n);
    }
    // Sorted as numbers, since as texts "10" would come before "2"; unique() needs equal numbers
    // side by side.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    const QString text = TranslateText("Loading of markers of 0 %");
    for (const int n : numbers) {
        // The limit counts markers accepted so far, so entries with a frequency out of range use
        // up no place.
        if (static_cast<int>(out.size()) >= kMaxMarkers)
            break;
        const int v = ini.readInteger(kLabels, QString::number(n), 0);
        if (v >= Spectrum::kFreqIndexMin && v <= Spectrum::kFreqIndexMax)
            out.push_back({n, v});
        if (progress) {
            // Widened because n * 100 overflows an int once n passes about 21 million, which a
            // damaged Num would let through.
            const int percent = static_cast<int>(static_cast<long long>(n) * 100 / num);
            progress(ProgressText(text, percent), percent);
        }
    }
    return out;
}

int FileAttenuation(const MemIniFile& ini)
{
    const int att = ini.readInteger(QStringLiteral("Common"), QStringLiteral("Attenuation"), 0);
    return att == 20 || att == 40 ? att : 0;
}

} // namespace SpectrumFiles
