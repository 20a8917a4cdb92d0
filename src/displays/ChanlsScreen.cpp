/*
 * Shows the channel diagram as a widget: it paints the columns, places the pointers, flag and
 * readout labels, and passes mouse, menu and file actions on. FData holds the columns and windows,
 * while the channel table and LevelUnit are shared with the rest of the program. A click goes
 * through FData.HitTest to selectColumn, which updates the flag, the readout and the attached
 * channel list. Painting collects its input from FData and the child widgets, lets
 * ComputeChanlsLayout work out the geometry and then only draws the result. After a change of the
 * channel table the columns stay as they were until SetPlan is called.
 */
#include "displays/ChanlsScreen.h"
#include "displays/DisplayTexts.h"
#include "displays/FontMeasures.h"
#include "displays/ValuePanel.h"

#include "device/FreqPlanRecord.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

// The constructor does not set this pointer, but the destructor clears it when it refers to the
// display being destroyed.
TChanalsDisplay* ChanalsDisplay = nullptr;
// Tenths that turn a column's Level into an axis value, for example 600 in dBmV. placeFlag and
// DrawDiagram refresh it from LevelUnit before they use it, so between those calls it can lag
// behind a change of unit.
int ChanLevelOffset = 0;

namespace {




// A cosmetic pen stays one pixel wide whatever scaling the painter has.
QPen sharpPen(const QColor& c)
{
    QPen pen(c);
    pen.setCosmetic(true);
    pen.setWidth(1);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// One-pixel lines from their first to their last pixel, both included, as
// the layout gives them (a pen's caps would leave out or add the end pixel).
void hLine(QPainter& p, int x1, int x2, int y, const QColor& c)
{
    // A QRect built from two points includes both of them, so x1 = 10 and x2 = 12 fill three
    // pixels. The min and max allow the ends in either order, as a reversed rectangle would not be
    // valid.
    p.fillRect(QRect(QPoint(std::min(x1, x2), y), QPoint(std::max(x1, x2), y)), c);
}
void vLine(QPainter& p, int x, int y1, int y2, const QColor& c)
{
    p.fillRect(QRect(QPoint(x, std::min(y1, y2)), QPoint(x, std::max(y1, y2))), c);
}

// Changes a copy of the label's own palette, so its other colours survive. A label treated this
// way no longer follows the parent's text colour.
void setTextColour(QLabel* l, const QColor& c)
{
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}

} // namespace

TChanalsDisplay::TChanalsDisplay(QWidget* parent, DisplayDeviceLink device,
                                 const QString& tvSystemsFolder, bool hidePointers)
    : QWidget(parent), m_device(std::move(device)), m_tvSystemsFolder(tvSystemsFolder)
{
    setObjectName(QStringLiteral("ChanalsDisplay"));
    // Qt does not clear the background with this attribute, so paintEvent has to cover the whole
    // widget on each call.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(Chanls::kMinHeight);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change over a bar.
    setMouseTracking(true);
    setFont(scaleFont());
    ChanCombo = new QComboBox(this);
    ChanCombo->setObjectName(QStringLiteral("ChanCombo"));
    ChanCombo->hide();
    buildComponents();
    // The program starts with a damaged channel table too: without channels,
    // and with the message for the owner to show.
    try {
        LoadTVSystem(0);
    } catch (const ChannelTableError& e) {
        m_damagedTable = e.message();
        // An empty table replaces whatever the failed load left behind, so the lookups work on a
        // defined state.
        FreqAndChannTable().SetEntries({}, QString());
        FTVSystemNo = 0;
        tableChanged();
    }

    // The window setters move the level pointers only vertically and, with false, leave the
    // frequency pointers alone. The starting places along the other axis therefore have to be set
    // here.
    const ChanlsFrame f = Frame();
    FLeftPointer->move(f.L, f.H - f.B + 4);
    FRightPointer->move(f.W - f.R - FRightPointer->width(), f.H - f.B + 4);
    FMaxPointer->move(f.L - FMaxPointer->width(), FMaxPointer->y());
    FMinPointer->move(f.L - FMinPointer->width(), FMinPointer->y());
    SetFreqWindow(Chanls::kFreqIndexMin, Chanls::kFreqIndexMax, false);
    SetLevelWindow(Chanls::kAxisMin, Chanls::kAxisMax);
    // Hiding the pointers also turns off the window band, because DrawDiagram asks whether
    // FLeftPointer is visible.
    for (QWidget* w : {static_cast<QWidget*>(FLeftPointer), static_cast<QWidget*>(FRightPointer),
                       static_cast<QWidget*>(FMaxPointer), static_cast<QWidget*>(FMinPointer)})
        w->setVisible(!hidePointers);
    ResetLevels();
}

TChanalsDisplay::~TChanalsDisplay()
{
    // Another display may have taken over the global pointer by now, and that entry must stay.
    if (ChanalsDisplay == this)
        ChanalsDisplay = nullptr;
}

void TChanalsDisplay::buildComponents()
{
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        // Clicks on a readout text pass through to the display underneath.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setAttribute(Qt::WA_TranslucentBackground);
        setTextColour(l, FScaleFontColor);
        return l;
    };
    Label1 = label("Label1");
    Label3 = label("Label3");
    Label4 = label("Label4");
    Label5 = label("Label5");
    Label6 = label("Label6");
    Label7 = label("Label7");
    Label8 = label("Label8");
    PlanNameLabel = label("PlanNameLabel");
    // Undoes the click-through setting made by the helper, since this label acts as a button: its
    // mouse release reaches eventFilter, which opens the plan selection.
    PlanNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    PlanNameLabel->setCursor(Qt::PointingHandCursor);
    PlanNameLabel->installEventFilter(this);

