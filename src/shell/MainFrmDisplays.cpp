// The main window's wiring of the two docked displays and the markers
// window: the closures each display calls, the markers window docked in
// LabelsPanel, the diagram's height snap and its "Save as..." exports.
#include "shell/MainFrm.h"
#include "platform/TextFormat.h"

#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "displays/LabelsFrm.h"
#include "displays/LableFEdit.h"
#include "displays/SpectrumExport.h"
#include "platform/ColorText.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "shell/Options.h"
#include "shell/Painting.h"
#include "shell/WindowLinks.h"
#include "shell/dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using ColorText::toQColor;

namespace {

// Runs a call once, from the event loop, after the window was first shown.
class AfterFirstShow : public QObject {
public:
    // The window becomes the parent, so the helper dies with it if the window is never shown.
    // Created with a plain new, it needs no other owner.
    AfterFirstShow(QWidget* window, std::function<void()> call) : QObject(window), m_call(std::move(call))
    {
        window->installEventFilter(this);
    }

protected:
    // Waits for the window's first Show event, then detaches, queues the call and disposes of
    // itself. It returns false in every case, so the window still handles its own events.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            // The filter comes off first: the call is moved out below, and a second Show before
            // the deferred deletion would queue an empty function.
            watched->removeEventFilter(this);
            // The zero timer lets the show finish before the call runs. The window is its context,
            // so the call is dropped if the window is destroyed first.
            QTimer::singleShot(0, watched, std::move(m_call));
            // Deletion has to wait for the event loop, because this object's own method is still
            // running.
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_call;
};

} // namespace

// A replaceable hook. The default blocks in a modal box until the user closes it; showError()
// skips an empty hook, so clearing it silences the messages.
std::function<void(QWidget* owner, const QString& text)> TForm1::ShowErrorMessage =
    [](QWidget* owner, const QString& text) {
        QApplication::beep();
        QMessageBox::critical(owner, ApplicationTitle, text);
    };

// Uses the shared MyDialog if there is one, else a temporary dialog owned by this call. Any modal
// result but 1 counts as a cancel and gives nullopt.
std::function<std::optional<TForm1::FileChoice>(QWidget* owner, const TForm1::FileRequest& request)>
    TForm1::ChooseFile = [](QWidget* owner, const TForm1::FileRequest& r) -> std::optional<TForm1::FileChoice> {
    // Declared outside the branch so that a temporary dialog outlives ShowModal() and the reading
    // of its results.
    std::unique_ptr<TMyDialog> own;
    TMyDialog* dlg = MyDialog;
    if (!dlg) {
        own = std::make_unique<TMyDialog>(owner);
        dlg = own.get();
    }
    // Every request field is written, empty ones too, since a shared dialog would otherwise start
    // with values from an earlier call.
    dlg->FDirectory = r.directory;
    dlg->FTitle = r.title;
    dlg->FSaveMode = r.save;
    dlg->FFilter = r.filter;
    dlg->FFileName = r.fileName;
    if (dlg->ShowModal() != 1)
        return std::nullopt;
    // FFileName carries the proposed name in and the chosen name out. The mask goes along because
    // ExportDiagram() picks the format by it.
    return FileChoice{dlg->FFileName, dlg->FFilterMask};
};


// Null both before createLabelsForm() and after unwireDisplays(), so callers test the result.
TLabelsForm* TForm1::LabelsForm() const
{
    return qobject_cast<TLabelsForm*>(FLabelsForm);
}

void TForm1::showError(const QString& text)
{
    if (ShowErrorMessage)
        ShowErrorMessage(this, text);
}

std::optional<TForm1::FileChoice> TForm1::chooseFile(const FileRequest& request)
{
    return ChooseFileInLastFolder(FOptions, this, request);
}

// Directory and file name stay at the request's defaults; only FChooseFile in wireDisplays() sets
// a starting directory.
std::optional<TForm1::FileChoice> TForm1::chooseSaveFile(const QString& title, const QString& filter)
{
    FileRequest r;
    r.title = title;
    r.filter = filter;
    r.save = true;
    return chooseFile(r);
}

