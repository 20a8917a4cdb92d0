// The Data Logger window's page lists: their rows, the selection, and the
// page the selection shows.
#include "datalogger/NBListForm.h"

#include "datalogger/FindEng.h"
#include "datalogger/LoggerPages.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/FreqSelScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/StatusLine.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The item data of a page list row: whether its page's date bytes form a
// date (a row that shows "???" is neither shown nor asked for).
constexpr int kDateValidRole = TNBList::DateValidRole;
// The plan number the Plan cell of the instrument channel list stands for.
constexpr int kPlanNumberRole = Qt::UserRole + 11;

// Rows ordered by the number in their caption.
class TPageListItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Both sortItems() in fillList and the binary search in fileRowAt depend on this one order.
    // The column being sorted is ignored: column 0 decides.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return LoggerLists::CompareCaptions(text(0), other.text(0)) < 0;
    }
};

// The caption takes column 0, so at most columns - 1 sub-items follow; with three columns a row's
// third sub-item is dropped here.
QStringList rowTexts(const LoggerLists::TListRow& row, int columns)
{
    QStringList t;
    t << row.Caption;
    for (int i = 0; i < row.SubItems.size() && t.size() < columns; ++i)
        t << row.SubItems.at(i);
    return t;
}

} // namespace


// ---------------------------------------------------------------- the page lists

std::optional<int> TNBList::RowKey(const QTreeWidgetItem* item)
{
    if (!item)
        return std::nullopt;
    return Logger::PageKeyFromCaption(item->text(0));
}

// Walks the rows from the top, because selectedItems() promises no list order.
QTreeWidgetItem* TNBList::firstSelected(QTreeWidget* list) const
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            return list->topLevelItem(i);
    }
    return nullptr;
}

QTreeWidgetItem* TNBList::singleSelected(QTreeWidget* list) const
{
    const QList<QTreeWidgetItem*> sel = list->selectedItems();
    if (sel.size() == 1)
        return sel.front();
    // In a batch several rows may stay selected while they are worked through one by one. The
    // current row stands for the one being handled, but current and selected are separate states
    // in Qt, so a current row outside the selection gives way to the first selected one.
    if (FBatchMode && !sel.isEmpty()) {
        QTreeWidgetItem* cur = list->currentItem();
        return cur && cur->isSelected() ? cur : sel.front();
    }
    return nullptr;
}

void TNBList::fillList(QTreeWidget* list, const std::vector<LoggerLists::TListRow>& rows)
{
    // Clearing and filling would otherwise send selection signals for rows that are about to
    // vanish. Afterwards nothing is selected and pointers to the old rows are dead, so a caller
    // that wants a row shown has to select it again.
    const QSignalBlocker block(list);
    list->setUpdatesEnabled(false);
    list->clear();
    for (const LoggerLists::TListRow& row : rows)
        addListRow(list, row);
    // Needed for more than looks: fileRowAt finds its row by halving and works only on a list in
    // this order.
    list->sortItems(0, Qt::AscendingOrder);
    // Dates and plan names are never cut.
    const auto fit = [list](int column) {
        if (column >= list->columnCount() || list->header()->isSectionHidden(column))
            return;
        const QFontMetrics fm(list->font());
        int need = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            need = std::max(need, fm.horizontalAdvance(list->topLevelItem(i)->text(column)) + 12);
        // The column only grows: a widest text of 70 pixels needs 82, so a section of 60 becomes
        // 82 while one of 100 keeps its width.
        list->header()->resizeSection(column, std::max(list->header()->sectionSize(column), need));
    };
    if (list == ListView) {
        fit(2);
        if (m_devChanDate)
            fit(3);
    } else if (list == ChanFileListView) {
        fit(2);
    }
    list->setUpdatesEnabled(true);
}

