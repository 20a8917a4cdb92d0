// The spectrum graph's markers: the flags on the graph and their dragging,
// the add-marker mode, and the levels the markers show and are scanned for.
#include "displays/GraphScreen.h"

#include "displays/FontMeasures.h"
#include "platform/TextFormat.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

// ---- markers -------------------------------------------------------------

namespace {

// The add-marker cursor: a small flag over a cross, hot spot at the cross.
QCursor addMarkerCursor()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The wide white strokes go first and the thin black ones over them, which leaves a white rim
    // that keeps the cross visible on dark and light ground.
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(15, 4, 15, 26);
    p.drawLine(4, 15, 26, 15);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(15, 4, 15, 26);
    p.drawLine(4, 15, 26, 15);
    const QPoint tri[] = {QPoint(17, 2), QPoint(27, 2), QPoint(22, 10)};
    p.setBrush(QColor(255, 255, 0));
    p.setPen(QColor(255, 0, 255));
    p.drawPolygon(tri, 3);
    // The painter has to let go of the pixmap before the cursor takes it.
    p.end();
    return QCursor(pm, 15, 15);
}

} // namespace

// The flag keeps the marker's id, not a pointer, and looks the marker up at each use. The list may
// therefore change or be replaced while the flag exists. The graph is the parent widget and so
// owns the flag.
TFLabel::TFLabel(TGraphDisplay* graph, int markerId)
    : QWidget(graph), m_graph(graph), m_id(markerId)
{
    setObjectName(QStringLiteral("TFLabel"));
    resize(9, 8);
    setCursor(Qt::PointingHandCursor);
    // Qt leaves the background unfilled, so the graph shows through around the triangle.
    setAttribute(Qt::WA_NoSystemBackground);
}

int TFLabel::FFreqIndex() const
{
    const Marker* m = m_graph->FLabels.Find(m_id);
    // A flag whose marker has just been removed falls back to index 0 instead of following a null
    // pointer.
    return m ? m->freqIndex : 0;
}

bool TFLabel::FSelected() const
{
    const Marker* m = m_graph->FLabels.Find(m_id);
    return m && m->selected;
}

int TFLabel::GetLevel() const
{
    return m_graph->FData.LevelAt(FFreqIndex());
}

bool TFLabel::PointsUp(int levelDbuV, int levelMin, int levelMax)
{
    // The upper thirteenth of the window counts as the top. For a window of 20 to 100 the integer
    // division 80 / 13 gives 6, so levels from 95 point up and 94 does not. The first test matters
    // for spans below 13, where the division gives 0 and a level equal to levelMax would otherwise
    // be missed.
    return levelDbuV >= levelMax || levelDbuV > levelMax - (levelMax - levelMin) / 13;
}

void TFLabel::paintEvent(QPaintEvent*)
{
    const GraphFrame fr = m_graph->Frame();
    // Only inside the plot.
    if (x() < fr.m.L + 4 || x() > fr.W - fr.m.R - 4)
        return;
    // Brings the stored level to the scale of the level window: with an offset of 5 and an
    // attenuation of 2, a level of 40 becomes 40 + 5 + 20 = 65.
    const int lv = GetLevel() + m_graph->GraphLevelOffset() + 10 * m_graph->DataAttenuation();
    const bool up = PointsUp(lv, m_graph->FData.FLevelMin, m_graph->FData.FLevelMax);
    const bool sel = FSelected();
    const QColor fill = sel ? QColor(255, 255, 0) : QColor(255, 0, 0);
    const QColor outline = sel ? QColor(255, 0, 255) : QColor(128, 0, 0);
    const int w = width(), h = height(), c = w / 2;
    QPainter p(this);
    p.setPen(fill);
    if (!up) {
        // Fills the triangle with lines from the upper edge to the centre column. At 9 by 8 pixels
        // c is 4, so i runs from 1 to 3. The outline is drawn last because it has to cover the
        // ends of these lines.
        for (int i = 1; i < h && i < c; ++i) {
            p.drawLine(i, 0, c, h - i);
            p.drawLine(w - i, 0, c, h - i);
        }
        p.drawLine(1, 1, w + 1, 1);
        p.drawLine(2, 2, w + 2, 2);
        p.setPen(outline);
        const QPoint o[] = {QPoint(0, 0), QPoint(w - 1, 0), QPoint(c, h - 1)};
        p.drawPolygon(o, 3);
        p.drawLine(c, h - 1, c, h - 2);
    } else {
        // The same fill turned over, with the tip at the top edge.
        for (int i = 1; i < h && i < c; ++i) {
            p.drawLine(i, h, c, i);
            p.drawLine(w - i, h, c, i);
        }
        p.drawLine(1, h - 1, w + 1, h - 2);
        p.drawLine(2, h - 2, w + 2, h - 3);
        p.setPen(outline);
        const QPoint o[] = {QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(c, 0)};
        p.drawPolygon(o, 3);
        p.drawLine(c, 0, c, 2);
    }
}

