// The Data Logger window's pages and files: opening page files, the focus
// of the page lists, the four "Save page as..." actions (also the unattended
// store of every channel page of the meter), the new channel page and the
// properties of a spectrum page.
#include "datalogger/NBListForm.h"

#include "datalogger/AddChNBList.h"
#include "datalogger/ChanPageFile.h"
#include "datalogger/FreqPageProp.h"
#include "datalogger/LoggerPages.h"
#include "datalogger/NewChanPage.h"
#include "datalogger/SpecPageFile.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"
#include "displays/FreqSelScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/ScreenCursor.h"
#include "platform/StatusLine.h"
#include "platform/TextFormat.h"
#include "platform/ThreadBase.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Two callers depend on this test. pageFileContext sets Series32Page from it, for pages of the
// meter only, and AddChanPage leaves the date out of its dialog when it holds. Without a device
// AddChanPage passes 0, which is outside the group, so the date is shown.
bool series32Type(int type)
{
    return type == 144 || type == 145 || type == 146;
}

// The folder part of a path, with its separator.
QString folderOf(const QString& fileName)
{
    // A relative name is resolved against the current directory: with /data as that directory,
    // "pages/a.nbc" gives "/data/pages/".
    return QFileInfo(fileName).absolutePath() + u'/';
}

// The selected rows of a list in list order.
std::vector<QTreeWidgetItem*> selectedRows(QTreeWidget* list)
{
    std::vector<QTreeWidgetItem*> rows;
    // The rows are walked from top to bottom because selectedItems() promises no order, and pages
    // are saved and reported in the order returned here.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            rows.push_back(list->topLevelItem(i));
    }
    return rows;
}

// Sets and clears the window's batch state, the hourglass and the graph's
// error box around a save or an opening, whatever way it ends.
class BatchScope {
public:
    // While the flag is set ShowProgress returns at once, so the status line belongs to
    // showStepStatus and endStepStatus. The destructor writes false instead of restoring an
    // earlier value, so two scopes on the same flag must not be nested. The flag is held by
    // reference and must outlive the scope.
    explicit BatchScope(bool& batch) : m_batch(batch) { m_batch = true; }
    ~BatchScope() { m_batch = false; }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    bool& m_batch;
    const BusyCursor m_busy;
};

} // namespace

// ---------------------------------------------------------------- opening

void TNBList::ActionLoadFromFileExecute()
{
    if (!FOptions.ChooseFiles)
        return;
    TPageFileRequest r;
    r.Title = TranslateText("Open");
    r.Save = false;
    r.MultiSelect = true;
    r.Filter = SpectrumsTabActive() ? TranslateText("Page of the Spectrum Data Logger (*.nbf)|*.nbf")
                                    : TranslateText("Page of the Channel Data Logger (*.nbc) |*.nbc");
    const std::optional<TPageFileChoice> choice = FOptions.ChooseFiles(this, r);
    if (!choice)
        return;
    // Set only after the dialog has returned, so a cancelled choice leaves the batch state
    // untouched.
    BatchScope batch(FBatchMode);
    // With fewer than two files the choice is taken from FileName and the list is not looked at;
    // an empty FileName means there is nothing to open.
    if (choice->Files.size() < 2) {
        if (choice->FileName.isEmpty())
            return;
        OpenPageFile(choice->FileName);
        FLastDir = folderOf(choice->FileName);
        return;
    }
    const int count = int(choice->Files.size());
    int n = 0;
    for (const QString& file : choice->Files) {
        ++n;
        // The step is shown before its file is read, with n already counted up: for four files the
        // gauge goes 25, 50, 75, 100, and it stands at 100 while the last one is still being read.
        showStepStatus(QLatin1Char(' ') + TxtRead + QLatin1Char(' ') + TxtFiles + QLatin1Char(' ') +
                           QFileInfo(file).fileName(),
                       n * 100 / count);
        OpenPageFile(file);
        // Lets the window repaint and lets queued calls run between two files. One of them may
        // close the window, which is why m_closing is tested directly afterwards.
        QApplication::processEvents();
        if (m_closing)
            break;
    }
    FLastDir = folderOf(choice->Files.last());
    endStepStatus(QString(), 0);
}