// Has to run before wireDisplays(), which connects and colours the form only if it exists by then.
// LabelsPanel must already have a layout. unwireDisplays() deletes the form.
void TForm1::createLabelsForm()
{
    // The markers window lives as long as the main window, docked in its
    // panel and shown only while it lists markers.
    auto* form = new TLabelsForm(LabelsPanel);
    form->setObjectName(QStringLiteral("LabelsForm"));
    LabelsPanel->layout()->addWidget(form);
    form->setFixedWidth(168);
    form->hide();
    FLabelsForm = form;
}

void TForm1::colourLabelsForm()
{
    TLabelsForm* form = LabelsForm();
    if (!form || !FOptions)
        return;
    // Works on a copy of the palette, so roles other than Base and Text keep their colours.
    QPalette pal = form->Labels->palette();
    pal.setColor(QPalette::Base, toQColor(FOptions->FColors[0].Color));
    pal.setColor(QPalette::Text, toQColor(FOptions->FColors[6].Color));
    form->Labels->setPalette(pal);
}

// Meant to run once per window: a second call would merely replace the assigned closures, but each
// connect() would add another connection, and one "Save as..." would then run twice. A missing
// display only skips its own block; the file actions and the splitter are wired regardless.
void TForm1::wireDisplays()
{
    // These two hooks are static, shared by all instances of their class. They capture nothing, so
    // they may outlive this window.
    TLabelsForm::PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    TEditF::PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };

    if (FGraphDisplay) {
        TGraphDisplay* g = FGraphDisplay;
        // A band chosen in the graph is carried to the channel display and the range texts before
        // ApplyBand() runs; the repaints are requested last.
        g->FOnBandChange = [this](int fmin, int fmax, int lmin, int lmax) {
            if (ChanalsDisplay) {
                ChanalsDisplay->SetFreqWindow(fmin, fmax, false);
                ChanalsDisplay->SetLevelWindow(lmin, lmax);
            }
            setRangeTexts(fmin, fmax);
            ApplyBand(nullptr);
            if (ChanalsDisplay)
                ChanalsDisplay->update();
            FGraphDisplay->update();
        };
        // Read from the panels at the moment of export, so the header holds what the window shows
        // then. After the device host has cleared the model or serial panel, that field is empty.
        g->FHeaderInfo = [this] {
            ExportHeaderInfo info;
            info.deviceType = TypePanel->text();
            info.serial = SerialN->text();
            info.tvSystem = Panel1->text();
            return info;
        };
        g->FClock = [] { return QDateTime::currentDateTime(); };
        g->FErrorBox = [this](const QString& text) { showError(text); };
        // Translates between the window's and the graph's own choice types; a cancel stays
        // nullopt.
        g->FAskSaveFile = [this](const QString& title,
                                 const QString& filter) -> std::optional<TGraphDisplay::SaveChoice> {
            const std::optional<FileChoice> c = chooseSaveFile(title, filter);
            if (!c)
                return std::nullopt;
            return TGraphDisplay::SaveChoice{c->fileName, c->mask};
        };
        // Here a cancel is reported as an empty name, and the chosen mask is dropped.
        g->FChooseFile = [this](const QString& title, const QString& filter, bool save) {
            FileRequest r;
            r.title = title;
            r.filter = filter;
            r.save = save;
            if (FOptions)
                r.directory = FOptions->FLabelsFileDir;
            const std::optional<FileChoice> c = chooseFile(r);
            return c ? c->fileName : QString();
        };
        // isHidden() tells only whether the panel itself was hidden. isVisible() would also be
        // false while the main window is not on screen.
        g->FLabelsPanelVisible = [this] { return !LabelsPanel->isHidden(); };
        g->LinkMenuItems(ActionShowLabels, ActionShowFreqDiagramm, ActionShowFreqTable);
    }

    if (TLabelsForm* form = LabelsForm(); form && FGraphDisplay) {
        form->SetGraph(FGraphDisplay);
        // The markers window's tool bar shows the report command as a picture.
        if (ActionShowFreqLabels->icon().isNull())
            ActionShowFreqLabels->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        form->SetMainActions(ActionShowFreqLabels, ActionShowLabels);
        // Holds the form by plain pointer, so unwireDisplays() clears this hook before it deletes
        // the form.
        FGraphDisplay->FOnLabelsChange = [form](QObject* sender) { form->OnLabelsListChange(sender); };
        form->FSetPanelVisible = [this](bool visible) { SetLabelsPanelVisible(visible); };
        form->FOnGoToWindow = [this](int from, int to) {
            setRangeTexts(from, to);
            if (ChanalsDisplay)
                ChanalsDisplay->SetFreqWindow(from, to, true);
            FGraphDisplay->SetFreqWindow(from, to);
        };
        // Looked up at each call, so a changed option takes effect without wiring anew.
        form->FListColor = [this] { return FOptions ? toQColor(FOptions->FColors[0].Color) : QColor(Qt::black); };
        form->FErrorBox = [this](const QString& text) { showError(text); };
        colourLabelsForm();
    }

    if (ChanalsDisplay) {
        TChanalsDisplay* d = ChanalsDisplay;
        d->FOnApplyTVSystem = [this](TChanalsDisplay* sender) { OnApplyTVSystem(sender); };
        d->ChanBox.setLines = [this](const QStringList& lines) {
            // The same lines again (a file of the same channels) keep the
            // box as it is: new items would lay the tool bar out anew.
            bool same = ChanBox->count() == lines.size();
            // Skipped when the counts differ and left at the first differing line, so itemText()
            // is asked only for existing rows.
            for (int i = 0; same && i < lines.size(); ++i)
                same = ChanBox->itemText(i) == lines[i];
            if (same)
                return;
            // clear() and addItems() change the current index; unblocked, the box's signals would
            // report half-filled states as selections.
            const QSignalBlocker block(ChanBox);
            ChanBox->clear();
            ChanBox->addItems(lines);
        };
        d->ChanBox.select = [this](int index) {
            // The display sets this index itself, so it must not come back as a choice by the
            // user.
            const QSignalBlocker block(ChanBox);
            ChanBox->setCurrentIndex(index);
        };
        d->ChanBox.focus = [this] { ChanBox->setFocus(); };
        d->FOnChannelDblClick = [this](int column) {
            {
                // The inner scope ends the blocking before ChanBoxChange() is called, so the
                // change is handled by that one explicit call and the box's signals work again
                // while it runs.
                const QSignalBlocker block(ChanBox);
                ChanBox->setCurrentIndex(column);
            }
            ChanBoxChange();
            guarded([this] { ActionShowSpChanExecute(); });
        };
        d->FOnSelectPlan = [this] { ActionSelectPlan->Execute(); };
        d->FRequestAtten = [this] { return GetAttenuation(); };
        d->FHeaderInfo = [this] {
            ExportHeaderInfo info;
            info.deviceType = TypePanel->text();
            info.serial = SerialN->text();
            info.tvSystem = Panel1->text();
            return info;
        };
        d->FPlanName = [this]() -> std::optional<QString> {
            if (!FDevice)
                return std::nullopt;
            // find() and not operator[], which would insert an empty plan for an unknown number.
            // No device or no such plan gives nullopt.
            const auto it = FDevice->FPlans.find(uint8_t(FDevice->FCurrentPlan));
            if (it == FDevice->FPlans.end())
                return std::nullopt;
            return it->second.nameText();
        };
        // The thread parks between two exchanges while the picture is drawn.
        d->FPauseDevice = [this, paused = std::make_shared<TRQDeviceInterface*>(nullptr)](bool pause) {
            // The shared pointer remembers which thread was paused, also across copies of this
            // closure. A repeated pause or a release without a pause does nothing, so each request
            // is matched by one release. If the thread had not started, nothing is remembered and
            // the later release is ignored.
            if (pause && !*paused && FDevice && FDevice->Started()) {
                *paused = FDevice;
                FDevice->RequestPause(false);
            } else if (!pause && *paused) {
                (*paused)->ReleasePause();
                *paused = nullptr;
            }
        };
        d->FClock = [] { return QDateTime::currentDateTime(); };
        d->FErrorBox = [this](const QString& text) { showError(text); };
        // A damaged channel table 0 left the table empty: the user learns
        // which file it was, in store mode at once on standard error, else
        // once the window is up.
        if (const QString damaged = d->DamagedTableMessage(); !damaged.isEmpty()) {
            // Store mode shows no window, so a message waiting for the first Show would never
            // appear.
            if (StoreMode) {
                if (StoreMessage)
                    StoreMessage(damaged);
            } else {
                new AfterFirstShow(this, [this, damaged] { showError(damaged); });
            }
        }
        // The proposed position comes by reference, so a handler can correct it during the drag.
        d->FLeftPointer->FOnTrack = [this](int o, int& n, bool s) { ConstrainLeftFreqPointer(o, n, s); };
        d->FRightPointer->FOnTrack = [this](int o, int& n, bool s) { ConstrainRightFreqPointer(o, n, s); };
        d->FMaxPointer->FOnTrack = [this](int o, int& n, int snap) { ConstrainLevelPointer1(o, n, snap); };
        d->FMinPointer->FOnTrack = [this](int o, int& n, int snap) { ConstrainLevelPointer2(o, n, snap); };
        d->FLeftPointer->OnMouseUp = [this](QObject* s) { EndTrackingLeft(s); };
        d->FRightPointer->OnMouseUp = [this](QObject* s) { EndTrackingLeft(s); };
        d->FMaxPointer->OnMouseUp = [this](QObject* s) { EndTrackingDBPointer1(s); };
        d->FMinPointer->OnMouseUp = [this](QObject* s) { EndTrackingDBPointer2(s); };
        d->ActionSaveAs->setEnabled(true);
        // With this window as context, Qt breaks the connection when the window is destroyed.
        connect(d->ActionSaveAs, &QAction::triggered, this, [this] { ChanSaveAsExecute(); });
        // The main window's "Channels" menu offers the same command.
        if (auto* item = findChild<QAction*>(QStringLiteral("ChanSaveAs")))
            connect(item, &QAction::triggered, this, [this] { ChanSaveAsExecute(); });
        // Columns and the channel list from the table in use.
        d->SetPlan(nullptr);
    }

    wireRangeControls();
    // Adapters for handlers that have no use for the action passed to them.
    auto on = [](TAction* a, std::function<void()> fn) { a->OnExecute = [fn](TAction*) { fn(); }; };
    auto upd = [](TAction* a, std::function<void()> fn) { a->OnUpdate = [fn](TAction*) { fn(); }; };
    on(ActionSaveAs, [this] { guarded([this] { ActionSaveAsExecute(); }); });
    on(ActionSaveFile, [this] { guarded([this] { ActionSaveFileExecute(); }); });
    upd(ActionSaveFile, [this] { ActionSaveFileUpdate(); });
    on(ActionOpenFile, [this] { guarded([this] { ActionOpenFileExecute(); }); });
    upd(ActionOpenFile, [this] { ActionOpenFileUpdate(); });

    // The diagram keeps whole 10-dB rows: the splitter's first pane snaps.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int pos, int) {
        // setSizes() does not emit splitterMoved, so the correction does not call this handler
        // again.
        const int h = SnapDiagramHeight(pos);
        if (h != pos) {
            QList<int> sizes = Splitter1->sizes();
            // The second pane takes up the difference: with panes of 437 and 363 and a snapped
            // height of 440, the total of 800 gives 440 and 360. Should the snapped height exceed
            // the total, the second pane gets 0, not a negative size.
            const int total = sizes.value(0) + sizes.value(1);
            Splitter1->setSizes({h, std::max(0, total - h)});
        }
    });
}