// Rows are built against m_plans, the window's own plan map, so that map has to be up to date
// before the call. Without a device page map the list is simply emptied.
void TNBList::FillDevChanList()
{
    std::vector<LoggerLists::TListRow> rows;
    if (FDevChanPages) {
        for (const auto& [key, page] : *FDevChanPages)
            rows.push_back(LoggerLists::DevChanRow(key, page, m_plans, m_devChanDate));
    }
    fillList(ListView, rows);
    // Refreshing is allowed again however many rows came out, also for an empty list.
    ActionRefreshList->setEnabled(true);
}

void TNBList::FillDevSpecList()
{
    std::vector<LoggerLists::TListRow> rows;
    if (FDevSpecPages) {
        for (const auto& [key, page] : *FDevSpecPages)
            rows.push_back(LoggerLists::DevSpecRow(key, page));
    }
    fillList(SpListView, rows);
}

void TNBList::FillFileChanList()
{
    std::vector<LoggerLists::TListRow> rows;
    for (const auto& [key, page] : FFileChanPages)
        rows.push_back(LoggerLists::FileChanRow(key, page));
    fillList(ChanFileListView, rows);
}

void TNBList::FillFileSpecList()
{
    std::vector<LoggerLists::TListRow> rows;
    for (const auto& [key, page] : FFileSpecPages)
        rows.push_back(LoggerLists::FileSpecRow(key, page));
    fillList(SpFileListView, rows);
}

QTreeWidgetItem* TNBList::addListRow(QTreeWidget* list, const LoggerLists::TListRow& row, int at)
{
    const int columns = list->columnCount();
    QTreeWidgetItem* item = nullptr;
    // A negative position appends through the constructor that takes the list; otherwise the item
    // is made without a parent and then inserted. Either way the list owns it, and no sorting
    // happens here.
    if (at < 0) {
        item = new TPageListItem(list, rowTexts(row, columns));
    } else {
        item = new TPageListItem(rowTexts(row, columns));
        list->insertTopLevelItem(at, item);
    }
    // The selection handlers read this flag from the row and do not examine the page's date bytes
    // again.
    item->setData(0, kDateValidRole, row.DateValid);
    // A plan number of 0 is not stored, so the role stays unset on such a row.
    if (row.PlanNumber != 0)
        item->setData(2, kPlanNumberRole, row.PlanNumber);
    // Check marks, numbers and dates centred; names on the left.
    item->setTextAlignment(0, Qt::AlignCenter);
    // Starts at 2, which leaves column 1 with its default alignment.
    for (int c = 2; c < columns; ++c)
        item->setTextAlignment(c, Qt::AlignCenter);
    if (list == ListView)
        item->setTextAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
    // The file channel list keeps its check mark behind its columns.
    if (list == ChanFileListView && row.SubItems.size() > 2)
        item->setData(0, Qt::UserRole, row.SubItems.at(2));
    return item;
}

// Returns the first row whose caption is not below the key, which is either the key's own row or
// the place to insert it. The list must be sorted by CompareCaptions.
QTreeWidgetItem* TNBList::fileRowAt(QTreeWidget* list, int key, bool* found) const
{
    // The rows are ordered by the number of their caption.
    const QString caption = QString::number(key);
    int lo = 0, hi = list->topLevelItemCount();
    // With captions 1, 3, 7 and key 5: mid 1 holds 3, so lo becomes 2; mid 2 holds 7, so hi
    // becomes 2. Row 2 is returned and *found is false, so 5 belongs before 7. For key 9 lo ends
    // at 3.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (LoggerLists::CompareCaptions(list->topLevelItem(mid)->text(0), caption) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // When lo equals the row count this gives null, which callers take as the end of the list.
    QTreeWidgetItem* item = list->topLevelItem(lo);
    *found = item && RowKey(item) == key;
    return item;
}

