// The Data Logger window's commands (refresh, write, apply, cancel, delete,
// reports, find, insert) and its keys and clicks on the lists.
#include "datalogger/NBListForm.h"

#include "datalogger/ChanPageCheck.h"
#include "datalogger/ChanTableView.h"
#include "displays/FreqSelScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ActionList.h"
#include "platform/Language.h"
#include "platform/ScreenCursor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <optional>

// ---------------------------------------------------------------- actions

void TNBList::ActionRefreshListExecute()
{
    FExchange.RefreshList(SpectrumsTabActive());
}

void TNBList::ActionWriteExecute()
{
    // No selection hands over an empty optional, whereas a selected row whose caption is no number
    // hands over 0, so the two cases stay apart.
    std::optional<int> page;
    if (QTreeWidgetItem* s = firstSelected(ListView))
        page = RowKey(s).value_or(0);
    FExchange.Write(page);
}

void TNBList::ActionApplyExecute()
{
    FExchange.Apply();
}

void TNBList::ActionCancelExecute()
{
    FExchange.Cancel();
}

bool TNBList::ApplyPending()
{
    // FPendingPage is 0 when no page waits to be applied. The result is true in both cases.
    if (FExchange.FPendingPage != 0)
        ActionApply->Execute();
    return true;
}

void TNBList::ActionDeletePageExecute()
{
    // The pending page is applied before the selection is read, and stays applied even if the
    // question below is answered with No.
    ApplyPending();
    const QList<QTreeWidgetItem*> sel = ListView->selectedItems();
    if (sel.isEmpty())
        return;
    if (!AskYesNo(TranslateText("To remove page(s) of a Data Logger?")))
        return;
    // The rows in list order.
    std::vector<std::pair<int, QTreeWidgetItem*>> rows;
    for (QTreeWidgetItem* item : sel)
        rows.emplace_back(ListView->indexOfTopLevelItem(item), item);
    // The selection need not come in list order. Row indexes are distinct, so the item pointers
    // never decide the order: rows 4 and 1 are handed over as 1, 4.
    std::sort(rows.begin(), rows.end());
    std::vector<int> numbers;
    for (const auto& r : rows) {
        const std::optional<int> key = RowKey(r.second);
        if (key && *key >= 1 && *key <= 255)
            numbers.push_back(*key);
    }
    // Only the numbers that come back lose their rows below; a page that was not removed stays in
    // the list.
    const std::vector<int> removed = FExchange.DeletePages(numbers);
    bool shownGone = false;
    {
        // Deleting a selected row changes the selection, and the list's handler would then show
        // another page in the middle of the loop.
        const QSignalBlocker block(ListView);
        for (int n : removed) {
            // Backwards, so that taking a row out does not shift the rows still to be looked at.
            for (int i = ListView->topLevelItemCount() - 1; i >= 0; --i) {
                if (RowKey(ListView->topLevelItem(i)) == n)
                    delete ListView->takeTopLevelItem(i);
            }
            // The origin must be compared too: pages from files use the same numbers, and one of
            // them may be the page shown.
            if (FShown.Origin == TPageOrigin::Device && FShown.Key == n)
                shownGone = true;
        }
        ListView->clearSelection();
    }
    // The page shown is gone with its rows.
    if (shownGone || ListView->topLevelItemCount() == 0) {
        clearChanTable();
        Panel11->clear();
        Panel13->clear();
    }
}

void TNBList::ActionShowExecute()
{
    // The spectrum diagram shows what the graph shows, whichever list the
    // page came from.
    if (SpectrumsTabActive())
        return ActionShowFFExecute();
    if (QTreeWidgetItem* s = singleSelected(ListView); s && FDevChanPages) {
        const int key = RowKey(s).value_or(0);
        const auto it = FDevChanPages->find(uint8_t(key));
        // The range test guards the narrowing in the search above: a caption of 257 would become
        // key 1 and find a page that the row does not stand for.
        if (key >= 1 && key <= 255 && it != FDevChanPages->end()) {
            if (FOptions.ShowPageTable)
                FOptions.ShowPageTable(it->second, key, m_plans, false);
            // Outside the test for the callback: once the instrument's page is found, the page
            // from a file is not shown in its place.
            return;
        }
    }
    // No page of the meter selected: the page from a file.
    ActionShowCFExecute();
}