    LeftFL = MakeValuePanel(this, "LeftFL", 33, 17);
    RightFL = MakeValuePanel(this, "RightFL", 33, 17);
    SerialN = new QLabel(this);
    SerialN->setObjectName(QStringLiteral("SerialN"));
    SerialN->hide();

    FLeftPointer = new TFPointer(this);
    FLeftPointer->setObjectName(QStringLiteral("FLeftPointer"));
    FRightPointer = new TFPointer(this);
    FRightPointer->setObjectName(QStringLiteral("FRightPointer"));
    FMaxPointer = new TDBPointer(this);
    FMaxPointer->setObjectName(QStringLiteral("FMaxPointer"));
    FMinPointer = new TDBPointer(this);
    FMinPointer->setObjectName(QStringLiteral("FMinPointer"));
    FChanFlag = new TFLabelCh(this);
    FChanFlag->setObjectName(QStringLiteral("FChanFlag"));
    // The callback is looked up when the flag is pressed, so ChanBox can be connected after
    // construction.
    FChanFlag->OnPress = [this] {
        if (ChanBox.focus)
            ChanBox.focus();
    };

    ActionSaveAs = new QAction(TranslateText("Save as..."), this);
    ActionSaveAs->setObjectName(QStringLiteral("ActionSaveAs"));
    ActionSaveAs->setEnabled(false); // enabled when the diagram exports are installed
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    MenuItem7 = new QMenu(TranslateText("Report"), this);
    MenuItem7->setObjectName(QStringLiteral("MenuItem7"));
    rebuildMenu();
}

// Builds both menus from scratch, so it can be called again without doubling entries. Null actions
// are left out, which lets buildComponents call it before SetMenuActions has supplied them.
void TChanalsDisplay::rebuildMenu()
{
    PopupMenu2->clear();
    MenuItem7->clear();
    if (N1)
        PopupMenu2->addAction(N1);
    if (MenuItem9)
        MenuItem7->addAction(MenuItem9);
    if (MenuItem8)
        MenuItem7->addAction(MenuItem8);
    PopupMenu2->addMenu(MenuItem7);
    PopupMenu2->addAction(ActionSaveAs);
}

void TChanalsDisplay::SetMenuActions(QAction* selectPlan, QAction* showChanDiagram,
                                     QAction* showChanTable)
{
    N1 = selectPlan;
    MenuItem9 = showChanDiagram;
    MenuItem8 = showChanTable;
    rebuildMenu();
}

// ---- channel table ------------------------------------------------------------

void TChanalsDisplay::LoadTVSystem(int number)
{
    // Negative numbers stand for the system read from the device, which FTVSystemNo records as -1.
    if (number < 0) {
        BuildFromDeviceTVSystem();
        return;
    }
    // If LoadFile throws, the number and the channel combo keep their former values, because both
    // are updated after it.
    FreqAndChannTable().LoadFile(TvSystemFileName(m_tvSystemsFolder, number));
    FTVSystemNo = number;
    tableChanged();
}