void TFLabel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        // An ignored press is passed by Qt to the parent, so the graph handles the other buttons
        // even over a flag.
        e->ignore();
        return;
    }
    m_pressed = true;
    // Stays false until the flag really changes its place; the release uses it to tell a click
    // from a drag.
    m_moved = false;
    if (OnMouseDown)
        OnMouseDown(this, e->modifiers());
}

void TFLabel::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pressed)
        return;
    // The flag's centre follows the pointer.
    int newLeft = e->position().toPoint().x() + x() - width() / 2;
    if (FOnTrack)
        FOnTrack(this, x(), newLeft);
    if (newLeft != x()) {
        m_moved = true;
        move(newLeft, y());
    }
}

void TFLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_pressed || e->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (OnMouseUp)
        OnMouseUp(this, m_moved);
}

TFLabel* TGraphDisplay::FlagOf(int markerId) const
{
    const auto it = m_flags.find(markerId);
    return it == m_flags.end() ? nullptr : it->second;
}

std::vector<TFLabel*> TGraphDisplay::Flags() const
{
    std::vector<TFLabel*> out;
    // Walks the marker list and not the map, so the flags come in the order of the markers; a
    // marker that has no flag yet is left out.
    for (const Marker& m : FLabels.Markers())
        if (TFLabel* f = FlagOf(m.id))
            out.push_back(f);
    return out;
}

void TGraphDisplay::AddLabel(int freqIndex, int number)
{
    if (!HasLabelList())
        return;
    FLabels.Add(freqIndex, number);
    labelsChanged();
    ShowLabels(FLabelsPanelVisible ? FLabelsPanelVisible() : true);
    InvalidatePlot();
    updateMarkerActions();
}

void TGraphDisplay::labelsChanged()
{
    if (FOnLabelsChange)
        FOnLabelsChange(this);
}