void TNBList::ActionShowCFExecute()
{
    QTreeWidgetItem* s = singleSelected(ChanFileListView);
    if (!s)
        return;
    // -1 stands for a caption that is no number; file pages have keys from 1 on, so the search
    // finds nothing.
    const int key = RowKey(s).value_or(-1);
    const auto it = FFileChanPages.find(key);
    if (it == FFileChanPages.end())
        return;
    if (FOptions.ShowPageTable)
        FOptions.ShowPageTable(it->second, key, FFilePlans, true);
}

void TNBList::ActionShowFFExecute()
{
    if (FOptions.ShowSpectrumDiagram)
        FOptions.ShowSpectrumDiagram(FGraph);
}

void TNBList::ActionShowERExecute()
{
    TErrorReportHost host;
    host.ChannelsTabActive = !SpectrumsTabActive();
    if (QTreeWidgetItem* s = singleSelected(ListView))
        host.SelectedDevicePage = s->text(0);
    if (QTreeWidgetItem* s = singleSelected(ChanFileListView))
        host.SelectedFilePage = s->text(0);
    // The host borrows the window's own maps by pointer. The call at the end is written with ::
    // because this method has the same name as the free function that does the work.
    host.DevicePages = FDevChanPages;
    host.DevicePlans = &m_plans;
    host.FilePages = &FFileChanPages;
    host.FilePlans = &FFilePlans;
    // Copies of this callback share one cursor through the shared pointer. A second true does not
    // stack another one, and a cursor still held goes when the last copy does.
    host.SetBusyCursor = [cursor = std::make_shared<std::optional<BusyCursor>>()](bool busy) {
        if (!busy)
            cursor->reset();
        else if (!*cursor)
            cursor->emplace();
    };
    host.ShowErrorReport = [this](TNotebookChan09& page, int key, const TFreqPlanMap& plans, bool fromFile,
                                  const TCheckRecords& records) {
        if (FOptions.ShowErrorReport)
            FOptions.ShowErrorReport(page, key, plans, fromFile, records);
    };
    host.ShowMessage = [this](const QString& text) { notify(text); };
    ::ActionShowERExecute(m_table, checkContext(), host);
    // The call works on m_table and may change its records and marks, so the count and the visible
    // rows are taken from it again afterwards.
    BadChannelCount = m_table.Records.BadChannelCount();
    ShowChanTableMarks(ListView2, m_table.Rows);
}

void TNBList::ActionFindExecute()
{
    if (!FOptions.ShowFind)
        return;
    if (!SpectrumsTabActive()) {
        // The list with the focus is searched; when neither has it, the instrument's list is
        // taken.
        if (ChanFileListView->hasFocus())
            FOptions.ShowFind(ChanFileListView, TranslateText("Search on open files"));
        else
            FOptions.ShowFind(ListView, TranslateText("Search in the Channel Data Logger"));
    } else {
        if (SpFileListView->hasFocus())
            FOptions.ShowFind(SpFileListView, TranslateText("Search on open files"));
        else
            FOptions.ShowFind(SpListView, TranslateText("Search in the Spectrum Data Logger"));
    }
}

void TNBList::ActionDeleteExecute()
{
    const bool spectrums = SpectrumsTabActive();
    QTreeWidget* list = spectrums ? SpFileListView : ChanFileListView;
    const QList<QTreeWidgetItem*> sel = list->selectedItems();
    bool shownGone = false;
    {
        // Without the block each deleted row could start the selection handler, which would look
        // for pages while they are being erased.
        const QSignalBlocker block(list);
        for (QTreeWidgetItem* item : sel) {
            // The key has to be read before the item that carries the caption is deleted.
            const int key = RowKey(item).value_or(-1);
            if (spectrums) {
                FFileSpecPages.erase(key);
                // The key is free for the next file opened: the graph must
                // not be taken for that file's page.
                if (FShownSpec.Origin == TPageOrigin::File && FShownSpec.Key == key)
                    shownGone = true;
            } else {
                FFileChanPages.erase(key);
                FFilePlans.erase(uint8_t(key));
                if (FShown.Origin == TPageOrigin::File && FShown.Key == key)
                    shownGone = true;
            }
            delete item;
        }
    }
    if (!spectrums && (shownGone || ChanFileListView->topLevelItemCount() == 0)) {
        // An emptied file list alone does not clear the table: a page of the instrument shown
        // there stays.
        if (shownGone || FShown.Origin == TPageOrigin::File)
            clearChanTable();
        if (shownGone)
            m_chanFileTag = 0;
    }
    if (spectrums && (shownGone || SpFileListView->topLevelItemCount() == 0)) {
        FGraph->ClearSpectrum();
        FShownSpec = {};
        FGraph->update();
    }
}

