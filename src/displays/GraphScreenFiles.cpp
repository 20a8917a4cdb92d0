// The spectrum graph's sections of the spectrum files and its marker files.
#include "displays/GraphScreen.h"

#include "platform/Language.h"
#include "platform/MemIniFile.h"

#include <QFileDialog>
#include <QFileInfo>

// ---- file sections -----------------------------------------------------------

void TGraphDisplay::SaveSpectrum(MemIniFile& file, const SpectrumFiles::Progress& progress)
{
    // GraphLevelOffset goes along with the levels here and again to ReadSpectrum in LoadSpectrum,
    // so both directions work with the offset in use at the time of the call.
    SpectrumFiles::WriteSpectrum(file, FData.FSpectrum, FData.FFreqMin, FData.FFreqMax,
                                 GraphLevelOffset(), progress);
    // The callback is optional, and calling an empty std::function throws, so it is tested first.
    if (progress)
        progress(SpectrumFiles::ProgressText(QStringLiteral(" Save of markers of 0 %"), 0), 0);
    SaveLabels(file, progress);
}

bool TGraphDisplay::SaveLabels(MemIniFile& file, const SpectrumFiles::Progress& progress)
{
    // A graph without a marker list counts as success and leaves the file's marker section
    // untouched.
    if (!HasLabelList())
        return true;
    SpectrumFiles::WriteLabels(file, FLabels.Frequencies(), progress);
    return true;
}

// With given set, the caller has already read the spectrum: ReadSpectrum is skipped and the levels
// are taken from that object. Without it the levels are read here, and a failed read returns false
// before the markers or the attenuation are touched.
bool TGraphDisplay::LoadSpectrum(const MemIniFile& file, const SpectrumFiles::Progress& progress,
                                 SpectrumFiles::SpectrumRead* given)
{
    int lastPercent = 0;
    // Remembers the last percentage, so that the error text below appears at the point where
    // reading stopped.
    const SpectrumFiles::Progress track = [&](const QString& text, int percent) {
        lastPercent = percent;
        if (progress)
            progress(text, percent);
    };
    SpectrumFiles::SpectrumRead fresh;
    SpectrumFiles::SpectrumRead& read = given ? *given : fresh;
    if (!given && !SpectrumFiles::ReadSpectrum(file, GraphLevelOffset(), read, FData.FSpectrum, nullptr, track)) {
        if (progress)
            progress(TranslateText("Error of loading from a file!"), lastPercent);
        return false;
    }
    const std::vector<SpectrumFiles::LabelEntry> labels =
        HasLabelList() ? SpectrumFiles::ReadLabels(file, track)
                       : std::vector<SpectrumFiles::LabelEntry>{};
    // When read refers to the caller's object, its levels are moved out, so the caller must not
    // use them afterwards.
    FData.FSpectrum = std::move(read.levels);
    // Makes ShownLevel treat the levels as unattenuated values and add ten times the attenuation
    // back.
    FData.FStoredDbuV = false;
    // The file's levels are drawn, read out and exported with the
    // attenuation they were measured at, whatever the attenuator shows later.
    FData.FFileAtten = SpectrumFiles::FileAttenuation(file);
    if (HasLabelList()) {
        std::vector<MarkerModel::Entry> entries;
        for (const auto& e : labels)
            entries.push_back({e.number, e.freqIndex});
        // The list from the file takes the place of the present markers; the two are not merged.
        FLabels.Replace(entries);
        labelsChanged();
        ShowLabels(FLabelsPanelVisible ? FLabelsPanelVisible() : true);
    }
    // An empty text at 0 percent clears the progress display once all is loaded.
    if (progress)
        progress(QString(), 0);
    update();
    return true;
}

bool TGraphDisplay::LoadLabels(const MemIniFile& file, const SpectrumFiles::Progress& progress)
{
    if (!HasLabelList())
        return true;
    std::vector<MarkerModel::Entry> entries;
    for (const auto& e : SpectrumFiles::ReadLabels(file, progress))
        entries.push_back({e.number, e.freqIndex});
    FLabels.Replace(entries);
    labelsChanged();
    // Without a panel callback the flags are shown.
    ShowLabels(FLabelsPanelVisible ? FLabelsPanelVisible() : true);
    updateMarkerActions();
    return true;
}

bool TGraphDisplay::SaveLabelsToFile(const QString& path)
{
    MemIniFile ini(path);
    if (!ini.lastError().isEmpty()) {
        // An existing file that cannot be read would lose its other sections.
        showError(TranslateText("It was not possible to open a file!") + QStringLiteral(" '")
                  + path + QStringLiteral("'"));
        return false;
    }
    SaveLabels(ini);
    // SaveLabels changes only the sections held in memory; this call writes them out, so its
    // result decides whether the save succeeded.
    if (!ini.updateFile()) {
        showError(TranslateText("It was not possible to write down the data") + QStringLiteral(" '")
                  + path + QStringLiteral("': ") + ini.lastError());
        return false;
    }
    return true;
}

bool TGraphDisplay::LoadLabelsFromFile(const QString& path, const SpectrumFiles::Progress& progress)
{
    MemIniFile ini(path);
    if (!ini.lastError().isEmpty() || !LoadLabels(ini, progress)) {
        showError(TranslateText("GRAPH_CANNOT_LOAD_LABELS") + path + TranslateText("'!"));
        return false;
    }
    return true;
}

QString TGraphDisplay::chooseFile(const QString& title, bool save)
{
    const QString filter = TranslateText("RQ files with markers (*.rql) | *.rql");
    // The hook gets the filter with its mask still attached, and its answer is returned as it is,
    // without a suffix being added.
    if (FChooseFile)
        return FChooseFile(title, filter, save);
    // The filter text is "description | mask"; the plain dialog wants "description (mask)".
    const QString description = filter.section(u'|', 0, 0).trimmed();
    if (save) {
        QString path = QFileDialog::getSaveFileName(this, title, QString(), description);
        // An empty path means the dialog was cancelled and stays empty. "band" becomes "band.rql",
        // while "band.txt" and "band.5" already have a suffix and are kept.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".rql");
        return path;
    }
    return QFileDialog::getOpenFileName(this, title, QString(), description);
}
