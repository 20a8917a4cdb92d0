// The main window's controls of what both displays show: the frequency range
// boxes (with their key filter and wheel), the channel box, the zoom onto a
// channel, the level unit, and the rules of the channel diagram's pointers.
#include "shell/MainFrm.h"
#include "platform/TextFormat.h"

#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "displays/LabelsFrm.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "shell/RangeRules.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {


// The key filter and the wheel of the two range boxes.
class RangeBoxFilter : public QObject {
public:
    // The box is the parent, so the filter is deleted with it. wireRangeControls installs one
    // filter on both the box and its line edit, and returning true from eventFilter keeps the
    // event from either of them.
    RangeBoxFilter(TForm1* form, QComboBox* box) : QObject(box), m_form(form), m_box(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            const QWidget* focus = QApplication::focusWidget();
            // The focus may sit on the box or on a child of it, and both count. FormMouseWheel
            // finds the box again from the focus, so only the wheel angle is passed on.
            if (focus && (focus == m_box || m_box->isAncestorOf(focus))) {
                m_form->FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
                return true;
            }
            return false;
        }
        // Keys are judged only as they arrive at the line edit. The filter also sits on the box,
        // and a key seen at both places would otherwise be entered twice.
        if (event->type() != QEvent::KeyPress || watched != m_box->lineEdit())
            return false;
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool backspace = k->key() == Qt::Key_Backspace;
        const QString typed = k->text();
        // Only typed characters pass the filter; moving, deleting and the
        // editing shortcuts keep working.
        if (!enter && !backspace && (typed.isEmpty() || !typed.front().isPrint() ||
                                     (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))))
            return false;
        QChar key = typed.isEmpty() ? QChar() : typed.front();
        // The key goes in by reference and may come back as another character. On false the beep
        // has already sounded, and returning true here swallows the key.
        if (!m_form->LeftFreqChangerKeyPress(m_box, key, enter))
            return true;
        if (enter || backspace)
            return enter; // Enter was handled; Backspace edits as usual
        QLineEdit* e = m_box->lineEdit();
        // Read after the key check, because that call may have just given the box a new limit. A
        // missing property reads as 0 and means no limit.
        const int maxLength = m_box->property("tarvelMaxLength").toInt();
        // Selected text is replaced by the new character, so it does not count. With a limit of 7,
        // the full text 500.125 refuses another key (7 - 0 + 1 = 8), but with three characters
        // selected the sum is 5 and the key fits.
        if (maxLength > 0 && e->text().size() - e->selectedText().size() + 1 > maxLength)
            return true; // the box is full
        // Inserted by hand because the accepted character may differ from the typed one. Returning
        // true then stops the line edit from adding the typed one as well.
        e->insert(QString(key));
        return true;
    }

private:
    TForm1* m_form;
    QComboBox* m_box;
};

} // namespace

// Writes only the edit texts and leaves the selected entries alone. Where an entry is selected
// too, this has to come afterwards, since selecting an entry of an editable box puts that entry's
// name into the text.
void TForm1::setRangeTexts(int from, int to)
{
    LeftFreqChanger->setEditText(FrequencyText(from));
    RightFreqChanger->setEditText(FrequencyText(to));
}

// To be run once, when the range boxes already have their line edits. A second call would stack
// more filters and connect the channel box twice.
void TForm1::wireRangeControls()
{
    for (QComboBox* c : {LeftFreqChanger, RightFreqChanger}) {
        auto* f = new RangeBoxFilter(this, c);
        c->installEventFilter(f);
        c->lineEdit()->installEventFilter(f);
        // The starting limit, enough for a text such as 500.125. LeftFreqChangerKeyPress replaces
        // it whenever the key rules return another length.
        c->setProperty("tarvelMaxLength", 7);
    }
    // The activated signal comes only from a choice by the user, so setting the index from code
    // does not run ChanBoxChange.
    connect(ChanBox, &QComboBox::activated, this, [this] { guarded([this] { ChanBoxChange(); }); });
}