void TChanalsDisplay::BuildFromDeviceTVSystem()
{
    // Without a device callback an empty description is used.
    BuildFromDeviceTVSystem(m_device.tvSystem ? m_device.tvSystem() : TTvSysInfo{});
}

void TChanalsDisplay::BuildFromDeviceTVSystem(const TTvSysInfo& sys)
{
    FreqAndChannTable().LoadTvSystem(sys);
    FTVSystemNo = -1;
    // The combo and the panel are brought up to date first, so a handler of FOnApplyTVSystem
    // already finds the new table in place. Loading a system by file number does not call that
    // handler.
    tableChanged();
    if (FOnApplyTVSystem)
        FOnApplyTVSystem(this);
}

// Refreshes only what shows the table itself. The columns in FData keep the names and channel
// numbers of the former table until SetPlan runs.
void TChanalsDisplay::tableChanged()
{
    const ChannelTable& table = FreqAndChannTable();
    ChanCombo->clear();
    ChanCombo->addItems(table.DisplayNames());
    if (Panel1)
        Panel1(table.SystemName().trimmed());
}

int TChanalsDisplay::ChannelAtFreq(int freqIndex)
{
    return FreqAndChannTable().ChannelAtFreq(freqIndex);
}

int TChanalsDisplay::ChannelByFrequency(int freqIndex)
{
    return FreqAndChannTable().ChannelByFrequency(freqIndex);
}

QString TChanalsDisplay::ChannelShortName(int index)
{
    return FreqAndChannTable().ChannelShortName(index);
}

int TChanalsDisplay::FChanCount() const
{
    return FreqAndChannTable().FChanCount();
}

// ---- columns and windows --------------------------------------------------------

ChanlsFrame TChanalsDisplay::Frame() const
{
    // Built anew on each call, so the size cannot be out of date. The margins are the defaults of
    // ChanlsFrame: a width of 600 leaves a plot of 600 - 48 - 29 = 523 pixels.
    ChanlsFrame f;
    f.W = width();
    f.H = height();
    return f;
}

void TChanalsDisplay::fillChanBox()
{
    if (ChanBox.setLines)
        ChanBox.setLines(FData.ChannelLines(TextFormat::SystemDecimalSeparator()));
    // The lines have to be there before one is selected, and an empty list gets no selection.
    if (ChanBox.select && FData.FColumnCount > 0)
        ChanBox.select(0);
}

void TChanalsDisplay::SetPlan(const TNotebookFreqPlan010* plan)
{
    FData.SetPlan(plan, FreqAndChannTable(), ::LevelUnit);
    fillChanBox();
    // The flag keeps its column number if the new plan still has it. With the flag on column 35
    // and a new plan of 20 points it goes to column 0, and without columns to -1, which hides it.
    if (!FData.validColumn(FChanFlag->FColumn))
        FChanFlag->FColumn = FData.FColumnCount > 0 ? 0 : -1;
    placePlanName();
    placeFlag();
    update();
}

// Limits both ends to 5 .. 900 MHz but does not check their order. With movePointers false only
// the stored window changes, and the pointers and value panels stay where they are.
void TChanalsDisplay::SetFreqWindow(int from, int to, bool movePointers)
{
    from = std::clamp(from, Chanls::kFreqIndexMin, Chanls::kFreqIndexMax);
    to = std::clamp(to, Chanls::kFreqIndexMin, Chanls::kFreqIndexMax);
    FData.FFreqMin = from;
    if (movePointers) {
        FLeftPointer->move(FreqIndexToX(from), FLeftPointer->y());
        LeftFL->move(FreqIndexToX(from), LeftFL->y());
    }
    FData.FFreqMax = to;
    if (movePointers) {
        // FreqIndexToX subtracts the left pointer's hot spot here too, so both pointers need the
        // same FHotX for the right tip to be exact.
        FRightPointer->move(FreqIndexToX(to), FRightPointer->y());
        RightFL->move(FreqIndexToX(to), RightFL->y());
    }
    InvalidatePlot();
}

// Moves the pointer so that its tip is on the row of the level. DrawDiagram takes the band from
// the pointers and not from FLevelMax, so the two have to be changed together.
void TChanalsDisplay::SetLevelMax(int v)
{
    FData.FLevelMax = v;
    FMaxPointer->move(FMaxPointer->x(), LevelToY(v) - FMaxPointer->FHotY);
    InvalidatePlot();
}

