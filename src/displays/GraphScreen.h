#pragma once
// The spectrum graph window: one spectrum of 7161 points as a curve over a
// frequency and a level window, with its scales, the sweep bar under the plot,
// the channel-name strip and the marker numbers. The main window docks one
// copy that shows the instrument's sweeps; the Data Logger embeds another
// (without pop-up menu and markers) that shows stored pages.
#include "displays/DisplayDeviceLink.h"
#include "displays/GraphLayout.h"
#include "displays/GraphThreshold.h"
#include "displays/MarkerModel.h"
#include "displays/SpectrumExport.h"
#include "displays/SpectrumFiles.h"
#include "displays/SpectrumModel.h"
#include "platform/ActionList.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QLine>
#include <QStaticText>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QImage;
class QMouseEvent;
class QLabel;
class QMenu;
class QPainter;
class QTimer;
class QToolBar;
class QToolButton;
class ChannelTable;
class MemIniFile;


class TGraphDisplay;

// A marker as the painter sees it (the flags themselves are widgets of the
// markers code); the painter writes back where the flag goes.
struct GraphMarker {
    int id = 0;        // the marker's id in the marker list
    int freqIndex = 0;
    int number = 0;
    bool selected = false;
    int flagLeft = 0;
    int flagTop = 0;
    QString hint;
    // What the hint was made of: it is made again only when one of them changes.
    struct HintKey {
        int row = -1;
        int freqIndex = 0;
        int level = 0;
        QChar separator;
        QString unitText;
        QString mhzText;
        bool operator==(const HintKey&) const = default;
    } hintKey;
};

// The flag of one marker: a 9 x 8 triangle under, over or on the curve. It
// refers to its marker by id; dragging it reports the proposed left edge
// through FOnTrack, which may change it.
class TFLabel : public QWidget {
    Q_OBJECT
public:
    TFLabel(TGraphDisplay* graph, int markerId);

    int MarkerId() const { return m_id; }
    // The flag serves another marker (whose flag it becomes).
    void Rebind(int markerId)
    {
        m_id = markerId;
        m_pressed = false;
        m_moved = false;
    }
    // The marker's frequency and selection, as the marker list holds them.
    int FFreqIndex() const;
    bool FSelected() const;
    // Level of the spectrum at the marker, 0.1 dB in the unit of the array.
    int GetLevel() const;

    std::function<void(TFLabel* flag, int oldLeft, int& newLeft)> FOnTrack;
    std::function<void(TFLabel* flag, Qt::KeyboardModifiers mods)> OnMouseDown;
    // moved: the flag was dragged since the button went down.
    std::function<void(TFLabel* flag, bool moved)> OnMouseUp;

    // Whether a flag points up: its level (with unit offset and attenuation,
    // 0.1 dBuV) lies in the top thirteenth of the level window or above it.
    static bool PointsUp(int levelDbuV, int levelMin, int levelMax);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TGraphDisplay* m_graph;
    int m_id;
    bool m_pressed = false;
    bool m_moved = false;
};

class TGraphDisplay : public QWidget {
    Q_OBJECT
public:
    // device needs its spectrum closures; without them the constructor throws
    // "The interface to the device is not specified".
    TGraphDisplay(QWidget* parent, DisplayDeviceLink device, bool embedded);
    ~TGraphDisplay() override;

    bool IsEmbedded() const { return m_embedded; }

    // The data: levels, windows, divisions (read and written by other windows).
    SpectrumModel FData;