void TGraphDisplay::syncFlags()
{
    // Flags of markers that are gone go; new markers get their flag.
    // A flag whose marker is gone serves a new marker (a file's markers
    // replace all others at once): making and destroying widgets costs more
    // than painting them.
    const GraphMargins m;
    std::vector<TFLabel*> spare;
    for (auto it = m_flags.begin(); it != m_flags.end();) {
        // erase returns the next iterator, which is why the loop header does not advance it.
        if (!FLabels.Find(it->first)) {
            // Ends a drag whose marker is gone. Zero stands for no drag, and a stale id would keep
            // moveFlags from placing a flag bound to that id.
            if (m_draggingId == it->first)
                m_draggingId = 0;
            spare.push_back(it->second);
            it = m_flags.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<GraphMarker> placed;
    placed.reserve(FLabels.Markers().size());
    for (const Marker& mk : FLabels.Markers()) {
        GraphMarker g;
        g.id = mk.id;
        g.freqIndex = mk.freqIndex;
        g.number = mk.number;
        g.selected = mk.selected;
        g.flagTop = height() - m.B - 3;
        // A marker that was already there keeps its last position and hint, so it does not jump to
        // the bottom before PlaceLabels has run.
        for (const GraphMarker& old : FMarkers)
            if (old.id == mk.id) {
                g.flagTop = old.flagTop;
                g.flagLeft = old.flagLeft;
                g.hint = old.hint;
                g.hintKey = old.hintKey;
            }
        placed.push_back(g);
        if (!FlagOf(mk.id) && !spare.empty()) {
            TFLabel* flag = spare.back();
            spare.pop_back();
            // Only the id has to change. The handlers set when the flag was made receive the flag
            // as an argument and ask it for its present id.
            flag->Rebind(mk.id);
            flag->move(FreqIndexToX(mk.freqIndex) - flag->width() / 2, height() - m.B - 3);
            flag->setVisible(FMarkersShown);
            flag->update();
            m_flags.emplace(mk.id, flag);
        } else if (!FlagOf(mk.id)) {
            auto* flag = new TFLabel(this, mk.id);
            // Capturing this is sound because the flags are children of the graph and do not
            // outlive it.
            flag->OnMouseUp = [this](TFLabel* f, bool moved) { EndLabelTracking(f, moved); };
            flag->FOnTrack = [this](TFLabel* f, int oldLeft, int& newLeft) {
                TrackLabel(f, oldLeft, newLeft);
            };
            flag->OnMouseDown = [this](TFLabel* f, Qt::KeyboardModifiers mods) {
                LabelsMouseDown(f, mods);
            };
            flag->move(FreqIndexToX(mk.freqIndex) - flag->width() / 2, height() - m.B - 3);
            flag->setVisible(FMarkersShown);
            m_flags.emplace(mk.id, flag);
        }
    }
    // What is left over here exceeds the number of new markers, for example 2 flags when 5 markers
    // give way to 3 new ones.
    for (TFLabel* flag : spare)
        delete flag;
    // PlaceLabels works on FMarkers, so the new list must be in place before it is called.
    FMarkers = std::move(placed);
    PlaceLabels();
    InvalidatePlot();
    updateMarkerActions();
}

// Copies only the selection into FMarkers. Positions do not depend on this step, so the placement
// is not worked out again.
void TGraphDisplay::syncSelection()
{
    for (GraphMarker& g : FMarkers)
        if (const Marker* mk = FLabels.Find(g.id))
            g.selected = mk->selected;
    for (const auto& [id, flag] : m_flags)
        flag->update();
    InvalidatePlot();
    updateMarkerActions();
}

void TGraphDisplay::PlaceLabels()
{
    if (FMarkers.empty())
        return;
    const TextMetrics tm = scaleMetrics();
    for (std::size_t r = 0; r < FMarkers.size(); ++r) {
        const MarkerPlacement pl = placeMarker(r, tm);
        FMarkers[r].flagLeft = pl.flagLeft;
        FMarkers[r].flagTop = pl.flagTop;
        FMarkers[r].hint = pl.hint;
    }
    moveFlags();
}

void TGraphDisplay::moveFlags()
{
    m_flagMoveQueued = false;
    for (const GraphMarker& g : FMarkers) {
        TFLabel* flag = FlagOf(g.id);
        if (!flag)
            continue;
        // setToolTip sends a change event even for an equal text, so it is called only when the
        // hint differs.
        if (flag->toolTip() != g.hint)
            flag->setToolTip(g.hint);
        // The dragged flag is moved by its own mouse handler; placing it here as well would pull
        // it away from the pointer.
        if (g.id != m_draggingId && flag->pos() != QPoint(g.flagLeft, g.flagTop))
            flag->move(g.flagLeft, g.flagTop);
        // Repainted even when it stays put, since its colour and direction follow the selection
        // and the level.
        flag->update();
    }
}

void TGraphDisplay::ShowLabels(bool visible)
{
    // Without a marker list the flags stay hidden, whatever the caller asks for.
    FMarkersShown = visible && HasLabelList();
    for (const auto& [id, flag] : m_flags)
        flag->setVisible(FMarkersShown);
    update();
}

void TGraphDisplay::TrackLabel(TFLabel* flag, int oldLeft, int& newLeft)
{
    const GraphMargins m;
    // Only the limit in the direction of movement is applied. As newLeft + 3 is what gets
    // converted to a frequency, the limits stand for the plot edges m.L and width() - m.R.
    if (newLeft < oldLeft)
        newLeft = std::max(newLeft, m.L - 3);
    else
        newLeft = std::min(newLeft, width() - m.R - 3);
    // At the limit nothing changes, and the caller then sees newLeft equal to x() and does not
    // count it as a move.
    if (newLeft == oldLeft)
        return;
    // Set before the marker list changes, so that a moveFlags run during the drag leaves this flag
    // alone.
    m_draggingId = flag->MarkerId();
    // Clamped to the window: a flag pulled past the plot's edge stops at
    // the edge's frequency.
    const int f = std::clamp(XToFreqIndex(newLeft + 3), FData.FFreqMin, FData.FFreqMax);
    FLabels.SetFreqIndex(flag->MarkerId(), f);
    const QChar sep = TextFormat::SystemDecimalSeparator();
    // Eight index steps make one unit, so index 801 reads 100.125; three decimals show every
    // eighth exactly.
    FLabel->setText(TextFormat::FormatFloat(QStringLiteral("0.000"), f / 8.0, sep));
    FLabel->move(newLeft - FLabel->width() / 2 + 6, flag->y() - FLabel->height() - 2);
    FLabel->show();
    FLabel->raise();
    FLabel->update();
    InvalidatePlot();
}

void TGraphDisplay::EndLabelTracking(TFLabel* flag, bool moved)
{
    // Has to be cleared before PlaceLabels, or moveFlags would skip this flag and leave it where
    // the pointer dropped it.
    m_draggingId = 0;
    // A click that did not drag only selects: the marker keeps its frequency.
    if (moved) {
        const int f = std::clamp(XToFreqIndex(flag->x() + 4), FData.FFreqMin, FData.FFreqMax);
        FLabels.SetFreqIndex(flag->MarkerId(), f);
    }
    FLabel->hide();
    // TrackLabel does not call this during the drag; the change is reported once the button is up.
    labelsChanged();
    PlaceLabels();
}

void TGraphDisplay::LabelsMouseDown(TFLabel* flag, Qt::KeyboardModifiers mods)
{
    if (!FLabels.Find(flag->MarkerId()))
        return;
    // Shift and Ctrl act alike: each toggles this marker and leaves the rest of the selection as
    // it is.
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier))
        FLabels.ToggleSelected(flag->MarkerId());
    else
        FLabels.SelectOnly(flag->MarkerId());
}