void TNBList::OpenPageFile(const QString& fileName)
{
    // The tab is read once, so that the loader, the page map and the list used below belong to the
    // same kind of page.
    const bool spectrums = SpectrumsTabActive();
    const PageFiles::TProgress progress = [this](const QString& text, int percent) { ShowProgress(text, percent); };
    const PageFiles::TPageFileLoad load = spectrums ? LoadSpecPageFile(fileName, FFileSpecPages, progress)
                                                    : LoadChanPageFile(fileName, FFileChanPages, FFilePlans, progress);
    if (!load.ok()) {
        showError(load.Message);
        return;
    }
    // A page that is already open is not an error: the user is told, and its existing row is still
    // looked up and selected below. Only a result of Opened is passed to ShowFileRow as a new
    // page.
    if (load.Result == PageFiles::TPageFileLoad::AlreadyOpen)
        notify(load.Message);
    QTreeWidget* list = spectrums ? SpFileListView : ChanFileListView;
    // The page's row, added in its place: opening many files costs the same
    // for each, however many are open.
    QTreeWidgetItem* item = ShowFileRow(spectrums, load.Key, load.Result == PageFiles::TPageFileLoad::Opened);
    if (list->isVisible())
        list->setFocus();
    if (item) {
        // The selection shows the page (not while the meter is busy).
        list->setCurrentItem(item);
        list->scrollToItem(item);
    }
    ShowProgress(TxtStop, 0);
}

// ---------------------------------------------------------------- focus of the lists

void TNBList::setHideSelection(QTreeWidget* list, bool hide)
{
    // The selection of a list without the focus shows in the inactive
    // colours: hidden, they are those of unselected rows.
    QPalette pal = list->palette();
    // The colours come from the application's palette for this widget and not from the list's own,
    // which an earlier call may have changed. That is what lets hide == false bring the normal
    // colours back.
    const QPalette base = QApplication::palette(list);
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 hide ? base.color(QPalette::Inactive, QPalette::Base) : base.color(QPalette::Inactive, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 hide ? base.color(QPalette::Inactive, QPalette::Text)
                      : base.color(QPalette::Inactive, QPalette::HighlightedText));
    list->setPalette(pal);
    list->setProperty("tarvelHideSelection", hide);
}

void TNBList::ListViewEnter()
{
    // Of the two channel lists only the one being entered keeps a visible selection. Moving the
    // focus does not change which row is selected, so no selection event can be relied on: the
    // handler passes the selected row on itself, and the page shown follows the focus.
    setHideSelection(ChanFileListView, true);
    setHideSelection(ListView, false);
    if (QTreeWidgetItem* s = singleSelected(ListView))
        ListViewSelectItem(s, true);
}

void TNBList::ChanFileListViewEnter()
{
    setHideSelection(ChanFileListView, false);
    setHideSelection(ListView, true);
    if (QTreeWidgetItem* s = singleSelected(ChanFileListView))
        ChanFileListViewSelectItem(s, true);
}

void TNBList::SpListViewEnter()
{
    if (QTreeWidgetItem* s = singleSelected(SpListView))
        SpListViewSelectItem(s, true);
}

void TNBList::SpFileListViewEnter()
{
    setHideSelection(SpListView, true);
    setHideSelection(SpFileListView, false);
    if (QTreeWidgetItem* s = singleSelected(SpFileListView))
        SpFileListViewSelectItem(s, true);
}

void TNBList::ActionSaveAsUpdate(TAction* action)
{
    // The device and idle() are required because saving a page of which only the header is known
    // sends a request to the meter.
    action->setEnabled(!ListView->selectedItems().isEmpty() && FDevice && idle());
}

// ---------------------------------------------------------------- saving

void TNBList::ActionSaveAsExecute()
{
    savePages(TSaveList::DevChan);
}

void TNBList::ActionSaveAsCFExecute()
{
    savePages(TSaveList::FileChan);
}