// ---------------------------------------------------------------- the range

void TForm1::ApplyBand(QWidget* sender)
{
    // Both texts are turned into frequency indices and checked as a pair before anything changes,
    // so a refused band leaves the displays as they were. The sender is the box to return to and
    // may be null when the program itself asks for the band.
    if (!ChanalsDisplay || !FGraphDisplay)
        return;
    // A text equal to a channel name gives that channel's FreqIndex. Only other texts are read as
    // a number in MHz. If that fails too, the box gets the focus, even when there is no sender,
    // and the empty result ends ApplyBand.
    auto edge = [](QComboBox* box) -> std::optional<int> {
        const QString text = box->currentText().trimmed();
        const ChannelTable& table = FreqAndChannTable();
        for (int i = 0; i < table.FChanCount(); ++i)
            if (table.ChannelDisplayName(i) == text)
                return table.Entry(i).FreqIndex;
        const std::optional<double> mhz = RangeRules::LeadingNumber(text, TextFormat::SystemDecimalSeparator());
        if (!mhz) {
            QApplication::beep();
            box->setFocus();
            return std::nullopt;
        }
        // An index unit is 1/8 MHz, so 500.125 MHz is index 4001.
        return RangeRules::MHzToFreqIndex(*mhz);
    };
    const std::optional<int> a = edge(LeftFreqChanger);
    if (!a)
        return;
    const std::optional<int> b = edge(RightFreqChanger);
    if (!b)
        return;
    // From here on the edges come from the checked band, not from a and b.
    const RangeRules::Band band = RangeRules::CheckBand(*a, *b);
    if (band.check != RangeRules::Band::Check::Ok) {
        QApplication::beep();
        const QString reason = band.check == RangeRules::Band::Check::TooNarrow
                                   ? TranslateText("Increase width of a frequency range.")
                                   : TranslateText("The bottom border cannot be more top!");
        if (ShowInfoMessage)
            ShowInfoMessage(this, TranslateText("Are set incorrect border of area of viewing:") + u'\n' + reason);
        if (sender)
            sender->setFocus();
        return;
    }
    {
        // Without the blockers the first box would report its change while the second still holds
        // the old edge.
        const QSignalBlocker l(LeftFreqChanger);
        const QSignalBlocker r(RightFreqChanger);
        LeftFreqChanger->setCurrentIndex(TChanalsDisplay::ChannelAtFreq(band.from));
        RightFreqChanger->setCurrentIndex(TChanalsDisplay::ChannelAtFreq(band.to));
        ChanalsDisplay->SetFreqWindow(band.from, band.to, true);
        FGraphDisplay->SetFreqWindow(band.from, band.to);
        // Last, because the index changes above have overwritten the texts, and an edge outside
        // every channel (index -1) has left its box empty.
        setRangeTexts(band.from, band.to);
    }
    // With the whole text selected, the next typed key replaces it, and the length check in the
    // key filter lets it through. A null sender fails the cast and is skipped.
    if (auto* box = qobject_cast<QComboBox*>(sender); box && box->lineEdit())
        box->lineEdit()->selectAll();
}

void TForm1::LeftFreqChangerClick(QComboBox* sender)
{
    ApplyBand(sender);
}

// Serves both range boxes; the sender tells which one. It returns false for a refused key,
// otherwise key holds the character to insert.
bool TForm1::LeftFreqChangerKeyPress(QComboBox* sender, QChar& key, bool enter)
{
    const bool backspace = !enter && key.isNull();
    const RangeRules::KeyDecision d =
        RangeRules::FilterKey(sender->currentText(), key, enter, backspace, TextFormat::SystemDecimalSeparator());
    if (d.maxLength)
        sender->setProperty("tarvelMaxLength", *d.maxLength);
    if (!d.accept) {
        QApplication::beep();
        return false;
    }
    key = d.key;
    // The band is applied from the text as it stands, before the caller inserts the key.
    if (d.apply)
        ApplyBand(sender);
    return true;
}