void TChanalsDisplay::SetLevelMin(int v)
{
    FData.FLevelMin = v;
    // DrawDiagram ends the band one row above the tip, so the extra pixel includes the level's own
    // row. For level 600 in a 240-row plot the tip is at 139 and the band's last row is 138.
    FMinPointer->move(FMinPointer->x(), LevelToY(v) - FMinPointer->FHotY + 1);
    InvalidatePlot();
}

void TChanalsDisplay::SetLevelWindow(int min, int max)
{
    FData.FLevelMin = min;
    FMinPointer->move(FMinPointer->x(), LevelToY(min) - FMinPointer->FHotY);
    // Setting the upper limit last also requests the repaint for both.
    SetLevelMax(max);
}

// Changes the data only. The flag and the picture follow with the next placeFlag and update.
void TChanalsDisplay::ResetLevels()
{
    FData.ResetLevels(::LevelUnit);
}

// A column outside the range gives empty texts, so passing -1 clears the readout.
void TChanalsDisplay::ShowChannelInfo(int column)
{
    const ChannelInfoTexts t = FData.ChannelInfo(column, ::LevelUnit, TextFormat::SystemDecimalSeparator());
    Label1->setText(t.Label1);
    Label3->setText(t.Label3);
    Label4->setText(t.Label4);
    Label5->setText(t.Label5);
    Label6->setText(t.Label6);
    Label7->setText(t.Label7);
    Label8->setText(t.Label8);
    layoutReadout();
}

void TChanalsDisplay::layoutReadout()
{
    // One line in the top margin, right of the level unit; empty texts take no room.
    int x = Frame().L + 40;
    // Labels need adjustSize before their width is used. With widths of 50, empty and 30 they
    // start at 88, 142 and 142, so an empty text leaves no double gap.
    for (QLabel* l : {Label1, Label3, Label4, Label5, Label6, Label7, Label8}) {
        l->adjustSize();
        l->move(x, 1);
        x += l->text().isEmpty() ? 0 : l->width() + 4;
    }
}

void TChanalsDisplay::placePlanName()
{
    // The label is aligned by its right edge with the plot, so this has to run again after its
    // text or the window width changes.
    PlanNameLabel->adjustSize();
    const ChanlsFrame f = Frame();
    PlanNameLabel->move(f.W - f.R - PlanNameLabel->width(), 1);
}

int TChanalsDisplay::XToFreqIndex(int x) const
{
    return ChanlsMap::XToFreqIndex(Frame(), x);
}

int TChanalsDisplay::FreqIndexToX(int f) const
{
    return ChanlsMap::FreqIndexToX(Frame(), f, FLeftPointer->FHotX);
}

int TChanalsDisplay::YToLevel(int y) const
{
    return ChanlsMap::YToLevel(Frame(), y);
}

int TChanalsDisplay::LevelToY(int v) const
{
    return ChanlsMap::LevelToY(Frame(), v);
}

void TChanalsDisplay::InvalidatePlot()
{
    // Leaves the margins out. A change to the scales, the captions or the background needs a full
    // update.
    update(Frame().plotRect());
}

QString TChanalsDisplay::ChannelTypeLetter(int column) const
{
    return FData.ChannelTypeLetter(column);
}

QString TChanalsDisplay::ColumnPlanName(int column) const
{
    return FData.ColumnPlanName(column);
}

void TChanalsDisplay::SetBackgroundColor(const QColor& c)
{
    FBgColor = c;
    update();
}

void TChanalsDisplay::SetLineColor1(const QColor& c)
{
    FLineColor1 = c;
    update();
}

void TChanalsDisplay::SetLineColor2(const QColor& c)
{
    FLineColor2 = c;
    update();
}

void TChanalsDisplay::SetLineColor3(const QColor& c)
{
    FLineColor3 = c;
}

void TChanalsDisplay::SetScaleFontColor(const QColor& c)
{
    FScaleFontColor = c;
    // The labels carry their own palettes and do not read FScaleFontColor, so they have to be
    // recoloured one by one.
    for (QLabel* l : {Label1, Label3, Label4, Label5, Label6, Label7, Label8, PlanNameLabel})
        setTextColour(l, c);
    update();
}

int TChanalsDisplay::requestAtten() const
{
    // Without a request callback the attenuation counts as 0 dB.
    return FRequestAtten ? FRequestAtten() : 0;
}