void TNBList::ActionSaveAsFExecute()
{
    savePages(TSaveList::DevSpec);
}

void TNBList::ActionSaveAsFFExecute()
{
    savePages(TSaveList::FileSpec);
}

TChanTableContext TNBList::chanTableContext() const
{
    // Built anew for each call, so a change of level unit, decimal separator or FShowMerBer takes
    // effect with the next table. Channels is a pointer to the shared channel table, not a copy of
    // it.
    TChanTableContext ctx;
    ctx.Channels = &FreqAndChannTable();
    ctx.LevelUnit = ::LevelUnit;
    ctx.DecimalSeparator = TextFormat::SystemDecimalSeparator();
    ctx.ShowMerBer = FShowMerBer;
    return ctx;
}

PageFiles::TPageFileContext TNBList::pageFileContext(TPageOrigin origin) const
{
    PageFiles::TPageFileContext c;
    c.Title = ApplicationTitle;
    // The header callback is optional; without it the device type, serial and TV system keep the
    // values of a default ExportHeaderInfo.
    const ExportHeaderInfo info = FOptions.HeaderInfo ? FOptions.HeaderInfo() : ExportHeaderInfo();
    c.DeviceType = info.deviceType;
    c.Serial = info.serial;
    c.TvSystem = info.tvSystem;
    c.LevelUnit = LevelUnitIndex();
    c.DecimalSeparator = TextFormat::SystemDecimalSeparator();
    // Depends on the page's origin as well as on the meter: a page from a file gets false even
    // while a meter of type 144 to 146 is connected.
    c.Series32Page = origin == TPageOrigin::Device && FDevice && series32Type(FDevice->FDeviceType);
    return c;
}

bool TNBList::waitExchangeIdle()
{
    // The wait can end in four ways, and the return below sorts them: only an idle exchange with a
    // live link and an open window is a success. If the deadline expires while a request is still
    // running, the result is false. The page maps and lists may have changed during the wait, so
    // callers look up their entries and rows again after it.
    PumpedWait([this] { return idle() || !LinkAlive || m_closing || FStoreDeadline.hasExpired(); }, -1);
    return idle() && LinkAlive && !m_closing;
}

QString TNBList::pageNotReadReason() const
{
    return !LinkAlive || FContactLost ? TranslateText("Connect loss autotest")
                                      : TranslateText("The page was not read from the meter");
}

QTreeWidgetItem* TNBList::TSaveRow::item() const
{
    if (!List)
        return nullptr;
    // The persistent index follows the row when it moves, for instance through sorting, and turns
    // invalid when the row is removed, as happens when ChannelListRead clears the list. In that
    // case the refilled list is searched instead.
    if (Index.isValid())
        return List->itemFromIndex(Index);
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        QTreeWidgetItem* candidate = List->topLevelItem(i);
        // The number alone is not enough, since a refilled list may hold another page under it: a
        // row remembered as 5 "Roof" does not match a new row 5 "Cellar", and the result is null.
        if (RowKey(candidate) == Key && candidate->text(1).trimmed() == Name)
            return candidate;
    }
    return nullptr;
}