// Turns the wheel into a new edge for the range box with the focus, then lets ApplyBand check it
// like typed text. The result tells whether the wheel was used, so it is true even if ApplyBand
// refuses the band.
bool TForm1::FormMouseWheel(int delta)
{
    if (!ChanalsDisplay || !FGraphDisplay)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    QComboBox* box = nullptr;
    for (QComboBox* c : {LeftFreqChanger, RightFreqChanger})
        if (focus && (focus == c || c->isAncestorOf(focus)))
            box = c;
    if (!box)
        return false;
    const bool lower = box == LeftFreqChanger;
    const int fmin = FGraphDisplay->FData.FFreqMin;
    const int fmax = FGraphDisplay->FData.FFreqMax;
    if (box->currentText().contains(TranslateText("Channel"))) {
        // A channel name: step through the list.
        const ChannelTable& table = FreqAndChannTable();
        // The rows of the box match the table's entries, because OnApplyTVSystem fills it from the
        // same table. With no selection the index is -1, and a step down the list starts at entry
        // 0.
        const int i = box->currentIndex();
        int next = i;
        if (lower) {
            if (delta > 0) {
                if (i > 0)
                    next = i - 1;
            } else if (i + 1 < table.FChanCount() && table.Entry(i + 1).FreqIndex + 120 < fmax) {
                // The next channel must begin more than 120 units, or 15 MHz, below the upper
                // edge. With the upper edge at 4000 (500 MHz), a channel at 3879 is taken and one
                // at 3880 is not.
                next = i + 1;
            }
        } else if (delta > 0) {
            if (i > 0 && table.Entry(i - 1).FreqIndex > fmin)
                next = i - 1;
        } else {
            next = i + 1; // past the last entry the box loses its selection
        }
        box->setCurrentIndex(next < box->count() ? next : -1);
    } else {
        // The new edge is an index, shown in MHz. Three decimals hold every eighth exactly: 4001
        // becomes 500.125.
        const int v = RangeRules::WheelEdge(lower, delta, fmin, fmax);
        box->setEditText(QLocale().toString(v / 8.0, 'f', 3));
    }
    ApplyBand(box);
    return true;
}

// Refills the three boxes after a change of the channel table while the displays keep their
// frequency window. The lists must stay in table order, since FormMouseWheel uses a row number as
// a table index.
void TForm1::OnApplyTVSystem(QObject*)
{
    if (!ChanalsDisplay)
        return;
    fillChannelBox();
    const QStringList names = FreqAndChannTable().DisplayNames();
    for (QComboBox* c : {LeftFreqChanger, RightFreqChanger}) {
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(names);
    }
    if (!names.isEmpty()) {
        LeftFreqChanger->setCurrentIndex(0);
        RightFreqChanger->setCurrentIndex(int(names.size()) - 1);
    }
    // The first and last entries selected above are only provisional. The window's own edges
    // replace their texts, and ApplyBand then selects the entries that belong to them.
    setRangeTexts(ChanalsDisplay->FData.FFreqMin, ChanalsDisplay->FData.FFreqMax);
    ApplyBand(nullptr);
}

// ---------------------------------------------------------------- the channel

void TForm1::ChanBoxChange()
{
    if (!ChanalsDisplay)
        return;
    const int i = ChanBox->currentIndex();
    ChanalsDisplay->ShowChannelInfo(i);
    TFLabelCh* flag = ChanalsDisplay->FChanFlag;
    // The flag takes the new column even if it is not valid, but is moved only for a valid one,
    // whose frequency can be looked up. Its middle lands 7 pixels right of the column's position:
    // at x = 100 and a width of 20 the left side is 97.
    flag->FColumn = i;
    if (ChanalsDisplay->FData.validColumn(i))
        flag->move(ChanalsDisplay->FreqIndexToX(ChanalsDisplay->Column(i).FreqIndex) + 7 - flag->width() / 2,
                   flag->y());
    ChanalsDisplay->update();
}