bool TGraphDisplay::AddLabelMode() const
{
    return ActionAddLabelMode->isChecked();
}

void TGraphDisplay::setAddLabelMode(bool on)
{
    ActionAddLabelMode->setChecked(on);
    if (on)
        setCursor(addMarkerCursor());
    else
        unsetCursor();
}

void TGraphDisplay::updateMarkerActions()
{
    if (m_embedded)
        return;
    ActionAddLabelMode->Update();
    ActionDeleteLabel->Update();
    ActionLoadLabels->Update();
}

int TGraphDisplay::ShownLevel(int freqIndex) const
{
    const int v = FData.LevelAt(freqIndex);
    // A stored page holds dBuV with its attenuator; live data the unit in
    // use behind the attenuator, which the curve adds back.
    return FData.FStoredDbuV ? v - GraphLevelOffset() : v + 10 * drawAtten();
}

int TGraphDisplay::LabelLevel(const Marker& m) const
{
    // A level measured by the marker scan wins over the curve. It is in dBuV already, so no
    // attenuation is added.
    if (m.measuredDbuV)
        return *m.measuredDbuV - GraphLevelOffset();
    return ShownLevel(m.freqIndex);
}

std::vector<int> TGraphDisplay::MarkerScanFrequencies()
{
    // Ids and frequencies are kept side by side, so that an index into the returned list still
    // finds its marker in StoreMarkerLevel. This must run before levels are stored.
    m_scanIds = FLabels.Ids();
    m_scanFreqs = FLabels.Frequencies();
    return m_scanFreqs;
}

void TGraphDisplay::StoreMarkerLevel(int index, const std::uint16_t* levels, int count,
                                     int position)
{
    if (!levels || index < 0 || index >= static_cast<int>(m_scanIds.size()))
        return;
    // The position is limited to 0 to 7 first and then checked against count: 9 becomes 7 and is
    // dropped if only 4 levels came. A count of 0 drops everything.
    position = std::clamp(position, 0, 7);
    if (position >= count)
        return;
    const int id = m_scanIds[static_cast<std::size_t>(index)];
    const Marker* m = FLabels.Find(id);
    // The marker may have been deleted or dragged since the scan list was taken; its level would
    // then belong to another frequency and is discarded.
    if (!m || m->freqIndex != m_scanFreqs[static_cast<std::size_t>(index)])
        return;
    FLabels.SetMeasuredLevel(id, levels[position]);
}
