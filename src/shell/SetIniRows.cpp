/*
 * Keeps one fixed table of settings keys with default texts and carries their values between the
 * in-memory settings and an editor. Keys() turns the table into rows, Fill() adds what the
 * settings hold now, and SaveEdited() finds the edits by comparing with what was shown. Rows and
 * edited values are matched by position only, so both lists must keep the same order.
 */
#include "shell/SetIniRows.h"

#include "platform/MemIniFile.h"
#include "shell/OptionsFile.h"

namespace SetIniRows {

QStringList Sections()
{
    return {SettingsKeys::Settings, SettingsKeys::ScanSettings, SettingsKeys::CHDSettings, SettingsKeys::Dirs};
}

std::vector<Row> Keys()
{
    struct Def {
        const char* section;
        const char* key;
        const char* def;
    };
    // The order here is the order of the editor's rows. A section must be one that Sections()
    // lists, or the editor has no page for the row.
    static const Def defs[] = {
        {"Settings", "ColorStyle", "2"},
        {"Settings", "PortName", "COM1"},
        {"Settings", "ShowTechMenu", "0"},
        {"Settings", "GraphBgndColor", "clBlack"},
        {"Settings", "GraphLineColor1", "clYellow"},
        {"Settings", "GraphLineColor2", "clWhite"},
        {"Settings", "GraphLineColor3", "clGreen"},
        {"Settings", "GraphGridColor", "clSilver"},
        {"Settings", "GraphScaleLineColor", "clYellow"},
        {"Settings", "GraphScaleFontColor", "clLime"},
        {"Settings", "ChDgrmUpdTime", "0"},
        {"Settings", "DoChanDgrmAUpdate", "0"},
        {"Settings", "ShowVA", "0"},
        {"Settings", "ShowCN", "0"},
        {"Settings", "TempTestAtt", "0"},
        {"Settings", "TempTestFreqkHz", "152000"},
        {"Settings", "Language", "ru"},
        {"Settings", "Debug", "0"},
        {"Settings", "Width", "1300"},
        {"Settings", "Height", "940"},
        {"Settings", "Spliter", "300"},
        {"Settings", "Top", "-4"},
        {"Settings", "Left", "-4"},
        {"ScanSettings", "UpdateDiagramm", "1"},
        {"ScanSettings", "UpdateSpectrum", "1"},
        {"ScanSettings", "Attenuation", "0"},
        {"ScanSettings", "CircleRepeet", "0"},
        {"ScanSettings", "ScanMode", "1"},
        {"CHDSettings", "FminIndex", "1000"},
        {"CHDSettings", "FmaxIndex", "1500"},
        {"CHDSettings", "Umin", "200"},
        {"CHDSettings", "Umax", "700"},
        {"CHDSettings", "HSize", "218"},
        {"Dirs", "LastCalibrDir", nullptr},
        {"Dirs", "LastFileDir", nullptr},
        {"Dirs", "LastNBDir", nullptr},
        {"Dirs", "LabelsFileDir", nullptr},
        {"Dirs", "SavePlanDir", nullptr},
    };
    std::vector<Row> rows;
    rows.reserve(std::size(defs));
    for (const Def& d : defs) {
        Row r;
        r.section = QString::fromLatin1(d.section);
        r.key = QString::fromLatin1(d.key);
        // A null default marks a folder key, whose default depends on the work folder and so is
        // worked out at run time.
        r.def = d.def ? QString::fromLatin1(d.def) : DefaultSaveFolder();
        rows.push_back(r);
    }
    return rows;
}

std::vector<Row> Fill(const MemIniFile& ini)
{
    std::vector<Row> rows = Keys();
    for (Row& r : rows)
        r.shown = ini.readString(r.section, r.key, r.def);
    return rows;
}

QStringList SaveEdited(MemIniFile& ini, const std::vector<Row>& rows, const QStringList& values, bool* ok)
{
    QStringList written;
    // Stops at the shorter list: a row without a value is left untouched.
    for (size_t i = 0; i < rows.size() && int(i) < values.size(); ++i) {
        const Row& r = rows[i];
        const QString& v = values.at(int(i));
        // With clBlack shown, clBlack is skipped, while clRed is written and reported as
        // Settings/GraphBgndColor.
        if (v == r.shown)
            continue;
        ini.writeString(r.section, r.key, v);
        written << r.section + u'/' + r.key;
    }
    // Runs even when no row changed, so settings put in memory beforehand reach the file too. A
    // failure shows only in ok; the edited keys stay in memory and are still returned.
    const bool done = ini.updateFile();
    if (ok)
        *ok = done;
    return written;
}

} // namespace SetIniRows