QTreeWidgetItem* TNBList::ShowFileRow(bool spectrums, int key, bool fresh)
{
    QTreeWidget* list = spectrums ? SpFileListView : ChanFileListView;
    bool found = false;
    QTreeWidgetItem* at = fileRowAt(list, key, &found);
    if (found && !fresh)
        return at;
    if (found) {
        // A row left under the key shows another page: it gives way.
        const int index = list->indexOfTopLevelItem(at);
        // Deleting the row may change the selection; with signals blocked no handler runs in the
        // middle of the exchange.
        const QSignalBlocker block(list);
        delete at;
        // Deleting the item took it out of the list, so the same index now holds the row that
        // followed, or null if it was the last. That is where the new row goes.
        at = list->topLevelItem(index);
    }
    std::optional<LoggerLists::TListRow> row;
    if (spectrums) {
        if (const auto it = FFileSpecPages.find(key); it != FFileSpecPages.end())
            row = LoggerLists::FileSpecRow(key, it->second);
    } else if (const auto it = FFileChanPages.find(key); it != FFileChanPages.end()) {
        row = LoggerLists::FileChanRow(key, it->second);
    }
    // No page is open under this key. With fresh set, a row that stood there has already been
    // removed.
    if (!row)
        return nullptr;
    // The one new row in its place; the others stay as they are.
    const QSignalBlocker block(list);
    // The position is passed as a real index even at the end, where it equals the row count. The
    // new row is not selected here.
    QTreeWidgetItem* item =
        addListRow(list, *row, at ? list->indexOfTopLevelItem(at) : list->topLevelItemCount());
    if (list == ChanFileListView) {
        // Its date is never cut.
        const int need = QFontMetrics(list->font()).horizontalAdvance(item->text(2)) + 12;
        if (!list->header()->isSectionHidden(2) && need > list->header()->sectionSize(2))
            list->header()->resizeSection(2, need);
    }
    return item;
}

// Tags the columns that exist at the time of the call, so the lists need their columns first.
void TNBList::markFindColumns()
{
    // Every data column can be searched; the error mark of the instrument
    // channel list cannot.
    for (QTreeWidget* list : {ListView, ChanFileListView, SpListView, SpFileListView}) {
        QTreeWidgetItem* header = list->headerItem();
        for (int c = 0; c < list->columnCount(); ++c) {
            const bool errorMark = list == ListView && c == list->columnCount() - 1;
            header->setData(c, FindColumnTagRole, errorMark ? 0 : 1);
        }
    }
}

// Prefix "Spectrum page", caption "12" and name "North" give "Spectrum page 12: 'North'", before
// translation.
void TNBList::setPageCaption(QLabel* panel, const QString& prefix, const QString& caption, const QString& name)
{
    panel->setText(prefix + QLatin1Char(' ') + caption + TranslateText(": '") + name + TranslateText("'"));
}

// Calls the handler directly, so it also works for a row that is already selected and would send
// no signal. The handler's own checks still apply, and any other list is ignored.
void TNBList::listSelectItem(QTreeWidget* list, QTreeWidgetItem* item)
{
    if (list == ListView)
        ListViewSelectItem(item, true);
    else if (list == ChanFileListView)
        ChanFileListViewSelectItem(item, true);
    else if (list == SpListView)
        SpListViewSelectItem(item, true);
    else if (list == SpFileListView)
        SpFileListViewSelectItem(item, true);
}