// Returns a pointer into FDevChanPages, not a copy, or null with *reason filled in on every path.
// The order is deliberate: check the row, wait for the exchange, look the page up, ask the meter
// for missing points, then verify what came.
TNotebookChan09* TNBList::loadDevChanPage(const TSaveRow& saveRow, QString* reason)
{
    const auto notRead = [&] {
        *reason = pageNotReadReason();
        return nullptr;
    };
    const int key = saveRow.Key.value_or(-1);
    // A row without a number arrives as -1 and fails here. The upper limit protects the cast to
    // the map's 8-bit key: 257 would wrap to 1 and find a different page.
    if (!FDevChanPages || key < 1 || key > 255)
        return notRead();
    const QTreeWidgetItem* row = saveRow.item();
    if (!row)
        return notRead();
    // The row is used only before the waits. The list may be filled again while they run, and this
    // pointer would then refer to a deleted item.
    if (!row->data(0, DateValidRole).toBool()) {
        *reason = TranslateText("The date of the page is not valid");
        return nullptr;
    }
    // The device thread fills the page maps while it reads: they are looked
    // at only once it has ended what it was doing.
    if (FDevice && LinkAlive && !waitExchangeIdle())
        return notRead();
    auto it = FDevChanPages->find(std::uint8_t(key));
    if (it == FDevChanPages->end())
        return notRead();
    if (it->second.Points.empty()) {
        // Only the header is known: the page is read before it is written
        // (the exchange is idle: it was waited for above).
        if (!FDevice || !LinkAlive)
            return notRead();
        FExchange.AskChannelPage(key);
        if (!waitExchangeIdle())
            return notRead();
        // Looked up again because the map may have changed while the page was being read; the
        // earlier iterator cannot be relied on.
        it = FDevChanPages->find(std::uint8_t(key));
        if (it == FDevChanPages->end())
            return notRead();
    }
    // The page read is the page listed: its points all there, its name the
    // row's.
    const TNotebookChan09& page = it->second;
    // An idle exchange does not prove that the page arrived. A header announcing 40 points with 37
    // in the record is refused, and so is one whose points are still empty. The name catches a
    // different page that has meanwhile taken the same number.
    if (page.PointCount == 0 || page.Points.size() != page.PointCount || page.nameText().trimmed() != saveRow.Name)
        return notRead();
    return &it->second;
}

// Works like loadDevChanPage, with two differences: the row is looked up after the first wait, and
// the frequency range is checked before any request, because the request itself is made from FMin
// and FMax.
TNotebookSpectrum09* TNBList::loadDevSpecPage(const TSaveRow& saveRow, QString* reason)
{
    const auto notRead = [&] {
        *reason = pageNotReadReason();
        return nullptr;
    };
    const int key = saveRow.Key.value_or(-1);
    if (!FDevSpecPages || key < 1 || key > TNotebookSpectrum09::kMaxPages)
        return notRead();
    if (FDevice && LinkAlive && !waitExchangeIdle())
        return notRead();
    auto it = FDevSpecPages->find(std::int8_t(key));
    if (it == FDevSpecPages->end())
        return notRead();
    const QTreeWidgetItem* row = saveRow.item();
    if (!row)
        return notRead();
    // Tested before the levels are asked for, so a damaged header never leads to a request with an
    // unusable range.
    if (!row->data(0, DateValidRole).toBool() || !LoggerLists::SpecPageRangeValid(it->second)) {
        *reason = TranslateText("The page is damaged and is not shown");
        return nullptr;
    }
    if (it->second.Levels.empty()) {
        if (!FDevice || !LinkAlive)
            return notRead();
        FExchange.AskSpectrumPage(key, it->second.FMin, it->second.FMax);
        if (!waitExchangeIdle())
            return notRead();
        it = FDevSpecPages->find(std::int8_t(key));
        if (it == FDevSpecPages->end())
            return notRead();
    }
    // The second wait may have replaced the list's items, so the row is fetched once more before
    // its name is compared. Levels still empty at this point mean that the request ended without
    // the page.
    row = saveRow.item();
    if (!row || it->second.Levels.empty() || it->second.nameText() != row->text(1))
        return notRead();
    return &it->second;
}

void TNBList::showRowAsClicked(QTreeWidget* list, QTreeWidgetItem* row)
{
    // NoUpdate moves the current row but leaves the selection alone, so the user's multiple
    // selection survives while its pages are saved one after another. As the selection does not
    // change, no selection event shows the page, and listSelectItem is called directly.
    list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    list->scrollToItem(row);
    listSelectItem(list, row);
}