    // Window operations.
    // Clamps to 40 .. 7200 and checks before anything changes; then sets the
    // device's scan range (which may refuse), stores the window, updates the
    // sweep bar and repaints. Throws on an empty window or a refused range.
    void SetFreqWindow(int from, int to);
    void SetLevelWindow(int min, int max);
    void SetLevelMin(int v);
    void SetLevelMax(int v);
    // Every point := the floor of the unit in use; no repaint.
    void ClearSpectrum();
    // Shows a stored page (0.1 dBuV, + 20 dB per attenuator step).
    void LoadStoredSpectrum(const std::uint16_t* levels, int startMHz, int count, int attIndex,
                            const QDateTime& when);
    void UpdateSweepX();
    // The main window stored a block of the instrument's sweep (FreqIndex
    // from .. to): the display shows live data again and repaints the
    // block's strip and the sweep bar's change, nothing else. The areas are
    // asked for through ask when given (a window that paints them with the
    // status that follows), else updated at once.
    using AreaAsk = std::function<void(QWidget*, const QRect&)>;
    void LiveBlockStored(int from, int to, const AreaAsk& ask = {});
    void InvalidateRange(int from, int to);
    void InvalidateLabelStrip();
    void InvalidatePlot();
    void SetBackgroundColor(const QColor& c);
    void SetScaleFontColor(const QColor& c);
    int XToFreqIndex(int x) const;
    int FreqIndexToX(int f) const;
    // The rectangle InvalidateRange repaints for a FreqIndex range.
    QRect RangeRect(int from, int to) const;
    // The part of the sweep bar's rows that changed since the last paint (empty when none).
    QRect LabelStripRect() const;

    // Offset of the level unit in use (LevelUnit), 0.1 dB.
    int GraphLevelOffset() const { return Spectrum::UnitOffset(::LevelUnit); }
    // The channel table whose names the strip shows (the program's by default).
    void SetChannelTable(const ChannelTable* table) { m_table = table; update(); }

    // Draws the whole graph, or what of it lies in `dirty`, onto a painter
    // whose device is this window's size (the window itself, a picture).
    void DrawGraph(QPainter& p, const QRect& dirty);
    // The layout for the current size, windows, unit and table (cached).
    const GraphLayout& Layout();
    GraphFrame Frame() const;

    // Fields other windows write.
    bool FBelowThreshold = false;
    bool FThresholdOn = false;
    double FThreshold = 0;
    int FSweepX = 0;
    int FMouseDownX = 0;
    int FMouseDownY = 0;
    // The channel-name strip. When FChanNamesSource is set (the Data Logger's
    // copy follows the main copy), it decides instead of FChanNamesOn.
    bool FChanNamesOn = false;
    std::function<bool()> FChanNamesSource;
    std::function<void(QObject* sender)> FOnLabelsChange;
    // What the painter places: the markers of FLabels with their flag positions.
    std::vector<GraphMarker> FMarkers;
    bool FMarkersShown = false;

    // ---- markers ---------------------------------------------------------
    // The marker list (the markers window shows it). The embedded copy has
    // none: it keeps FLabels empty and its marker actions disabled.
    MarkerModel FLabels;
    bool HasLabelList() const { return !m_embedded; }
    // Adds a marker (number 0: the first free number); no limit here.
    void AddLabel(int freqIndex, int number);
    // Flags shown or hidden with the markers panel.
    void ShowLabels(bool visible);
    // Moves every flag to where its marker is drawn now.
    void PlaceLabels();
    TFLabel* FlagOf(int markerId) const;
    std::vector<TFLabel*> Flags() const;
    // Drag handlers installed on every flag.
    void TrackLabel(TFLabel* flag, int oldLeft, int& newLeft);
    void EndLabelTracking(TFLabel* flag, bool moved);
    void LabelsMouseDown(TFLabel* flag, Qt::KeyboardModifiers mods);
    bool AddLabelMode() const;
    // Attenuation of the data the graph draws, dB (0 for a stored page).
    int DataAttenuation() const { return drawAtten(); }
    // The level the curve shows at a FreqIndex, 0.1 dB in the unit in use
    // (the readout's level).
    int ShownLevel(int freqIndex) const;
    // The level shown for a marker, in its hint and in the markers list: the
    // level read by the marker scan when there is one, else ShownLevel.
    int LabelLevel(const Marker& m) const;
    // Visibility of the main window's markers panel (unset: shown).
    std::function<bool()> FLabelsPanelVisible;

    // Marker scan: the frequencies, in list order, that the request handler
    // copies into the marker request; remembers which marker each one was.
    std::vector<int> MarkerScanFrequencies();
    // One answer of the marker scan: the levels (0.1 dBuV) of the MHz that
    // holds marker `index` of the copied list, the marker at `position`
    // (0 .. 7). A marker deleted or moved since the copy is left alone.
    void StoreMarkerLevel(int index, const std::uint16_t* levels, int count, int position);