// ---- sizes ------------------------------------------------------------------------

int TChanalsDisplay::FormCanResize(int proposedHeight)
{
    // Only announces the snapped height through sizeHint and returns it. The caller does the
    // resizing, as LoadSettings does.
    const HeightSnap s = ChanlsModel::SnapHeight(Frame(), proposedHeight);
    FMaxPointer->FSnap = s.snap;
    FMinPointer->FSnap = s.snap;
    m_wantedHeight = s.height;
    updateGeometry();
    return s.height;
}

QSize TChanalsDisplay::sizeHint() const
{
    return QSize(600, m_wantedHeight);
}

void TChanalsDisplay::placeFlag()
{
    // Has to come before the flag's row is worked out, because the unit may have changed since the
    // last call.
    ChanLevelOffset = Chanls::UnitOffset(::LevelUnit) - Chanls::kAxisMin;
    ChanlsLayoutInput in;
    in.frame = Frame();
    in.model = &FData;
    in.levelUnit = ::LevelUnit;
    in.flagColumn = FChanFlag->FColumn;
    in.flagWidth = FChanFlag->width();
    in.flagHeight = FChanFlag->height();
    if (FData.validColumn(in.flagColumn)) {
        const TFreqAndChann& c = FData.FColumns[static_cast<std::size_t>(in.flagColumn)];
        // Centres the flag on the bar and leaves two free rows above its top. For a 9 by 8 flag
        // and axis level 600 in a 240-row plot that is x - 4 and 138 - 8 - 2 = 128. The next paint
        // may correct the place from the full layout.
        FChanFlag->move(ChanlsMap::ColumnX(in.frame, c.FreqIndex) - in.flagWidth / 2,
                        LevelToY(c.Level + ChanLevelOffset) - in.flagHeight - 2);
        FChanFlag->show();
    } else {
        FChanFlag->hide();
    }
}

void TChanalsDisplay::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const ChanlsFrame f = Frame();
    if (RoundCorners) {
        // The shape starts one pixel inside the widget, so the outermost pixels are cut off along
        // with the corners.
        QPainterPath path;
        path.addRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 3, 3);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    // Pixels per 10 dB for the actual height, for example 20 for a plot of 240 rows. This replaces
    // the value FormCanResize derived from the proposed height.
    const int snap = TextFormat::MulDiv(100, std::max(0, f.PH()), Chanls::kAxisMax - Chanls::kAxisMin);
    FMaxPointer->FSnap = snap;
    FMinPointer->FSnap = snap;
    // The vertical place is set here, as SetFreqWindow keeps the pointers' y.
    FLeftPointer->move(FLeftPointer->x(), f.H - f.B + 4);
    FRightPointer->move(FRightPointer->x(), f.H - f.B + 4);
    // The windows are stored as frequencies and levels, so the pointers are worked out anew from
    // them and repeated resizing adds up no rounding errors.
    SetFreqWindow(FData.FFreqMin, FData.FFreqMax, true);
    SetLevelWindow(FData.FLevelMin, FData.FLevelMax);
    placePlanName();
    placeFlag();
    layoutReadout();
    update();
}

// ---- mouse ------------------------------------------------------------------------

void TChanalsDisplay::selectColumn(int column, bool doubleClick)
{
    // HitTest gives -1 when a click misses the bars, and the current selection then stays.
    if (!FData.validColumn(column))
        return;
    // placeFlag reads FColumn, so the number has to be set before it.
    FChanFlag->FColumn = column;
    placeFlag();
    FChanFlag->SetActive(true);
    ShowChannelInfo(column);
    if (ChanBox.select)
        ChanBox.select(column);
    // Called after the flag, the readout and the list have changed, so the handler finds the
    // column already selected.
    if (doubleClick && FOnChannelDblClick)
        FOnChannelDblClick(column);
    InvalidatePlot();
}

void TChanalsDisplay::mousePressEvent(QMouseEvent* e)
{
    if (ChanBox.focus)
        ChanBox.focus();
    const QPoint pos = e->position().toPoint();
    // Where bars overlap, the column with the highest index wins.
    selectColumn(FData.HitTest(Frame(), pos.x(), pos.y(), ::LevelUnit).last, false);
}