bool TNBList::saveChanPage(TSaveList kind, const TSaveRow& row, PageSave::TWriter writer, const QString& fileName,
                           QString* reason)
{
    const int key = row.Key.value_or(-1);
    const bool device = kind == TSaveList::DevChan;
    TNotebookChan09* page = nullptr;
    const TFreqPlanMap* plans = nullptr;
    if (device) {
        page = loadDevChanPage(row, reason);
        plans = &m_plans;
    } else {
        const auto it = FFileChanPages.find(key);
        // The file page is looked up by key at the moment it is written, since it may have been
        // closed after the rows were collected.
        if (it != FFileChanPages.end())
            page = &it->second;
        else
            *reason = TranslateText("The page is not open any more");
        plans = &FFilePlans;
    }
    if (!page)
        return false;
    // The window shows the page it writes, as a click on its row would.
    QTreeWidgetItem* item = row.item();
    // Fetched only after loadDevChanPage, whose waits may have seen the list filled again.
    if (!item) {
        *reason = pageNotReadReason();
        return false;
    }
    showRowAsClicked(device ? ListView : ChanFileListView, item);
    // The writer takes this page and a table built from it, whatever the
    // window shows meanwhile.
    TChanPageTable table;
    // A page whose table cannot be built becomes a reason for this page alone, so savePages can
    // report it and carry on with the next.
    try {
        BuildChanTable(table, page, plans, chanTableContext());
    } catch (const TChanTableError& e) {
        *reason = e.message();
        return false;
    }
    PageFiles::TShownChanPage shown;
    shown.Page = page;
    // shown only points at the page and at the rows of the local table; both must stay alive until
    // WriteChanPage has returned.
    shown.Rows = &table.Rows;
    ShowTemplate(table.Template, LevelUnitIndex(), TextFormat::SystemDecimalSeparator(), shown.TemplateValues);
    return PageSave::WriteChanPage(writer, fileName, shown,
                                   pageFileContext(device ? TPageOrigin::Device : TPageOrigin::File), reason);
}

bool TNBList::saveSpecPage(TSaveList kind, const TSaveRow& row, PageSave::TWriter writer, const QString& fileName,
                           QString* reason)
{
    const int key = row.Key.value_or(-1);
    const bool device = kind == TSaveList::DevSpec;
    const TPageOrigin origin = device ? TPageOrigin::Device : TPageOrigin::File;
    // This pointer serves as a check that the record exists and is sound. The data written comes
    // from FGraph, which is why the rest of the method makes sure that the graph holds this very
    // page.
    const TNotebookSpectrum09* page = nullptr;
    if (device) {
        page = loadDevSpecPage(row, reason);
    } else {
        const auto it = FFileSpecPages.find(key);
        const QTreeWidgetItem* listed = row.item();
        if (it == FFileSpecPages.end() || !listed)
            *reason = TranslateText("The page is not open any more");
        else if (!listed->data(0, DateValidRole).toBool() || !LoggerLists::SpecPageRangeValid(it->second))
            *reason = TranslateText("The page is damaged and is not shown");
        else
            page = &it->second;
    }
    if (!page)
        return false;
    // The spectrum writers write what the graph shows: the page is shown
    // first, over its whole range, unless the graph shows it already (then
    // the user's range is kept).
    if (FShownSpec.Origin != origin || FShownSpec.Key != key) {
        // The graph shows no page while the meter carries out a request: a
        // page from a file waits for it to end.
        if (!device && !idle()) {
            PumpedWait([this] { return idle() || m_closing || FStoreDeadline.hasExpired(); }, -1);
            // Only idle() counts after the wait: a page from a file needs no link to the meter.
            if (!idle()) {
                *reason = TranslateText("The page was not read from the meter");
                return false;
            }
        }
        QTreeWidgetItem* item = row.item();
        if (!item) {
            *reason = device ? pageNotReadReason() : TranslateText("The page is not open any more");
            return false;
        }
        showRowAsClicked(device ? SpListView : SpFileListView, item);
        // The click may have been refused, leaving the previous spectrum on the graph. Without
        // this test that spectrum would be written under this page's file name.
        if (FShownSpec.Origin != origin || FShownSpec.Key != key) {
            *reason = TranslateText("The page is damaged and is not shown");
            return false;
        }
    }
    QString failure;
    const std::function<void(const QString&)> keep = FGraph->FErrorBox;
    // During the export the graph's error text is caught here instead of being shown, so that it
    // ends up in the report with the other failures.
    FGraph->FErrorBox = [&failure](const QString& text) { failure = text; };
    bool ok = true;
    switch (writer) {
    case PageSave::TWriter::SpecText:
        ok = FGraph->ExportText(fileName);
        break;
    case PageSave::TWriter::SpecCsv:
        ok = FGraph->ExportCsv(fileName);
        break;
    case PageSave::TWriter::SpecNbf:
        ok = FGraph->ExportTabText(fileName);
        break;
    case PageSave::TWriter::SpecBmp:
        ok = FGraph->SaveAsBitmap(fileName);
        break;
    default:
        break;
    }
    // The temporary handler refers to the local variable failure, so the former one must be back
    // in place before this method returns.
    FGraph->FErrorBox = keep;
    if (!ok)
        *reason = failure;
    return ok;
}