// The closures cleared here reach into this window and its widgets, so this has to run while the
// displays still exist and before those widgets go.
void TForm1::unwireDisplays()
{
    if (FGraphDisplay) {
        FGraphDisplay->FOnBandChange = nullptr;
        FGraphDisplay->FHeaderInfo = nullptr;
        FGraphDisplay->FErrorBox = nullptr;
        FGraphDisplay->FAskSaveFile = nullptr;
        FGraphDisplay->FChooseFile = nullptr;
        FGraphDisplay->FLabelsPanelVisible = nullptr;
        FGraphDisplay->FOnLabelsChange = nullptr;
    }
    if (ChanalsDisplay) {
        // Empties setLines, select and focus in one assignment.
        ChanalsDisplay->ChanBox = {};
        ChanalsDisplay->FOnChannelDblClick = nullptr;
        ChanalsDisplay->FOnSelectPlan = nullptr;
        ChanalsDisplay->FRequestAtten = nullptr;
        ChanalsDisplay->FHeaderInfo = nullptr;
        ChanalsDisplay->FPlanName = nullptr;
        ChanalsDisplay->FPauseDevice = nullptr;
        ChanalsDisplay->FErrorBox = nullptr;
        for (TFPointer* p : {ChanalsDisplay->FLeftPointer, ChanalsDisplay->FRightPointer}) {
            p->FOnTrack = nullptr;
            p->OnMouseUp = nullptr;
        }
        for (TDBPointer* p : {ChanalsDisplay->FMaxPointer, ChanalsDisplay->FMinPointer}) {
            p->FOnTrack = nullptr;
            p->OnMouseUp = nullptr;
        }
    }
    // The markers window refers to the graph: it goes first.
    if (FLabelsForm) {
        // Deleting the child also takes it out of LabelsPanel, so Qt does not delete it again. The
        // null makes LabelsForm() return null and a repeated call harmless.
        delete FLabelsForm;
        FLabelsForm = nullptr;
    }
}