// Shows the page at once when its points are held or the link is down, and otherwise asks the
// exchange to read it. Nothing happens while the exchange is busy, so a selection cannot start a
// second request over a running one.
void TNBList::ListViewSelectItem(QTreeWidgetItem* item, bool selected)
{
    if (!selected || !item || !NBTableVF || !FDevice || !idle())
        return;
    // A multiple selection shows no page; in a batch the row handed in is shown regardless.
    if (ListView->selectedItems().size() >= 2 && !FBatchMode)
        return;
    {
        // Only one of the two channel lists keeps a selection. The signals are blocked so that
        // clearing the other one does not run its handling.
        const QSignalBlocker block(ChanFileListView);
        ChanFileListView->clearSelection();
    }
    const std::optional<int> key = RowKey(item);
    // Set before the key is checked: a caption without a number requests page 1.
    FExchange.FReqPage = key.value_or(1);
    // The range is tested before the cast to the map's key type; 256 would otherwise wrap to 0 and
    // find another page.
    if (!FDevChanPages || !key || *key < 0 || *key > 255)
        return;
    const auto it = FDevChanPages->find(uint8_t(*key));
    if (it == FDevChanPages->end())
        return;
    const TNotebookChan09& page = it->second;
    if (!item->data(0, kDateValidRole).toBool()) {
        // A page whose date bytes are damaged is neither shown nor read.
        clearChanTable();
        StatusLine->SetText(MsgPan, QLatin1Char(' ') + TranslateText("The date of the page is not valid"));
    } else if (!page.Points.empty() || !LinkAlive) {
        // With the link down a page without points is shown as it is, since it cannot be read.
        ShowChanPage(TPageOrigin::Device, *key);
    } else {
        // Only the header is known: the device thread reads the page.
        clearChanTable();
        // The table was emptied first, so the previous page does not stand under the new caption
        // during the read.
        FExchange.AskChannelPage(*key);
    }
    setPageCaption(Panel11, TxtLoggerPage, item->text(0), page.nameText().trimmed());
    setPageCaption(Panel13, TxtLoggerPage, item->text(0), page.nameText().trimmed());
    // An instrument page is selected now, so no file page counts as shown.
    m_chanFileTag = 0;
}

// Works like ListViewSelectItem for spectrum pages, but also checks the frequency range in the
// header, because the graph and the range selector are set from it.
void TNBList::SpListViewSelectItem(QTreeWidgetItem* item, bool selected)
{
    if (!selected || !item || !FGraph || !FDevice || !idle())
        return;
    if (SpListView->selectedItems().size() >= 2 && !FBatchMode)
        return;
    {
        const QSignalBlocker block(SpFileListView);
        SpFileListView->clearSelection();
    }
    const std::optional<int> key = RowKey(item);
    FExchange.FReqPage = key.value_or(1);
    // Set before the lookup and taken from the row's cells, so the caption changes even if the
    // page is not found.
    setPageCaption(Panel13, TranslateText("Spectrum page"), item->text(0), item->text(1).trimmed());
    // Spectrum pages are numbered from 1, whereas the channel list also accepts 0.
    if (!FDevSpecPages || !key || *key < 1 || *key > TNotebookSpectrum09::kMaxPages)
        return;
    const auto it = FDevSpecPages->find(int8_t(*key));
    if (it == FDevSpecPages->end())
        return;
    const TNotebookSpectrum09& page = it->second;
    if (!item->data(0, kDateValidRole).toBool() || !LoggerLists::SpecPageRangeValid(page)) {
        // A damaged header is neither shown nor read.
        FGraph->ClearSpectrum();
        // The graph was cleared, so no page may be recorded as the one it shows.
        FShownSpec = {};
        FGraph->update();
        StatusLine->SetText(MsgPan, QLatin1Char(' ') + TranslateText("The page is damaged and is not shown"));
        return;
    }
    if (!page.Levels.empty() || !LinkAlive) {
        showSpecPage(page, TPageOrigin::Device, *key);
    } else {
        // The header already holds the range, and the request passes it on with the page number.
        FExchange.AskSpectrumPage(*key, page.FMin, page.FMax);
        FGraph->ClearSpectrum();
        FShownSpec = {};
    }
    // The limits are the header values times 8, held within 40 to 7200: FMin 2 gives 16 and
    // becomes 40, FMax 950 gives 7600 and becomes 7200. This also runs when the page has only been
    // asked for, so the selector is set before the levels arrive.
    FRangePanel->SetMinLimit(std::clamp(page.FMin * 8, 40, 7200));
    FRangePanel->SetMaxLimit(std::clamp(page.FMax * 8, 40, 7200));
    // The graph's window takes the products without the clamp.
    FGraph->SetFreqWindow(page.FMin * 8, page.FMax * 8);
    FGraph->update();
}