void TNBList::savePages(TSaveList kind)
{
    const bool channels = kind == TSaveList::DevChan || kind == TSaveList::FileChan;
    QTreeWidget* list = kind == TSaveList::DevChan    ? ListView
                        : kind == TSaveList::FileChan ? ChanFileListView
                        : kind == TSaveList::DevSpec  ? SpListView
                                                      : SpFileListView;
    // The selection is copied before any dialog or wait. List items can be deleted when a list is
    // refilled, so each row keeps an index, a number and its texts: item() finds the row again
    // from these, and the file name can be formed even if the row is gone.
    std::vector<TSaveRow> rows;
    for (QTreeWidgetItem* item : selectedRows(list)) {
        TSaveRow r;
        r.List = list;
        r.Index = QPersistentModelIndex(list->indexFromItem(item));
        r.Key = RowKey(item);
        r.Caption = item->text(0).trimmed();
        r.Name = item->text(1).trimmed();
        rows.push_back(r);
    }
    if (rows.empty())
        return;
    PageSave::TSaveReport report;
    report.Selected = int(rows.size());
    // Only the instrument channel list saves unattended: every page under
    // its automatic name, without a dialog or a question.
    const bool unattended = kind == TSaveList::DevChan && (UnattendedStore || StoreMode);
    QString mask;
    QString chosenFile;
    QString folder;
    if (unattended) {
        // StoreFolder applies in StoreMode only. UnattendedStore alone uses the last folder, or
        // the current directory if there is none yet.
        if (StoreMode && !StoreFolder.isEmpty())
            FLastDir = StoreFolder;
        folder = FLastDir.isEmpty() ? QDir::currentPath() : FLastDir;
        mask = QStringLiteral("*.csv");
        // mkpath also succeeds when the folder already exists. If it fails no page is tried: the
        // report names the folder, is marked as stopped and is kept in FLastSave.
        if (!QDir().mkpath(folder)) {
            report.Failures << PageSave::FailureLine(folder, TranslateText("The folder cannot be created"));
            report.Stopped = true;
            FLastSave = report;
            reportSave(report, true);
            return;
        }
    } else {
        TPageFileRequest r;
        r.Title = TranslateText("Save");
        r.Save = true;
        r.Filter = channels ? TranslateText("Filter, NBChanal") : TranslateText("Filter, NBSpektr");
        r.Directory = kind == TSaveList::DevChan ? FLastDir : QString();
        // A single page offers its own name for editing. With several pages the name is only a
        // placeholder in a disabled box, and the dialog serves to choose the folder and the
        // format.
        if (rows.size() == 1) {
            r.FileName = TextFormat::SafeFileName(rows.front().Name);
        } else {
            r.FileName = TranslateText("Page names");
            r.NameBoxEnabled = false;
            r.FileListEnabled = false;
            r.MultiSelect = kind != TSaveList::FileChan;
        }
        const std::optional<TPageFileChoice> choice = FOptions.ChooseFiles ? FOptions.ChooseFiles(this, r)
                                                                           : std::nullopt;
        if (!choice || choice->FileName.isEmpty())
            return;
        mask = choice->Mask;
        chosenFile = choice->FileName;
        folder = folderOf(chosenFile);
    }
    // The format follows the chosen mask, not the extension of the file name, and one writer
    // serves every page of this save.
    const PageSave::TWriter writer = channels ? PageSave::ChanWriterFor(mask) : PageSave::SpecWriterFor(mask);
    if (writer == PageSave::TWriter::None)
        return;
    // One page chosen in the dialog goes to the file named there; otherwise
    // every page gets its own name in the folder.
    const bool named = !unattended && rows.size() == 1;
    // In a save with a dialog the remembered folder moves only when a single page was named;
    // saving several pages leaves it as it was.
    if (named)
        FLastDir = folder;

    BatchScope batch(FBatchMode);
    const int count = int(rows.size());
    // The pages a save that ends early never tries are named too: no page
    // asked for is passed over in silence.
    const auto notTried = [&](std::size_t from) {
        for (std::size_t k = from; k < rows.size(); ++k) {
            const TSaveRow& rest = rows[k];
            const QString restFile = named ? chosenFile
                                           : PageSave::PageFileName(folder, rest.Caption, rest.Name, mask,
                                                                    kind != TSaveList::FileChan);
            report.Failures << PageSave::FailureLine(restFile, TranslateText("The save ended before this page"));
        }
    };
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const TSaveRow& row = rows[index];
        // A closing window ends a save started by the user. An unattended one goes on, because
        // pages whose points are already in the map can still be written without the meter.
        if (m_closing && !unattended) {
            report.Stopped = true;
            break;
        }
        const bool keyed = row.Key.has_value();
        const QString& caption = row.Caption;
        const QString& name = row.Name;
        const QString fileName =
            named ? chosenFile : PageSave::PageFileName(folder, caption, name, mask, kind != TSaveList::FileChan);
        // A file of that name: the user decides (unattended: it is replaced).
        // Nothing is deleted before the new file is complete.
        if (!named && !unattended && QFileInfo::exists(fileName)) {
            const QString question = TranslateText("The file") + u' ' + fileName + u' ' +
                                     TranslateText("already exists!") + u'\n' +
                                     TranslateText("Are you sure you want to replace the existing file?");
            if (!AskYesNo(question)) {
                // The answer No has two meanings: for channel pages it skips this file and goes
                // on, while for spectrum pages it ends the whole save.
                if (channels) {
                    ++report.Skipped;
                    continue;
                }
                report.Stopped = true;
                break;
            }
        }
        QString reason;
        // A row without a number is not handed to a save method. Its reason stays empty, so the
        // general format message is reported for it.
        const bool ok = keyed && (channels ? saveChanPage(kind, row, writer, fileName, &reason)
                                           : saveSpecPage(kind, row, writer, fileName, &reason));
        if (!ok) {
            report.Failures << PageSave::FailureLine(fileName, reason.isEmpty() ? TranslateText(" Bad format!") : reason);
            // Without the meter (or the window) no further page can come.
            if ((m_closing && !unattended) ||
                ((kind == TSaveList::DevChan || kind == TSaveList::DevSpec) &&
                 (!LinkAlive || FContactLost || FStoreDeadline.hasExpired()))) {
                report.Stopped = true;
                // If the fourth of ten pages fails this way, index is 3: that page has its own
                // line already, and the six from index 4 on are added. A failed page from a file
                // does not end the loop while the window is open, since the next one does not
                // depend on the meter.
                notTried(index + 1);
                break;
            }
            continue;
        }
        ++report.Saved;
        if (!named) {
            // Counted once its file is complete.
            const bool filePages = kind == TSaveList::FileChan || kind == TSaveList::FileSpec;
            // The gauge counts saved pages, not tried ones: with three of eight written it shows 3
            // * 100 / 8 = 37. It reaches 100 only if every page was saved.
            showStepStatus(QLatin1Char(' ') + TxtSave + QLatin1Char(' ') + (filePages ? TxtFiles : TxtPages) +
                               QLatin1Char(' ') + (filePages ? name : caption),
                           report.Saved * 100 / count);
        }
    }
    if (!named)
        endStepStatus(QString(), 0);
    // Stored before the message appears, so the result is already in place while the user is
    // reading it.
    FLastSave = report;
    reportSave(report, unattended);
}