    // ---- file sections ---------------------------------------------------
    // Replaces [Spectrogram], [Spectrogram.Data] and [Labels] in the file
    // held in memory; the caller writes the file.
    void SaveSpectrum(MemIniFile& file, const SpectrumFiles::Progress& progress = {});
    bool SaveLabels(MemIniFile& file, const SpectrumFiles::Progress& progress = {});
    // Reads the spectrum and the markers; they replace what is shown only
    // when both were read. False (and "Error of loading from a file!" with the
    // last percent reported) on a bad frequency window. `read`, when given,
    // is the file's spectrum already read with this display's level offset
    // over its present points: it is taken instead of reading it again.
    bool LoadSpectrum(const MemIniFile& file, const SpectrumFiles::Progress& progress = {},
                      SpectrumFiles::SpectrumRead* read = nullptr);
    bool LoadLabels(const MemIniFile& file, const SpectrumFiles::Progress& progress = {});
    // Marker files "*.rql": the writer keeps the file's other sections and
    // reports a failure; the reader reports an unreadable file.
    bool SaveLabelsToFile(const QString& path);
    bool LoadLabelsFromFile(const QString& path, const SpectrumFiles::Progress& progress = {});
    // The main window's file dialog: title, filter, save or open; gives the
    // chosen path or an empty text. Unset: a plain file dialog.
    std::function<QString(const QString& title, const QString& filter, bool save)> FChooseFile;
    // The error box (beep, message, application title); tests replace it.
    std::function<void(const QString& text)> FErrorBox;
    TActionList* Actions = nullptr;

    // Colours (the main window's colour style and the Data Logger set them).
    QColor FBgColor = Qt::black;
    QColor FLineColor = QColor(255, 255, 0);
    QColor FScaleFontColor = QColor(255, 255, 0);
    QColor FGridColor = QColor(192, 192, 192);
    QColor FGridColor2 = QColor(192, 192, 192);
    QColor FScaleColor = QColor(255, 255, 0);
    QColor FScaleColor2 = QColor(255, 255, 0);
    QColor SpectrumPlotColor = Qt::black;    // fill of the plot
    QColor FMarkerNumberColor = QColor(192, 192, 192); // "Grid a graphics" of the colour table
    // Window background: a vertical gradient; both invalid = FBgColor.
    QColor FGradientTop;
    QColor FGradientBottom;
    QColor MarkerColor = QColor(255, 255, 0);
    QColor SelectedMarkerColor = QColor(255, 0, 0);

    // Components.
    QLabel* Label1 = nullptr;   // readout line
    QLabel* FLabel = nullptr;   // frequency above a dragged marker
    QLabel* Markers = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* Panel1 = nullptr;  // tool bar panel, never shown
    QToolBar* GraphToolsBar = nullptr;
    QToolButton* ForceOnLabelsListChange = nullptr;
    TAction* ActionDeleteLabel = nullptr;
    TAction* ActionAddLabelMode = nullptr;
    TAction* ActionSaveAs = nullptr;
    TAction* ActionSaveLabelsAs = nullptr;
    TAction* ActionLoadLabels = nullptr;
    TAction* ActionESCaddLable = nullptr;
    QMenu* PopupMenu1 = nullptr; // null in the embedded copy
    QTimer* ChangeBound = nullptr;