// Qt sends a normal press before this event, so mousePressEvent has usually selected the column
// already. This call repeats that and adds the double-click callback.
void TChanalsDisplay::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (ChanBox.focus)
        ChanBox.focus();
    const QPoint pos = e->position().toPoint();
    selectColumn(FData.HitTest(Frame(), pos.x(), pos.y(), ::LevelUnit).last, true);
}

void TChanalsDisplay::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // Either end of the hit would do here, since both are -1 together.
    const bool hit = FData.HitTest(Frame(), pos.x(), pos.y(), ::LevelUnit).first >= 0;
    setCursor(hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TChanalsDisplay::contextMenuEvent(QContextMenuEvent* e)
{
    // popup returns at once, and the chosen action reports through its own signal.
    PopupMenu2->popup(e->globalPos());
}

bool TChanalsDisplay::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the release from the label itself. Other events take the normal path.
    if (watched == PlanNameLabel && event->type() == QEvent::MouseButtonRelease) {
        if (FOnSelectPlan)
            FOnSelectPlan();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- files ------------------------------------------------------------------------

bool TChanalsDisplay::SaveData(MemIniFile& file, const ChanlsModel::Progress& progress)
{
    // Fills the sections of the given file object and does not call updateFile, which is up to the
    // caller.
    FData.SaveData(file, ::LevelUnit, progress);
    return true;
}

bool TChanalsDisplay::LoadData(MemIniFile& file, const ChanlsModel::Progress& progress)
{
    // The table's channel count is the number of rows to expect when the file does not name one.
    const bool ok = FData.LoadData(file, ::LevelUnit, FChanCount(), progress);
    // Needed after a failure too, because the model has then gone back to the full frequency range
    // and the pointers must show it.
    SetFreqWindow(FData.FFreqMin, FData.FFreqMax, true);
    // A failed load leaves the columns alone, so the list, the flag's column and the readout are
    // still right.
    if (ok) {
        fillChanBox();
        FChanFlag->FColumn = FData.FColumnCount > 0 ? 0 : -1;
        ShowChannelInfo(FChanFlag->FColumn);
    }
    placeFlag();
    update();
    return ok;
}

ChanlsSettings TChanalsDisplay::CurrentSettings() const
{
    ChanlsSettings s;
    s.FminIndex = FData.FFreqMin;
    s.FmaxIndex = FData.FFreqMax;
    s.Umin = FData.FLevelMin;
    s.Umax = FData.FLevelMax;
    s.HSize = height();
    return s;
}

bool TChanalsDisplay::SaveSettings(MemIniFile* settings)
{
    if (!settings)
        return false;
    ChanlsModel::WriteSettings(*settings, CurrentSettings());
    return settings->updateFile();
}

// Returns true whenever settings are given, since ReadSettings replaces unusable values by
// defaults.
bool TChanalsDisplay::LoadSettings(MemIniFile* settings)
{
    if (!settings)
        return false;
    const ChanlsSettings s = ChanlsModel::ReadSettings(*settings);
    // The pointers are not moved here. If the size changes below, resizeEvent places them from the
    // stored window.
    SetFreqWindow(s.FminIndex, s.FmaxIndex, false);
    SetLevelWindow(s.Umin, s.Umax);
    // The stored height is snapped once more: without an entry, the default of 100 is raised to
    // 166 and then snapped to 170.
    resize(width(), FormCanResize(s.HSize));
    return true;
}

// ---- painting ---------------------------------------------------------------------

const QFont& TChanalsDisplay::scaleFont()
{
    // Both fonts are rebuilt only when the interface font changes or no family is set. m_nameFont
    // is filled in the same branch, so scaleFont has to run before that font is used.
    if (m_fontName != UIFontName || m_font.family().isEmpty()) {
        m_fontName = UIFontName;
        m_font = QFont(UIFontName.isEmpty() ? QStringLiteral("Tahoma") : UIFontName, 9);
        m_font.setStyleHint(QFont::SansSerif);
        // The upright names take the default face of the system at 8 points.
        m_nameFont = QFont();
        m_nameFont.setPointSize(8);
    }
    return m_font;
}

void TChanalsDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QBrush bg(FBgColor);
    // The gradient needs both colours. If one is missing, the plain background colour covers the
    // widget.
    if (FGradientTop.isValid() && FGradientBottom.isValid()) {
        QLinearGradient grad(0, 0, 0, height());
        grad.setColorAt(0, FGradientTop);
        grad.setColorAt(1, FGradientBottom);
        bg = QBrush(grad);
    }
    p.fillRect(rect(), bg);
    DrawDiagram(p);
}

void TChanalsDisplay::DrawDiagram(QPainter& p)
{
    // Called for its effect on m_font and m_nameFont, which the metrics below need.
    scaleFont();
    const QFontMetrics fm(m_font, this);
    const QFontMetrics nfm(m_nameFont, this);
    const ChanlsFrame f = Frame();
    const int L = f.L, R = f.R, T = f.T, B = f.B, W = f.W, H = f.H;

    ChanLevelOffset = Chanls::UnitOffset(::LevelUnit) - Chanls::kAxisMin;
    // Only x is set, so that the triangles end at the level axis. Their rows belong to the level
    // setters.
    FMaxPointer->move(L - FMaxPointer->width(), FMaxPointer->y());
    FMinPointer->move(L - FMinPointer->width(), FMinPointer->y());

    ChanlsLayoutInput in;
    in.frame = f;
    in.model = &FData;
    in.levelUnit = ::LevelUnit;
    in.atten = requestAtten();
    in.flagColumn = FChanFlag->FColumn;
    in.flagWidth = FChanFlag->width();
    in.flagHeight = FChanFlag->height();
    in.unitText = LevelUnitText(::LevelUnit);
    in.mhzText = TxtMHz;
    in.decimalSeparator = TextFormat::SystemDecimalSeparator();
    // The level labels of a wide face get a smaller size of it, so that they
    // fit between the window frame and the level pointers.
    const QFont labelFont = FitFont(m_font, ChanlsWidestLevelLabel(::LevelUnit, in.decimalSeparator),
                                    ChanlsLevelLabelRoom(f, in.pointerWidth), this);
    const QFontMetrics lfm(labelFont, this);
    const TextMetrics labelMetrics = MetricsOf(lfm);
    // The input holds only the addresses of these measures, so labelMetrics and captionMetrics
    // have to live until ComputeChanlsLayout returns.
    in.labelMetrics = &labelMetrics;
    // The unit text and the widest label differ in length, so the two may end up with different
    // sizes.
    const QFont captionFont = FitFont(m_font, in.unitText, ChanlsLevelLabelRoom(f, in.pointerWidth), this);
    const TextMetrics captionMetrics = MetricsOf(QFontMetrics(captionFont, this));
    in.captionMetrics = &captionMetrics;
    m_layout = ComputeChanlsLayout(in, MetricsOf(fm), MetricsOf(nfm));
    const ChanlsLayout& lay = m_layout;
    // The flag is a child widget and not part of the painting, so it is moved or shown only on a
    // change. This comes before the test for a valid layout, so the flag follows even when nothing
    // is drawn.
    if (lay.flagVisible) {
        if (FChanFlag->pos() != lay.flagPos)
            FChanFlag->move(lay.flagPos);
        if (!FChanFlag->isVisible())
            FChanFlag->show();
    } else if (FChanFlag->isVisible()) {
        FChanFlag->hide();
    }
    if (!lay.valid)
        return;

    // The early return above comes before this save, so save and restore stay paired.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(m_font);

    // Plot and the window band of the pointers.
    p.fillRect(lay.plot, StyleChanBackColor);
    // isVisibleTo also answers yes when the display itself is hidden, so a picture taken of it
    // still gets the band.
    if (FLeftPointer->isVisibleTo(this)) {
        // The band runs from the left tip to the pixel before the right one. At the full range the
        // right tip is on W - R, so the band ends on W - R - 1, the plot's last column.
        const QRect band(QPoint(FLeftPointer->x() + FLeftPointer->FHotX, FMaxPointer->y() + FMaxPointer->FHotY),
                         QPoint(FRightPointer->x() + FRightPointer->FHotX - 1,
                                FMinPointer->y() + FMinPointer->FHotY - 1));
        p.fillRect(band.intersected(lay.plot), StyleChanWindowColor);
    }
    // Frame: the plot's outermost rows and columns.
    hLine(p, L, W - R - 1, T, FGridColor2);
    vLine(p, W - R - 1, T, H - B - 1, FGridColor2);
    hLine(p, L, W - R - 1, H - B - 1, FGridColor2);
    vLine(p, L, T, H - B - 1, FGridColor2);

    // Grid, level axis, labels and ticks.
    for (int y : lay.gridY)
        hLine(p, L, L + f.PW() - 1, y, FGridColor);
    // The level axis is two pixels wide, and its right half covers the left frame line drawn just
    // before.
    vLine(p, L, T, H - B - 1, FScaleColor2);
    vLine(p, L - 1, T, H - B - 1, FScaleColor2);
    for (const HLine& t : lay.levelTicks)
        hLine(p, t.x1, t.x2, t.y, FScaleColor2);
    p.setPen(FScaleFontColor);
    // The labels were measured in this font, so drawing them in another one would put them beside
    // their places.
    p.setFont(labelFont);
    for (const TextItem& t : lay.levelLabels)
        p.drawText(QRect(t.rect.topLeft(), QSize(t.rect.width() + 2, t.rect.height())),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, t.text);
    p.setFont(m_font);

    // Bars: the outline colour first, then the inner strokes in the column's colour.
    const int YB = ChanlsMap::BottomRow(f);
    p.fillRect(QRect(QPoint(L, YB), QPoint(lay.baselineRight, YB)), FLineColor1);
    for (const ChanlsBar& b : lay.bars) {
        // Fills both pixel columns first. For a digital bar this colour stays visible in two
        // pixels, the top one of the left column and the bottom one of the right column; an
        // analogue bar is FLineColor1 throughout.
        p.fillRect(QRect(QPoint(b.x, b.top), QPoint(b.x + 1, b.bottom)), FLineColor1);
        const QColor c = b.digital ? FLineColor2 : FLineColor1;
        // A bar of one row has no inner part, and its strokes would be reversed rectangles. Such a
        // digital bar shows in FLineColor1 alone.
        if (b.bottom > b.top) {
            p.fillRect(QRect(QPoint(b.x, b.top + 1), QPoint(b.x, b.bottom)), c);
            p.fillRect(QRect(QPoint(b.x + 1, b.top), QPoint(b.x + 1, b.bottom - 1)), c);
        }
    }

    // Dots and upright names in the complement of the plot colour.
    p.setPen(QColor(255, 0, 0));
    p.setBrush(QColor(255, 255, 0));
    for (const QRect& d : lay.dots)
        p.drawEllipse(d);
    p.setBrush(Qt::NoBrush);
    const QColor back = StyleChanBackColor;
    // Follows the plot colour: names are black on a white plot and white on a black one.
    p.setPen(QColor(255 - back.red(), 255 - back.green(), 255 - back.blue()));
    p.setFont(m_nameFont);
    for (const ChanlsName& n : lay.names) {
        if (n.text.isEmpty())
            continue;
        // Saved for each name, because translate and rotate add to the transformation already set.
        p.save();
        // The shift has to come before the turn, otherwise the origin would be turned as well.
        // Afterwards the text's x direction points up the screen.
        p.translate(n.origin);
        p.rotate(-90);
        p.drawText(QRect(0, 0, nfm.horizontalAdvance(n.text) + 2, nfm.height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, n.text);
        p.restore();
    }
    p.setFont(m_font);

    if (lay.freqScale) {
        const int ya = lay.axisY;
        // H - B - 1 is also the row of the baseline, so with a frequency scale this colour covers
        // the baseline and the lowest row of the bars.
        for (int y : {ya, H - B, H - B - 1})
            hLine(p, L, W - R - 1, y, FScaleColor);
        for (const VLine& t : lay.freqTicks)
            vLine(p, t.x, t.y1, t.y2, FScaleColor);
        p.setPen(FScaleFontColor);
        // Draws in whatever font is set, so the caption font is chosen before the unit text and
        // the scale font restored for the rest.
        auto text = [&](const TextItem& t) {
            p.drawText(QRect(t.rect.topLeft(), QSize(t.rect.width() + 2, t.rect.height())),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, t.text);
        };
        p.setFont(captionFont);
        text(lay.unitCaption);
        p.setFont(m_font);
        text(lay.mhzCaption);
        for (const TextItem& t : lay.freqLabels)
            text(t);

        // Two-tone window frame.
        p.setBrush(Qt::NoBrush);
        // The light outline lies one pixel inside the dark one on all four sides.
        p.setPen(sharpPen(palette().color(QPalette::Light)));
        p.drawRoundedRect(QRect(3, 3, W - 7, H - 7), 3, 3);
        p.setPen(sharpPen(palette().color(QPalette::Dark)));
        p.drawRoundedRect(QRect(2, 2, W - 5, H - 5), 3, 3);
    }
    p.restore();
}