// Without a channel display the height comes back unchanged, which the splitter handler takes as
// nothing to correct.
int TForm1::SnapDiagramHeight(int proposed)
{
    if (!ChanalsDisplay)
        return proposed;
    return ChanalsDisplay->FormCanResize(proposed);
}

// ---------------------------------------------------------------- diagram exports

void TForm1::runChannelScanFirst()
{
    // With the instrument connected and some channel level still unmeasured,
    // the channel scan measures them first (at most 3 minutes, pumping events).
    StartChannelScan();
}

// The mask alone decides the format, not the file's extension: "report.txt" with "*.csv" is
// written by ExportCsv(). The comparison is exact and case-sensitive, so "*.TXT" matches nothing
// and gives false.
bool TForm1::ExportDiagram(const QString& fileName, const QString& mask)
{
    if (!ChanalsDisplay)
        return false;
    if (mask == QLatin1String("*.txt"))
        return ChanalsDisplay->ExportText(fileName);
    if (mask == QLatin1String("*.csv"))
        return ChanalsDisplay->ExportCsv(fileName);
    if (mask == QLatin1String("*.bmp"))
        return ChanalsDisplay->SaveAsBitmap(fileName);
    return false; // another type writes nothing
}

// Asks for the file first, so that a cancel costs no scan. The export follows the scan in the same
// try block: if the scan throws, no file is written.
void TForm1::ChanSaveAsExecute()
{
    const std::optional<FileChoice> c = chooseSaveFile(TranslateText("Save"), TranslateText("Filter, chanal"));
    if (!c)
        return;
    // Noted before the scan, so that whatever request the scan leaves standing can be replaced by
    // the earlier one.
    const int standing = FStandingRequest;
    try {
        runChannelScanFirst();
        ExportDiagram(c->fileName, c->mask);
    } catch (const std::exception& e) {
        // Read as UTF-8 to match toStdString(), with which this class builds its translated
        // exception texts.
        showError(QString::fromUtf8(e.what()));
    }
    // Placed after the handler, so the request is restored after a reported error as well as after
    // success.
    SetStandingRequest(standing);
}
