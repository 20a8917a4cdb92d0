// The spectrum graph: its making and its controls, and the frequency and
// level windows with the parts of the picture they make anew.
#include "displays/GraphScreen.h"

#include "displays/ChannelTable.h"
#include "platform/ActionList.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

// The device is checked before any child is built, and through m_device, because the parameter has
// already been moved from. After that the order matters: buildComponents makes Label1, which
// SetScaleFontColor writes to, and the frequency window must be in FData before UpdateSweepX works
// out a bar position from it.
TGraphDisplay::TGraphDisplay(QWidget* parent, DisplayDeviceLink device, bool embedded)
    : QWidget(parent), m_device(std::move(device)), m_embedded(embedded),
      m_table(&FreqAndChannTable())
{
    if (!m_device.hasSpectrumLink())
        throw std::invalid_argument(
            TranslateText("The interface to the device is not specified").toStdString());
    setObjectName(embedded ? QStringLiteral("GraphDisplayEmbedded") : QStringLiteral("GraphDisplay"));
    setMinimumHeight(200);
    // Qt no longer clears the background before a paint, so the painting code has to cover every
    // pixel of the area it is asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(scaleFont());
    buildComponents();
    setupNavigation();
    SetScaleFontColor(FScaleFontColor);
    // Stored straight in the model: SetFreqWindow would also send the range to the device and
    // could throw out of the constructor.
    FData.StoreFreqWindow(Spectrum::kFreqIndexMin, Spectrum::kFreqIndexMax);
    FData.SetLevelWindow(::LevelScaleMin, ::LevelScaleMax);
    UpdateSweepX();
}

// The widgets, the menu and the timer are children of this window, directly or through Panel1, so
// Qt deletes them.
TGraphDisplay::~TGraphDisplay() = default;