void TForm1::ActionShowSpChanExecute()
{
    if (!ChanalsDisplay || !FGraphDisplay)
        return;
    const int i = ChanBox->currentIndex();
    // A column outside every channel band has no channel to zoom onto.
    const int ch = ChanalsDisplay->FData.validColumn(i)
                       ? TChanalsDisplay::ChannelAtFreq(ChanalsDisplay->Column(i).FreqIndex)
                       : -1;
    if (ch < 0) {
        QApplication::beep();
        return;
    }
    // The table entry gives the place of the zoom, while the measured column further down gives
    // the level and the digital mark from which the level window is worked out.
    const TFreqAndChann& entry = FreqAndChannTable().Entry(ch);
    const int start = RangeRules::ZoomStart(entry.FreqIndex, entry.Bandwidth);
    const int end = start + RangeRules::kZoomWidth;
    setRangeTexts(start, end);
    const TFreqAndChann& column = ChanalsDisplay->Column(i);
    const RangeRules::LevelWindow lw =
        RangeRules::ZoomLevels(column.Level, column.IsDigital != 0, LevelUnit, GetAttenuation());
    ChanalsDisplay->SetFreqWindow(start, end, true);
    ChanalsDisplay->SetLevelWindow(lw.min, lw.max);
    ChanalsDisplay->update();
    FGraphDisplay->SetFreqWindow(start, end);
    FGraphDisplay->SetLevelWindow(lw.min, lw.max);
    FGraphDisplay->update();
}

// ---------------------------------------------------------------- the unit

void TForm1::dBChange()
{
    const int old = LevelUnit;
    const int unit = std::clamp(dB->currentIndex(), 0, 2);
    // The stored levels are converted in place, so a repeated call for the same unit must do
    // nothing. LoadMeasurementFile sets the box and calls this directly, which is harmless if the
    // unit is already in force.
    if (old == unit)
        return;
    LevelUnit = unit;
    if (ChanalsDisplay) {
        ChanlsModel& m = ChanalsDisplay->FData;
        // Only the columns in use are converted, while the spectrum below is converted whole.
        for (int i = 0; i < m.FColumnCount; ++i)
            m.FColumns[std::size_t(i)].Level = RangeRules::ConvertColumnLevel(m.FColumns[std::size_t(i)].Level, old, unit);
    }
    if (FGraphDisplay) {
        // Every stored point, not only those of the window.
        for (auto& v : FGraphDisplay->FData.FSpectrum)
            v = RangeRules::ConvertLevel(v, old, unit);
    }
    if (TLabelsForm* form = LabelsForm()) {
        form->RefreshValues();
        const GlobalText* captions[] = {&TxtVDBuV, &TxtVDBmV, &TxtVDBm};
        if (QTreeWidgetItem* h = form->Labels->headerItem(); h && form->Labels->columnCount() > 2)
            h->setText(2, captions[unit]->text());
    }
    {
        const QSignalBlocker block(dB);
        dB->setCurrentIndex(unit);
    }
    if (ChanalsDisplay) {
        ChanalsDisplay->SetFreqWindow(ChanalsDisplay->FData.FFreqMin, ChanalsDisplay->FData.FFreqMax, true);
        for (QWidget* p : std::initializer_list<QWidget*>{ChanalsDisplay->FLeftPointer, ChanalsDisplay->FRightPointer,
                                                          ChanalsDisplay->FMaxPointer, ChanalsDisplay->FMinPointer})
            p->show();
        ChanalsDisplay->ShowChannelInfo(ChanBox->currentIndex());
        ChanalsDisplay->update();
    }
    if (FGraphDisplay) {
        FGraphDisplay->update();
        // The readout in the new unit.
        FGraphDisplay->RefreshReadout();
    }
}