    // ---- navigation, readout, threshold test, picture, exports (GraphScreenNav.cpp)
    // The mouse: arrow zones on a press (repeated while the button is held
    // still), the readout and the zone cursors on a move.
    void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void FormMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void FormMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The readout again after new levels or a change of unit: where the mouse
    // is over the graph, else where it read last; nothing while no readout
    // is shown (the user has not pointed at the graph).
    void RefreshReadout();
    void ChangeBoundTimer();
    // After the blocks of a sweep (technological mode): compares the window's
    // maximum with thresholdDb and writes a crossing to FTestReport.
    void CheckThreshold(int thresholdDb);
    // The graph with its caption line, as saved by SaveAsBitmap.
    QImage Picture();
    // Saves Picture() as a BMP file; false after the failure was shown.
    bool SaveAsBitmap(const QString& fileName);
    // The text exports; false after the failure was shown.
    bool ExportText(const QString& fileName);
    bool ExportCsv(const QString& fileName);
    bool ExportTabText(const QString& fileName);
    // "Save as...": asks for a file through FAskSaveFile and exports by its type.
    void ActionSaveAsExecute();
    // The main window's actions behind the menu items "Markers panel"
    // (N8), "Chart" (N15) and "Table" (N2).
    void LinkMenuItems(QAction* showLabels, QAction* showChart, QAction* showTable);
    // The attenuation the levels are shown with: the data's for live data,
    // 0 for a stored page and in the embedded copy.
    int DataAtten() const { return drawAtten(); }
    // What the exports write in their headers.
    SpectrumExportContext ExportContext() const;

    // Passes a frequency window chosen in the arrow zones on (the channel
    // display and the main window's ApplyBand, which sets the main graph's
    // window). Without it the main copy sets its own window.
    std::function<void(int fmin, int fmax, int lmin, int lmax)> FOnBandChange;
    // The main window's device type, serial number, TV system and the
    // Data Logger's page title, for the export headers and the picture.
    std::function<ExportHeaderInfo()> FHeaderInfo;
    // The test protocol (opened by the technological mode); none: nothing written.
    GraphThreshold::ProtocolWriter FTestReport;
    // The time of exports and protocol lines (tests give their own).
    std::function<QDateTime()> FClock;
    // Beep and error box; tests replace it.
    // The program's file dialog, installed by the main window: title and
    // filter in, the chosen file and the mask of its type out (nothing when
    // cancelled). It also remembers the chosen folder.
    struct SaveChoice {
        QString fileName;
        QString mask;
    };
    std::function<std::optional<SaveChoice>(const QString& title, const QString& filter)> FAskSaveFile;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct LayoutKey {
        int W, H, fmin, fmax, lmin, lmax, divs, unit;
        QString unitText, mhzText;
        QChar sep;
        bool names;
        const ChannelTable* table;
        quint64 revision;
        QString fontKey;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey currentKey() const;
    bool chanNamesOn() const;
    int drawAtten() const;
    void buildComponents();
    void setupNavigation();
    void zoneStep(int x, int y, bool repeat);
    void passOnWindow(int fmin, int fmax, int lmin, int lmax);
    bool writeExport(const QString& fileName, const QByteArray& bytes);
    void showError(const QString& text);
    void drawMarkers(QPainter& p, const GraphFrame& fr, const TextMetrics& tm);
    // Places marker `row` and brings its hint up to date.
    MarkerPlacement placeMarker(std::size_t row, const TextMetrics& tm);
    // The measures of the scale font, the widths of its texts kept.
    TextMetrics scaleMetrics();
    void moveFlags();
    void syncFlags();
    void syncSelection();
    void updateMarkerActions();
    void setAddLabelMode(bool on);
    QString chooseFile(const QString& title, bool save);
    void labelsChanged();
    void drawTextItem(QPainter& p, const TextItem& t);

    // The 9-point font of UIFontName (rebuilt when the name changes).
    const QFont& scaleFont();

    DisplayDeviceLink m_device;
    bool m_embedded = false;
    QFont m_font;
    QFont m_labelFont; // the level labels' size of m_font
    QString m_fontName;
    const ChannelTable* m_table = nullptr;
    GraphLayout m_layout;
    LayoutKey m_layoutKey{};
    bool m_layoutValid = false;
    std::vector<QPoint> m_points;
    std::vector<QLine> m_lines;
    int m_sweepPainted = GraphMargins{}.L; // sweep bar end as last painted (no bar yet)
    QHash<QString, QStaticText> m_staticTexts;
    QHash<QString, int> m_textWidths; // of the scale font
    int m_textHeight = 0;
    std::map<int, TFLabel*> m_flags;
    int m_draggingId = 0;
    QPoint m_readoutPos; // where the readout read last
    bool m_flagMoveQueued = false;
    std::vector<int> m_scanIds;
    std::vector<int> m_scanFreqs;
};