// Looser than !idle(): without a device or with the port closed the answer is false, so pages from
// files can still be browsed.
bool TNBList::instrumentBusy() const
{
    return FDevice && FDevice->IsConnected() && !idle();
}

void TNBList::ChanFileListViewSelectItem(QTreeWidgetItem* item, bool selected)
{
    if (!item || !NBTableVF || !selected || instrumentBusy())
        return;
    if (ChanFileListView->selectedItems().size() >= 2 && !FBatchMode)
        return;
    {
        const QSignalBlocker block(ListView);
        ListView->clearSelection();
    }
    // A caption without a number becomes -1, and the tag takes it even when no page is found under
    // it.
    const int key = RowKey(item).value_or(-1);
    m_chanFileTag = key;
    if (!FFileChanPages.count(key))
        return;
    ShowChanPage(TPageOrigin::File, key);
    const QString text = TranslateText("Data Logger") + QStringLiteral(".  ") + TranslateText("File") + QLatin1Char(' ') +
                         item->text(0) + TranslateText(": '") + item->text(1).trimmed() + TranslateText("'");
    Panel11->setText(text);
    Panel13->setText(text);
}

void TNBList::SpFileListViewSelectItem(QTreeWidgetItem* item, bool selected)
{
    if (!item || !FGraph || !selected || SpFileListView->selectedItems().isEmpty() || instrumentBusy())
        return;
    if (SpFileListView->selectedItems().size() >= 2 && !FBatchMode)
        return;
    const int key = RowKey(item).value_or(0);
    {
        const QSignalBlocker block(SpListView);
        SpListView->clearSelection();
    }
    // A short caption that remains if the page is missing or damaged; the fuller one at the end
    // replaces it once the page is shown.
    Panel13->setText(TranslateText("Page") + QLatin1Char(' ') + item->text(0) + TranslateText(": '") +
                     item->text(1).trimmed() + TranslateText("'"));
    const auto it = FFileSpecPages.find(key);
    if (it == FFileSpecPages.end())
        return;
    // A header that cannot be shown is left alone.
    if (!item->data(0, kDateValidRole).toBool() || !LoggerLists::SpecPageRangeValid(it->second)) {
        StatusLine->SetText(MsgPan, QLatin1Char(' ') + TranslateText("The page is damaged and is not shown"));
        return;
    }
    showSpecPage(it->second, TPageOrigin::File, key);
    FRangePanel->SetMinLimit(std::clamp(it->second.FMin * 8, 40, 7200));
    FRangePanel->SetMaxLimit(std::clamp(it->second.FMax * 8, 40, 7200));
    FGraph->SetFreqWindow(it->second.FMin * 8, it->second.FMax * 8);
    Panel13->setText(TranslateText("Data Logger") + QStringLiteral(".  ") + TranslateText("File") + QLatin1Char(' ') +
                     item->text(0) + TranslateText(": '") + item->text(1) + TranslateText("'"));
}

// Used for both origins. The page may hold no levels when the link is down, in which case the
// graph is given a count of 0.
void TNBList::showSpecPage(const TNotebookSpectrum09& page, TPageOrigin origin, int key)
{
    FShownSpec = {origin, key};
    // A page without a date, or with one that does not convert, reaches the graph as an invalid
    // QDateTime.
    const std::optional<QDateTime> when =
        Logger::SpecPageHasDate(page) ? Logger::PageDateTime(page) : std::optional<QDateTime>();
    FGraph->LoadStoredSpectrum(page.Levels.data(), page.FMin, int(page.Levels.size()), page.Atten,
                               when.value_or(QDateTime()));
    FGraph->update();
}