// ---------------------------------------------------------------- the pointers

namespace {

// Takes the pointers' present pixel positions, so it must be called before a pointer is moved. The
// left pointer gives width and hot spot for both frequency pointers, and the upper level pointer
// gives height and hot spot for both level pointers.
RangeRules::PointerFrame pointerFrame(const TChanalsDisplay* d)
{
    const ChanlsFrame f = d->Frame();
    RangeRules::PointerFrame p;
    p.clientWidth = f.W;
    p.clientHeight = f.H;
    p.marginLeft = f.L;
    p.marginRight = f.R;
    p.marginTop = f.T;
    p.marginBottom = f.B;
    p.leftLeft = d->FLeftPointer->x();
    p.rightLeft = d->FRightPointer->x();
    p.freqWidth = d->FLeftPointer->width();
    p.hotX = d->FLeftPointer->FHotX;
    p.maxTop = d->FMaxPointer->y();
    p.minTop = d->FMinPointer->y();
    p.levelHeight = d->FMaxPointer->height();
    p.hotY = d->FMaxPointer->FHotY;
    return p;
}

} // namespace

// The frequency under the pointer's hot spot, not under its left side. The step of 8 index units
// is 1 MHz, which lets the labels show f / 8 without a remainder.
int TForm1::pointerFreq(const TFPointer* p) const
{
    return RangeRules::RoundToStep(ChanalsDisplay->XToFreqIndex(p->x() + p->FHotX), 8);
}

void TForm1::ConstrainLeftFreqPointer(int oldLeft, int& newLeft, bool shift)
{
    if (!ChanalsDisplay)
        return;
    const RangeRules::PointerFrame f = pointerFrame(ChanalsDisplay);
    // Taken before any pointer moves. With shift both move together: from 100 and 300 the gap is
    // 200, so a left pointer placed at 120 puts the right one at 320.
    const int gap = f.rightLeft - f.leftLeft;
    newLeft = RangeRules::ConstrainLeftFreq(f, oldLeft, newLeft, shift);
    if (newLeft == oldLeft)
        return;
    PlaceLeftFreqLabel(newLeft);
    if (shift)
        PlaceRightFreqLabel(newLeft + gap);
    ChanalsDisplay->InvalidatePlot();
}

void TForm1::ConstrainRightFreqPointer(int oldLeft, int& newLeft, bool shift)
{
    if (!ChanalsDisplay)
        return;
    const RangeRules::PointerFrame f = pointerFrame(ChanalsDisplay);
    const int gap = f.rightLeft - f.leftLeft;
    newLeft = RangeRules::ConstrainRightFreq(f, oldLeft, newLeft, shift);
    if (newLeft == oldLeft)
        return;
    PlaceRightFreqLabel(newLeft);
    if (shift)
        PlaceLeftFreqLabel(newLeft - gap);
    ChanalsDisplay->InvalidatePlot();
}

void TForm1::ConstrainLevelPointer1(int oldY, int& newY, int snap)
{
    if (!ChanalsDisplay)
        return;
    // An empty result leaves the pointer in place. Dragging moves only the pointer; the level
    // limit itself changes in EndTrackingDBPointer1.
    const std::optional<int> top = RangeRules::ConstrainUpperLevel(pointerFrame(ChanalsDisplay), oldY, newY, snap);
    if (!top)
        return;
    ChanalsDisplay->FMaxPointer->move(ChanalsDisplay->FMaxPointer->x(), *top);
    ChanalsDisplay->InvalidatePlot();
}

void TForm1::ConstrainLevelPointer2(int oldY, int& newY, int snap)
{
    if (!ChanalsDisplay)
        return;
    const std::optional<int> top = RangeRules::ConstrainLowerLevel(pointerFrame(ChanalsDisplay), oldY, newY, snap);
    if (!top)
        return;
    ChanalsDisplay->FMinPointer->move(ChanalsDisplay->FMinPointer->x(), *top);
    ChanalsDisplay->InvalidatePlot();
}