void TNBList::reportSave(const PageSave::TSaveReport& report, bool unattended)
{
    if (report.Failures.isEmpty())
        return;
    // A page that was not saved is never passed over in silence.
    const QString text = TranslateText("These pages were not saved:") + u'\n' + report.Failures.join(u'\n');
    if (unattended)
        notify(text);
    else
        showError(text);
}

// ---------------------------------------------------------------- a new channel page

void TNBList::AddChanPage()
{
    if (!FDevChanPages)
        return;
    QStringList used;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        used << ListView->topLevelItem(i)->text(0);
    TAddChanPageF dialog(this, m_plans, used, MaxLoggerPages);
    dialog.PaintBackground = FOptions.PaintBackground;
    if (FOptions.ShowError)
        dialog.ShowMessage = [this](QWidget* owner, const QString& text) { FOptions.ShowError(owner, text); };
    const int type = FDevice ? int(FDevice->FDeviceType) : 0;
    dialog.SetDateShown(!series32Type(type));
    dialog.NameEdit->setText(QStringLiteral("NewPage"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<int> number = dialog.Number();
    const std::optional<int> planNumber = dialog.PlanNumber();
    // An accepted dialog may still lack a number or a plan. The range keeps the cast to the map's
    // 8-bit key from wrapping onto another page.
    if (!number || !planNumber || *number < 1 || *number > 255)
        return;
    const TNotebookFreqPlan010* plan = FindPlan(m_plans, *planNumber);
    if (!plan)
        return;
    // A new record, whatever the map held under that number.
    (*FDevChanPages)[std::uint8_t(*number)] = NewChanPage::MakePage(*plan, *planNumber, dialog.Name(), dialog.When());
    const TNotebookChan09& page = FDevChanPages->at(std::uint8_t(*number));
    // Without a device the new page exists only in the map and the list.
    if (FDevice)
        FDevice->QueuePageWrite(*number);
    SetPendingPage(*number);
    {
        // Adding and sorting must not set off selection events for a row that is not in its final
        // place. The block ends with these braces, so the selection made below does raise its
        // event and shows the page.
        const QSignalBlocker block(ListView);
        addListRow(ListView, LoggerLists::DevChanRow(std::uint8_t(*number), page, m_plans, m_devChanDate));
        ListView->sortItems(0, Qt::AscendingOrder);
    }
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView->topLevelItem(i);
        // The row is searched by number because sorting has moved it away from where it was added.
        if (RowKey(item) == *number) {
            // The selection shows the new page.
            ListView->clearSelection();
            ListView->setCurrentItem(item);
            ListView->scrollToItem(item);
            if (ListView->isVisible())
                ListView->setFocus();
            break;
        }
    }
}

// ---------------------------------------------------------------- spectrum page properties

void TNBList::ShowSpecPageProps()
{
    // Done before the row and its page are looked up, so that anything it changes is already seen
    // below.
    ApplyPending();
    QTreeWidget* list = CurrentDeviceList();
    QTreeWidgetItem* item = singleSelected(list);
    // Nothing happens unless the current meter list is the spectrum list and a row is selected
    // there; channel pages have no such dialog here.
    if (!item || list != SpListView || !FDevSpecPages)
        return;
    const std::optional<int> key = RowKey(item);
    if (!key || *key < 1 || *key > TNotebookSpectrum09::kMaxPages)
        return;
    const auto it = FDevSpecPages->find(std::int8_t(*key));
    if (it == FDevSpecPages->end())
        return;
    const TNotebookSpectrum09& page = it->second;
    // The list's events stay away while the dialog is open.
    const QSignalBlocker block(list);
    TFreqPageForm dialog(this);
    dialog.PaintBackground = FOptions.PaintBackground;
    // The values are handed over before exec() starts its own event loop, and page is not read
    // here afterwards. The map may therefore change while the dialog is open without this method
    // using a stale reference.
    dialog.ShowPage(*key, item->text(1), page.FMin, page.FMax, page.Atten, Logger::PageDateTime(page));
    dialog.SetReadOnly();
    // The dialog is read-only, so its result is ignored and nothing is written back to the page.
    dialog.exec();
}
