#pragma once
// The channel-level diagram docked in the main window: one bar per column (a
// point of the chosen channel plan, or a channel of the channel table) over a
// fixed axis of 5 to 900 MHz and 0 to 120 dBuV, with two frequency pointers
// under the plot and two level pointers beside it that set its windows, a flag
// over the current column and a readout line for it. The display also owns
// the program's channel table: loading the current TV system's table, the
// look-ups every window uses, the hidden list of channel names that the main
// window copies into its choosers, and the TV-system name it reports.
#include "displays/ChanlsLayout.h"
#include "displays/ChanlsModel.h"
#include "displays/ChannelTable.h"
#include "displays/DiagramExport.h"
#include "displays/DisplayDeviceLink.h"
#include "displays/Pointers.h"
#include "displays/SpectrumExport.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MemIniFile;
class QAction;
class QComboBox;
class QImage;
class QLabel;
class QMenu;
class QPainter;
struct TNotebookFreqPlan010;

// Offset that places a stored level on the diagram's dBuV axis: that of the
// level unit in use (0, 600, 1088) minus the axis bottom. Kept by the diagram.
extern int ChanLevelOffset;

// The main window's channel list, one line per column.
struct ChannelListLink {
    std::function<void(const QStringList& lines)> setLines; // replaces every line
    std::function<void(int index)> select; // selects a line without firing its change handler
    std::function<void()> focus;           // gives it the keyboard focus
};

class TChanalsDisplay : public QWidget {
    Q_OBJECT
public:
    // Builds the display and loads channel table 0 from tvSystemsFolder. A
    // damaged table 0 leaves the table empty (FChanCount 0) and its message,
    // which names the file, in DamagedTableMessage(): the display is built
    // all the same. hidePointers leaves the four pointers hidden.
    explicit TChanalsDisplay(QWidget* parent, DisplayDeviceLink device = {},
                             const QString& tvSystemsFolder = TvSystemsFolder(),
                             bool hidePointers = false);
    ~TChanalsDisplay() override;

    // ---- channel table ----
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
    // Why channel table 0 could not be loaded when the display was built;
    // empty when it loaded.
    QString DamagedTableMessage() const { return m_damagedTable; }

    // Fired after the table was built from the instrument's TV system.
    std::function<void(TChanalsDisplay* sender)> FOnApplyTVSystem;
    // Receives the TV system's name for the main window's panel Panel1.
    std::function<void(const QString& text)> Panel1;

    // Hidden list of the valid entries' display names, in table order.
    QComboBox* ChanCombo = nullptr;

    // ---- diagram ----
    // The columns, windows and file flag.
    ChanlsModel FData;
    int FColumnCount() const { return FData.FColumnCount; }
    TFreqAndChann& Column(int i) { return FData.FColumns[static_cast<std::size_t>(i)]; }

    // Columns from a plan (at most 113 points), or from the channel table
    // when plan is null; refills the channel list and selects its first line.
    void SetPlan(const TNotebookFreqPlan010* plan);
    // Frequency window (FreqIndex, limited to 40 .. 7200); movePointers puts
    // the frequency pointers on it.
    void SetFreqWindow(int from, int to, bool movePointers);
    void SetLevelWindow(int min, int max);
    void SetLevelMin(int v);
    void SetLevelMax(int v);
    void ResetLevels();
    // Fills the readout line; an index outside the columns empties it.
    void ShowChannelInfo(int column);
    int XToFreqIndex(int x) const;
    int FreqIndexToX(int f) const;
    int YToLevel(int y) const;
    int LevelToY(int v) const;
    void InvalidatePlot();
    QString ChannelTypeLetter(int column) const;
    QString ColumnPlanName(int column) const;
    ChanlsFrame Frame() const;

    // Colours; the main window's colour style sets them.
    void SetBackgroundColor(const QColor& c);
    void SetLineColor1(const QColor& c);
    void SetLineColor2(const QColor& c);
    void SetLineColor3(const QColor& c);
    void SetScaleFontColor(const QColor& c);
    void PrepareDisplay() {}

    // Paints the whole diagram on a painter of this window's size (the
    // window itself or a picture); also places the flag and the level pointers.
    void DrawDiagram(QPainter& p);
    // The layout the last paint used.
    const ChanlsLayout& LastLayout() const { return m_layout; }

    // The height the window takes for a proposed height (whole 10-dB rows);
    // also gives the level pointers their snap.
    int FormCanResize(int proposedHeight);