void TForm1::PlaceLeftFreqLabel(int newLeft)
{
    TFPointer* p = ChanalsDisplay->FLeftPointer;
    // The pointer moves first because pointerFreq reads its position. Likewise the label is sized
    // before it is placed, as its height sets it just above the pointer.
    p->move(newLeft, p->y());
    const int f = pointerFreq(p);
    QLabel* l = ChanalsDisplay->LeftFL;
    l->setText(QString::number(f / 8));
    l->adjustSize();
    l->move(newLeft - 3, p->y() - l->height());
    l->show();
    l->raise();
    LeftFreqChanger->setEditText(FrequencyText(f));
}

void TForm1::PlaceRightFreqLabel(int newLeft)
{
    TFPointer* p = ChanalsDisplay->FRightPointer;
    p->move(newLeft, p->y());
    const int f = pointerFreq(p);
    QLabel* l = ChanalsDisplay->RightFL;
    l->setText(QString::number(f / 8));
    l->adjustSize();
    l->move(newLeft - 3, p->y() - l->height());
    l->show();
    l->raise();
    RightFreqChanger->setEditText(FrequencyText(f));
}

// Ends the drag of either frequency pointer; the sender only decides which box gets the focus.
// Both are read each time, since a drag with shift moves both.
void TForm1::EndTrackingLeft(QObject* sender)
{
    if (!ChanalsDisplay || !FGraphDisplay)
        return;
    ChanalsDisplay->LeftFL->hide();
    ChanalsDisplay->RightFL->hide();
    // Both edges are read before SetFreqWindow, which changes the scale that turns pixels into
    // frequencies.
    const int a = pointerFreq(ChanalsDisplay->FLeftPointer);
    const int b = pointerFreq(ChanalsDisplay->FRightPointer);
    {
        const QSignalBlocker l(LeftFreqChanger);
        const QSignalBlocker r(RightFreqChanger);
        LeftFreqChanger->setCurrentIndex(TChanalsDisplay::ChannelAtFreq(a));
        RightFreqChanger->setCurrentIndex(TChanalsDisplay::ChannelAtFreq(b));
        setRangeTexts(a, b);
    }
    ChanalsDisplay->SetFreqWindow(a, b, false);
    FGraphDisplay->SetFreqWindow(a, b);
    if (sender)
        (sender == ChanalsDisplay->FLeftPointer ? LeftFreqChanger : RightFreqChanger)->setFocus();
}

void TForm1::EndTrackingDBPointer1(QObject*)
{
    if (!ChanalsDisplay || !FGraphDisplay)
        return;
    TDBPointer* p = ChanalsDisplay->FMaxPointer;
    // The hot spot's height is kept before the limits change. The last line uses it to put the
    // pointer back where it was released, whatever SetLevelMax did to its position.
    const int y = p->y() + p->FHotY;
    const int level = RangeRules::RoundLevelTo10dB(ChanalsDisplay->YToLevel(y));
    FGraphDisplay->SetLevelMax(level);
    ChanalsDisplay->SetLevelMax(level);
    p->move(p->x(), y - p->FHotY);
}

void TForm1::EndTrackingDBPointer2(QObject*)
{
    if (!ChanalsDisplay || !FGraphDisplay)
        return;
    TDBPointer* p = ChanalsDisplay->FMinPointer;
    const int y = p->y() + p->FHotY;
    // Read from the old scale and rounded once, so both displays get the same lower limit.
    const int level = RangeRules::RoundLevelTo10dB(ChanalsDisplay->YToLevel(y));
    FGraphDisplay->SetLevelMin(level);
    ChanalsDisplay->SetLevelMin(level);
    p->move(p->x(), y - p->FHotY);
}
