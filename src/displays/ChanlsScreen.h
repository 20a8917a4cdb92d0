#pragma once
// The channel display. This file holds its channel-table side: loading the
// current TV system's channel table, the look-ups every window uses, the
// hidden list of channel names that the main window copies into its choosers,
// and the TV-system name it reports to the main window.
#include "displays/ChannelTable.h"
#include "displays/DisplayDeviceLink.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class MemIniFile;
class QComboBox;

class TChanalsDisplay : public QWidget {
    Q_OBJECT
public:
    // Builds the display and loads channel table 0 from tvSystemsFolder;
    // a failing table 0 throws ChannelTableError and no display results.
    explicit TChanalsDisplay(QWidget* parent, DisplayDeviceLink device = {},
                             const QString& tvSystemsFolder = TvSystemsFolder());
    ~TChanalsDisplay() override;

    // Rebuilds the table from channel table file `number`, or from the
    // instrument's TV system when number < 0. On failure the table, the
    // chooser list and FTVSystemNo stay as they were. Throws ChannelTableError.
    void LoadTVSystem(int number);
    // Rebuilds the table from the device thread's TV system, then fires
    // FOnApplyTVSystem.
    void BuildFromDeviceTVSystem();
    void BuildFromDeviceTVSystem(const TTvSysInfo& sys);

    // Look-ups on the program-wide table.
    static int ChannelAtFreq(int freqIndex);
    static int ChannelByFrequency(int freqIndex);
    static QString ChannelShortName(int index);

    int FChanCount() const;
    // Number of the channel table file last loaded; -1 for the instrument's TV system.
    int FTVSystemNo = 0;
    QString TvSystemsDir() const { return m_tvSystemsFolder; }
    void SetTvSystemsDir(const QString& folder) { m_tvSystemsFolder = folder; }

    // Fired after the table was built from the instrument's TV system.
    std::function<void(TChanalsDisplay* sender)> FOnApplyTVSystem;
    // Receives the TV system's name for the main window's panel Panel1.
    std::function<void(const QString& text)> Panel1;

    // Hidden list of the valid entries' display names, in table order.
    QComboBox* ChanCombo = nullptr;

private:
    void tableChanged();

    DisplayDeviceLink m_device;
    QString m_tvSystemsFolder;

public:
    // Diagram operations the main window calls (bodies come with the diagram).
    int FFreqMin = 40;
    int FFreqMax = 7200;
    int FLevelMin = 0;
    int FLevelMax = 1200;
    QColor FGridColor;
    QColor FGridColor2;
    QColor FScaleColor;
    QColor FScaleColor2;
    void LoadSettings(const MemIniFile& ini);
    bool SaveSettings(MemIniFile* ini);
    void SetFreqWindow(int from, int to, bool movePointers);
    void SetLevelWindow(int min, int max);
    void SetBackgroundColor(const QColor& c);
    void SetLineColor1(const QColor& c);
    void SetLineColor2(const QColor& c);
    void SetLineColor3(const QColor& c);
    void SetScaleFontColor(const QColor& c);
};

// The one channel display of the program (set by the main window).
extern TChanalsDisplay* ChanalsDisplay;