    // Measurement-file sections "Cnannels" and "Cnannels.Data".
    bool SaveData(MemIniFile& file, const ChanlsModel::Progress& progress = {});
    bool LoadData(MemIniFile& file, const ChanlsModel::Progress& progress = {});
    // Settings section "CHDSettings"; false, changing nothing, without a settings object.
    bool SaveSettings(MemIniFile* settings);
    // The window that SaveSettings writes (section CHDSettings).
    ChanlsSettings CurrentSettings() const;
    bool LoadSettings(MemIniFile* settings);

    // ---- exports (ChanlsExport.cpp) ----
    // The text table (UTF-16) and the ';' table (8-bit) of the columns, each
    // written whole through a new file; false after the failure was shown.
    bool ExportText(const QString& fileName);
    bool ExportCsv(const QString& fileName);
    // The picture of the diagram with its legend line, as a BMP file, drawn
    // with the device paused and without the window band; false after the
    // failure was shown.
    bool SaveAsBitmap(const QString& fileName);
    QImage Picture();
    // What the exports write in their headers.
    DiagramExportContext ExportContext() const;
    // The main window's device type, serial number and TV system.
    std::function<ExportHeaderInfo()> FHeaderInfo;
    // Name of the plan the main window scans with when the instrument's plan
    // map holds it; nothing otherwise.
    std::function<std::optional<QString>()> FPlanName;
    // Pauses (true) and releases (false) the device thread around the picture.
    std::function<void(bool pause)> FPauseDevice;
    // The time of the exports (tests give their own).
    std::function<QDateTime()> FClock;
    // Beep and error box; tests replace it.
    std::function<void(const QString& text)> FErrorBox;

    // Attenuation of the device's request in dB (0 when not set).
    std::function<int()> FRequestAtten;
    ChannelListLink ChanBox;
    // A double click on a column: the main window's ChanBoxChange and "show in spectrum".
    std::function<void(int column)> FOnChannelDblClick;
    // A click on the plan name: the main window's plan choice.
    std::function<void()> FOnSelectPlan;
    // Puts the main window's actions into the context menu.
    void SetMenuActions(QAction* selectPlan, QAction* showChanDiagram, QAction* showChanTable);

    QColor FBgColor = Qt::black;
    QColor FLineColor1 = QColor(0xF0, 0x42, 0x00);
    QColor FLineColor2 = QColor(0x00, 0x52, 0x71);
    QColor FLineColor3 = Qt::white;
    QColor FScaleFontColor = QColor(255, 255, 0);
    QColor FGridColor = QColor(192, 192, 192);
    QColor FGridColor2 = QColor(192, 192, 192);
    QColor FScaleColor = QColor(255, 255, 0);
    QColor FScaleColor2 = QColor(255, 255, 0);
    QColor StyleChanBackColor = Qt::black;
    QColor StyleChanWindowColor = QColor(0x59, 0x59, 0x59);
    // Window background: a vertical gradient; both invalid = FBgColor.
    QColor FGradientTop;
    QColor FGradientBottom;

    TFPointer* FLeftPointer = nullptr;
    TFPointer* FRightPointer = nullptr;
    TDBPointer* FMaxPointer = nullptr;
    TDBPointer* FMinPointer = nullptr;
    TFLabelCh* FChanFlag = nullptr;

    QLabel* Label1 = nullptr; // plan point name
    QLabel* Label3 = nullptr; // channel name
    QLabel* Label4 = nullptr; // type
    QLabel* Label5 = nullptr; // frequency
    QLabel* Label6 = nullptr; // level
    QLabel* Label7 = nullptr; // V/A
    QLabel* Label8 = nullptr; // C/N
    QLabel* PlanNameLabel = nullptr;
    QLabel* LeftFL = nullptr;
    QLabel* RightFL = nullptr;
    QLabel* SerialN = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* MenuItem7 = nullptr;
    QAction* N1 = nullptr;
    QAction* MenuItem9 = nullptr;
    QAction* MenuItem8 = nullptr;
    QAction* ActionSaveAs = nullptr;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tableChanged();
    void buildComponents();
    void rebuildMenu();
    void fillChanBox();
    void selectColumn(int column, bool doubleClick);
    void placeFlag();
    void layoutReadout();
    void placePlanName();
    int requestAtten() const;
    const QFont& scaleFont();

    DisplayDeviceLink m_device;
    QString m_tvSystemsFolder;
    QString m_damagedTable;
    QFont m_font;
    QString m_fontName;
    QFont m_nameFont;
    ChanlsLayout m_layout;
    int m_wantedHeight = Chanls::kMinHeight;
};

// The one channel display of the program (set by the main window).
extern TChanalsDisplay* ChanalsDisplay;