// Both copies get the same labels, actions and timer, so code that uses those pointers need not
// ask which copy it runs in. The handlers and the pop-up menu are made for the main copy only.
void TGraphDisplay::buildComponents()
{
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The label lies over the graph; without this its own background would cover what is painted
    // beneath it.
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->move(GraphMargins{}.L + 40, 3);
    Label1->resize(480, 15);

    FLabel = new QLabel(QStringLiteral("999.250"), this);
    FLabel->setObjectName(QStringLiteral("FLabel"));
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->resize(43, 14);
    FLabel->setStyleSheet(QStringLiteral("color: white"));
    FLabel->hide();

    Markers = new QLabel(this);
    Markers->setObjectName(QStringLiteral("Markers"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAttribute(Qt::WA_TranslucentBackground);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    GraphToolsBar = new QToolBar(Panel1);
    GraphToolsBar->setObjectName(QStringLiteral("GraphToolsBar"));
    GraphToolsBar->setOrientation(Qt::Vertical);
    GraphToolsBar->setVisible(!m_embedded);
    Panel1->hide(); // the tool bar is not shown in either copy

    ForceOnLabelsListChange = new QToolButton(this);
    ForceOnLabelsListChange->setObjectName(QStringLiteral("ForceOnLabelsListChange"));
    ForceOnLabelsListChange->hide();

    Actions = new TActionList(this);
    auto action = [this](const char* name, const char* text, const QKeySequence& key) {
        TAction* a = Actions->add(QString::fromLatin1(name), TranslateText(text));
        a->setToolTip(TranslateText(text));
        a->setShortcut(key);
        // The key works only while the focus is in this window or one of its children, so two
        // graphs in one program do not compete for F10 or Delete.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(false); // enabled by the update rules below
        // The shortcut's context is the widget an action was added to; without this call the key
        // would have nothing to act in.
        addAction(a);
        return a;
    };
    ActionDeleteLabel = action("ActionDeleteLabel", "Delete a marker", QKeySequence(Qt::Key_Delete));
    ActionAddLabelMode = action("ActionAddLabelMode", "Add a marker", QKeySequence(Qt::Key_F10));
    ActionSaveAs = action("ActionSaveAs", "Save as...", {});
    ActionSaveLabelsAs = action("ActionSaveLabelsAs", "Save markers", {});
    ActionLoadLabels = action("ActionLoadLabels", "Load markers...", {});
    ActionESCaddLable = action("ActionESCaddLable", "ActionESCaddLable", QKeySequence(Qt::Key_F12));
    // Shown in no menu or tool bar; a hidden QAction would be disabled, and
    // its shortcuts with it.
    ActionESCaddLable->setShortcuts({QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Escape)});
    ActionAddLabelMode->setCheckable(true);
    if (!m_embedded) {
        ActionAddLabelMode->OnUpdate = [this](TAction* a) { a->setEnabled(FLabels.CanAdd()); };
        ActionAddLabelMode->OnExecute = [this](TAction* a) {
            // Counted again on execution, whatever the enabled state says: with kMaxMarkers or
            // more in the list the mode stays as it is.
            if (FLabels.Count() > MarkerModel::kMaxMarkers - 1)
                return;
            setAddLabelMode(!a->isChecked());
        };
        // This action has no OnUpdate rule, so the disabled state set by the helper has to be
        // lifted here, once.
        ActionESCaddLable->setEnabled(true);
        ActionESCaddLable->OnExecute = [this](TAction*) { setAddLabelMode(false); };
        ActionDeleteLabel->OnUpdate = [this](TAction* a) { a->setEnabled(FLabels.HasSelection()); };
        ActionDeleteLabel->OnExecute = [this](TAction*) {
            // With nothing deleted, neither the listeners nor the plot are troubled.
            if (FLabels.DeleteSelected() == 0)
                return;
            labelsChanged();
            InvalidatePlot();
            updateMarkerActions();
        };
        ActionLoadLabels->OnUpdate = [this](TAction* a) { a->setEnabled(FLabels.CanAdd()); };
        ActionLoadLabels->OnExecute = [this](TAction*) {
            const QString path = chooseFile(TranslateText("Loading of a set of markers"), false);
            // An empty path means that no file was chosen.
            if (!path.isEmpty())
                LoadLabelsFromFile(path);
        };
        // Enabled by hand for want of an OnUpdate rule; saving is therefore offered for an empty
        // list too.
        ActionSaveLabelsAs->setEnabled(true);
        ActionSaveLabelsAs->OnExecute = [this](TAction*) {
            const QString path = chooseFile(TranslateText("Saving markers"), true);
            if (!path.isEmpty())
                SaveLabelsToFile(path);
        };
        // The flags follow the list through these two signals, so code that changes FLabels need
        // not touch the flag widgets itself.
        connect(&FLabels, &MarkerModel::markersChanged, this, &TGraphDisplay::syncFlags);
        connect(&FLabels, &MarkerModel::selectionChanged, this, &TGraphDisplay::syncSelection);
    }
    GraphToolsBar->addAction(ActionAddLabelMode);
    GraphToolsBar->addAction(ActionDeleteLabel);

    if (!m_embedded) {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        QMenu* n3 = PopupMenu1->addMenu(TranslateText("Markers"));
        n3->setObjectName(QStringLiteral("N3"));
        n3->addAction(ActionAddLabelMode);
        n3->addAction(ActionDeleteLabel);
        n3->addSeparator();
        n3->addAction(ActionLoadLabels);
        n3->addAction(ActionSaveLabelsAs);
        Actions->watchMenu(PopupMenu1);
        PopupMenu1->addSeparator();
        QMenu* n7 = PopupMenu1->addMenu(TranslateText("Report"));
        n7->setObjectName(QStringLiteral("N7"));
        PopupMenu1->addSeparator();
        PopupMenu1->addAction(ActionSaveAs);
    }

    ChangeBound = new QTimer(this);
    ChangeBound->setObjectName(QStringLiteral("ChangeBound"));
    // Not started here. The interval equals GraphNav::kFirstRepeatMs, the wait between a press and
    // its first repeat.
    ChangeBound->setInterval(1000);
    updateMarkerActions();
}

// ---- window operations -------------------------------------------------

void TGraphDisplay::SetFreqWindow(int from, int to)
{
    // The clamp works on the two parameters themselves, so the lines below use the corrected
    // borders and not the caller's values.
    if (!SpectrumModel::ClampFreqWindow(from, to))
        throw std::invalid_argument(TranslateText("Incorrect borders of scanning").toStdString());
    // A FreqIndex counts eighths of a MHz: 40 becomes 5.0 and 7200 becomes 900.0. The device is
    // asked before the window is stored, so if it refuses by throwing, FData, the sweep bar and
    // the flags keep the old window.
    m_device.setScanRange(static_cast<float>(from) / 8.0f, static_cast<float>(to) / 8.0f);
    FData.StoreFreqWindow(from, to);
    // The bar's end and the flags' places both depend on the window, so they are worked out only
    // after it is stored.
    UpdateSweepX();
    PlaceLabels();
    update();
}

void TGraphDisplay::SetLevelWindow(int min, int max)
{
    // No repaint here: a caller that wants the change seen calls update() itself, as SetLevelMin
    // and SetLevelMax do.
    FData.SetLevelWindow(min, max);
}

void TGraphDisplay::SetLevelMin(int v)
{
    SetLevelWindow(v, FData.FLevelMax);
    update();
}

void TGraphDisplay::SetLevelMax(int v)
{
    SetLevelWindow(FData.FLevelMin, v);
    update();
}

void TGraphDisplay::ClearSpectrum()
{
    FData.ClearSpectrum(::LevelUnit);
}

void TGraphDisplay::LoadStoredSpectrum(const std::uint16_t* levels, int startMHz, int count,
                                       int attIndex, const QDateTime& when)
{
    // The model reports which points it filled, and only their strip is repainted.
    const SpectrumModel::Range r = FData.LoadStoredSpectrum(levels, startMHz, count, attIndex, when);
    InvalidateRange(r.from, r.to);
}

void TGraphDisplay::UpdateSweepX()
{
    // The embedded copy has no running sweep. Its bar ends at the left margin, the value
    // m_sweepPainted starts with, so LabelStripRect finds no change.
    if (m_embedded)
        FSweepX = GraphMargins{}.L;
    else
        FSweepX = FData.SweepX(m_device.scanNext(), width(), GraphMargins{});
}

QRect TGraphDisplay::RangeRect(int from, int to) const
{
    const GraphMargins m;
    // Five pixels are added on each side, outwards only when from is not above to. Points at x 100
    // and 120 give columns 95 to 125, both included, as a QRect made from two corners contains
    // them.
    const int x1 = FreqIndexToX(from) - 5;
    const int x2 = FreqIndexToX(to) + 5;
    return QRect(QPoint(std::min(x1, x2), m.T), QPoint(std::max(x1, x2), height() - m.B + 5));
}

QRect TGraphDisplay::LabelStripRect() const
{
    // The rows of the sweep bar under the plot, only where the bar changed
    // since it was last painted: nothing when it has not moved.
    const GraphMargins m;
    // Taking the lower and the higher end serves a bar that grew and one that started again.
    // Painted to 100 and now at 140, columns 99 to 141 are repainted; painted to 140 and now at
    // 60, columns 59 to 141, which also removes the old bar. The result is kept within the plot's
    // margins.
    const int lo = std::min(m_sweepPainted, FSweepX), hi = std::max(m_sweepPainted, FSweepX);
    if (lo == hi)
        return {};
    return QRect(QPoint(std::max(m.L, lo - 1), height() - m.B),
                 QPoint(std::min(width() - m.R, hi + 1), height() - m.B + 3));
}

// FSweepX is not moved here. Call UpdateSweepX first, or the strip is measured to the bar's former
// end.
void TGraphDisplay::LiveBlockStored(int from, int to, const AreaAsk& ask)
{
    FData.MarkLive();
    // Only the block's strip and the moved end of the sweep bar.
    const AreaAsk paint = ask ? ask : [](QWidget* w, const QRect& area) { w->update(area); };
    paint(this, RangeRect(from, to));
    if (const QRect r = LabelStripRect(); !r.isEmpty())
        paint(this, r);
}

void TGraphDisplay::InvalidateRange(int from, int to)
{
    update(RangeRect(from, to));
}

void TGraphDisplay::InvalidateLabelStrip()
{
    if (const QRect r = LabelStripRect(); !r.isEmpty())
        update(r);
}

void TGraphDisplay::InvalidatePlot()
{
    update(Frame().plotRect());
}

void TGraphDisplay::SetBackgroundColor(const QColor& c)
{
    FBgColor = c;
    update();
}

void TGraphDisplay::SetScaleFontColor(const QColor& c)
{
    FScaleFontColor = c;
    // Label1 draws its text with its own palette, so storing the colour for the scales would not
    // change the readout. Label1 must exist by now.
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, c);
    Label1->setPalette(pal);
    update();
}

int TGraphDisplay::XToFreqIndex(int x) const
{
    // The current width goes into the conversion, so a result holds only until the window is
    // resized; the same is true of FreqIndexToX.
    return FData.XToFreqIndex(x, width(), GraphMargins{});
}

int TGraphDisplay::FreqIndexToX(int f) const
{
    return FData.FreqIndexToX(f, width(), GraphMargins{});
}

const QFont& TGraphDisplay::scaleFont()
{
    // The kept texts and widths were made with the former font, so they are dropped together with
    // it. m_fontName takes UIFontName as it is, even when that is empty and Tahoma is used
    // instead; otherwise the comparison would fail on each call and the caches would be emptied
    // every time.
    if (m_fontName != UIFontName || m_font.family().isEmpty()) {
        m_staticTexts.clear();
        m_textWidths.clear();
        m_fontName = UIFontName;
        m_font = QFont(UIFontName.isEmpty() ? QStringLiteral("Tahoma") : UIFontName, 9);
        m_font.setStyleHint(QFont::SansSerif);
    }
    return m_font;
}