void TNBList::ActionInsertExecute()
{
    // Applied first, so that the page being edited is settled before AddChanPage adds another one.
    ActionApplyExecute();
    AddChanPage();
}

// ---------------------------------------------------------------- keys and clicks

bool TNBList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Only the plain key counts. Shift+Delete, for example, goes on to the list itself.
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
            if (watched == ListView) {
                ActionDeletePage->Execute();
                // True ends the event here, so the list does not see the key as well.
                return true;
            }
            if (watched == ChanFileListView || watched == SpFileListView) {
                ActionDelete->Execute();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Keys and focus reach the list widget itself, mouse releases and resizes its viewport.
        // The branches therefore compare with different objects, and makeList installs the filter
        // on both.
        if (watched == ListView)
            guarded([this] { ListViewEnter(); });
        else if (watched == ChanFileListView)
            guarded([this] { ChanFileListViewEnter(); });
        else if (watched == SpListView)
            guarded([this] { SpListViewEnter(); });
        else if (watched == SpFileListView)
            guarded([this] { SpFileListViewEnter(); });
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ListView->viewport())
            guarded([this] { ListViewClick(); });
        else if (watched == ChanFileListView->viewport())
            guarded([this] { ChanFileListViewClick(); });
        else if (watched == SpListView->viewport())
            guarded([this] { SpListViewClick(); });
        else if (watched == SpFileListView->viewport())
            guarded([this] { SpFileListViewClick(); });
        else if (watched == ListView1->viewport())
            guarded([this] { ListView1Click(); });
    } else if (event->type() == QEvent::Resize) {
        // The list's client area has its new size.
        if (watched == SpListView->viewport())
            SpListViewResize(SpListView);
        else if (watched == SpFileListView->viewport())
            SpListViewResize(SpFileListView);
    }
    return QDialog::eventFilter(watched, event);
}

void TNBList::ListViewClick()
{
    // A click on the empty area leaves its list without a selection, but the page shown may belong
    // to the other list; only when both are without one is the table cleared.
    if (!ListView->selectedItems().isEmpty() || !ChanFileListView->selectedItems().isEmpty())
        return;
    clearChanTable();
    ListView1->clearSelection();
    Panel13->clear();
    clearTemplateValues();
}

void TNBList::ChanFileListViewClick()
{
    if (!ListView->selectedItems().isEmpty() || !ChanFileListView->selectedItems().isEmpty())
        return;
    clearChanTable();
    ListView1->clearSelection();
    Panel13->clear();
}

void TNBList::SpListViewClick()
{
    if (!SpListView->selectedItems().isEmpty() || !SpFileListView->selectedItems().isEmpty())
        return;
    resetRange();
}

void TNBList::SpFileListViewClick()
{
    SpListViewClick();
}

void TNBList::resetRange()
{
    // The limits are widened before the selection is set, so that 40 .. 7200 already lies inside
    // them.
    FRangePanel->SetMinLimit(40);
    FRangePanel->SetMaxLimit(7200);
    FRangePanel->SetSelection(40, 7200, true);
    FGraph->ClearSpectrum();
    FShownSpec = {};
    FGraph->update();
    // update() only schedules a paint for the event loop; repaint() clears the picture at once.
    FGraph->repaint();
    Panel13->clear();
}

void TNBList::ListView1SelectItem(QTreeWidgetItem* item, bool selected)
{
    if (!selected || !item)
        return;
    // The criterion is the row's index from 0, so the row numbered 1 stands for criterion 0. The
    // list must keep its order for this to hold.
    m_criterion = ListView1->indexOfTopLevelItem(item);
    CheckSelectedCriterion(m_table, m_criterion, checkContext());
    BadChannelCount = 0;
    ShowChanTableMarks(ListView2, m_table.Rows);
}

void TNBList::ListView1Click()
{
    if (!ListView1->selectedItems().isEmpty())
        return;
    // Row indexes start at 0, so -1 names no criterion: the table is checked without a chosen row.
    checkTable(-1);
}
