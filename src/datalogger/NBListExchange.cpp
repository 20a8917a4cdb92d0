// The Data Logger window as host of its exchange with the meter: the lists
// and pages read, progress, the loss of contact, the ownership of the
// instrument, and the change of tab.
#include "datalogger/NBListForm.h"

#include "device/DeviceGlobals.h"
#include "displays/FreqSelScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/StatusLine.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <exception>

// ---------------------------------------------------------------- the exchange's host

bool TNBList::SpectrumsTabActive() const
{
    return PageControl1 && PageControl1->currentIndex() == 1;
}

void TNBList::ListAsked(int)
{
    ToolBar1->setEnabled(false);
}

void TNBList::ListLost()
{
    FContactLost = true;
    // No list is coming: its tool bar works again (a refresh tries once more).
    ToolBar1->setEnabled(true);
}

void TNBList::ChannelListRead()
{
    const QTreeWidgetItem* cur = singleSelected(ListView);
    const int remembered = cur ? ListView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(cur)) : -1;
    {
        const QSignalBlocker block(ListView);
        ListView->clear();
    }
    refreshPlans();
    FillDevChanList();
    if (ListView->topLevelItemCount() == 0 && UnattendedStore)
        FNoPages = true;
    reselect(ListView, remembered);
}

void TNBList::SpectrumListRead()
{
    const QTreeWidgetItem* cur = singleSelected(SpListView);
    const int remembered = cur ? SpListView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(cur)) : -1;
    FillDevSpecList();
    reselect(SpListView, remembered);
    ToolBar1->setEnabled(true);
}

void TNBList::reselect(QTreeWidget* list, int row)
{
    if (row >= 0 && row < list->topLevelItemCount()) {
        const QSignalBlocker block(list);
        list->setCurrentItem(list->topLevelItem(row));
    }
    showSelectedOrFirst(list);
}

void TNBList::showSelectedOrFirst(QTreeWidget* list)
{
    QTreeWidgetItem* sel = singleSelected(list);
    if (sel) {
        // A page that cannot be shown is not the device thread's failure.
        guarded([this, list, sel] { listSelectItem(list, sel); });
    } else if (list->topLevelItemCount() > 0) {
        // Selecting the first row shows it through the selection event.
        list->setCurrentItem(list->topLevelItem(0));
    } else if (list == ListView) {
        if (FShown.Origin == TPageOrigin::Device)
            clearChanTable();
    }
    if (QTreeWidgetItem* s = singleSelected(list)) {
        list->scrollToItem(s);
        if (isVisible())
            list->setFocus();
    }
}

void TNBList::ChannelPageRead(int page)
{
    if (!FDevChanPages)
        return;
    QTreeWidgetItem* sel = singleSelected(ListView);
    if (otherRowSelected(ListView, sel, page))
        return;
    const auto it = FDevChanPages->find(uint8_t(page));
    if (it == FDevChanPages->end() || it->second.Points.empty()) {
        // The page did not come.
        clearChanTable();
        clearTemplateValues();
        return;
    }
    if (sel)
        ShowChanPage(TPageOrigin::Device, page);
}

void TNBList::SpectrumPageRead(int page)
{
    if (!FDevSpecPages)
        return;
    if (otherRowSelected(SpListView, singleSelected(SpListView), page))
        return;
    const auto it = FDevSpecPages->find(int8_t(page));
    if (it == FDevSpecPages->end() || it->second.Levels.empty())
        return;
    try {
        FGraph->show();
        FRangePanel->show();
        showSpecPage(it->second, TPageOrigin::Device, page);
    } catch (const std::exception&) {
        // The spectrum stays as it was.
    }
}

bool TNBList::otherRowSelected(QTreeWidget* list, QTreeWidgetItem* selected, int page)
{
    const std::optional<int> selectedKey = selected ? RowKey(selected) : std::nullopt;
    if (!selected || !selectedKey || *selectedKey == page)
        return false;
    // The user chose another row while this page was read: that one is
    // shown (or asked for) once the thread is idle.
    QMetaObject::invokeMethod(this, [this, list] {
        if (QTreeWidgetItem* s = singleSelected(list))
            guarded([this, list, s] { listSelectItem(list, s); });
    }, Qt::QueuedConnection);
    return true;
}

void TNBList::PagesWritten()
{
    if (!SpectrumsTabActive() && ListView->topLevelItemCount() > 0) {
        if (QTreeWidgetItem* s = singleSelected(ListView))
            guarded([this, s] { ListViewSelectItem(s, true); });
    } else if (SpListView->topLevelItemCount() > 0) {
        if (QTreeWidgetItem* s = singleSelected(SpListView))
            guarded([this, s] { SpListViewSelectItem(s, true); });
    }
}

void TNBList::ChangesCancelled()
{
    const QTreeWidgetItem* cur = singleSelected(ListView);
    const int remembered = cur ? ListView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(cur)) : -1;
    FillDevChanList();
    // The page shown may have changed with the map: it is shown again.
    if (FShown.Origin == TPageOrigin::Device)
        clearChanTable();
    reselect(ListView, remembered);
}

void TNBList::ShowProgress(const QString& text, int percent)
{
    if (FBatchMode)
        return;
    // Painted from the event loop at a bounded rate, never inside the call
    // of the device thread that reports it.
    StatusLine->SetText(MsgPan, QLatin1Char(' ') + text);
    StatusLine->SetValue(CGauge1, std::clamp(percent, 0, 100));
}

void TNBList::showStepStatus(const QString& text, int percent)
{
    StatusLine->SetText(MsgPan, text);
    StatusLine->SetValue(CGauge1, std::clamp(percent, 0, 100));
    StatusLine->PaintIfDue();
}

void TNBList::endStepStatus(const QString& text, int percent)
{
    StatusLine->SetText(MsgPan, text);
    StatusLine->SetValue(CGauge1, std::clamp(percent, 0, 100));
    StatusLine->Flush();
}

void TNBList::SetBusyCursor(bool busy)
{
    if (!busy)
        m_busyCursor.reset();
    else if (!m_busyCursor)
        m_busyCursor.emplace();
}

void TNBList::ShowMessage(const QString& text)
{
    notifyLater(text);
}

bool TNBList::AskYesNo(const QString& text)
{
    if (FOptions.AskYesNo)
        return FOptions.AskYesNo(this, text);
    return QMessageBox::question(this, ApplicationTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void TNBList::ContactLost()
{
    FContactLost = true;
    if (m_closing)
        return;
    m_closing = true;
    if (m_ownership)
        m_ownership->stop();
    SetBusyCursor(false);
    closeLater();
}

void TNBList::closeLater()
{
    // The message and the closing wait until the device thread's call has
    // returned.
    QMetaObject::invokeMethod(this, [this] {
        notify(TranslateText("Connect loss autotest"));
        done(QDialog::Rejected);
    }, Qt::QueuedConnection);
}

void TNBList::FirstListWanted()
{
    ActionRefreshList->Execute();
}

void TNBList::checkOwnership()
{
    // A port that went away makes the main window take the instrument back
    // (it rebuilds the link with its own handlers): the window has lost
    // contact as surely as after three failed answers.
    if (m_closing || !m_shownOnce || !FDevice || !FExchange.LoggerOpenedOnline)
        return;
    if (!m_ownsInstrument) {
        m_ownsInstrument = FExchange.HoldsRequestSlot();
        return;
    }
    if (!FExchange.HoldsRequestSlot())
        ContactLost();
}

// ---------------------------------------------------------------- tabs

bool TNBList::PageControl1Changing() const
{
    return idle() || !LinkAlive;
}

void TNBList::PageControl1Change()
{
    if (!NBTableVF || !FGraph)
        return;
    if (SpectrumsTabActive()) {
        NBTableVF->hide();
        FGraph->show();
        FRangePanel->show();
    } else {
        NBTableVF->show();
        FGraph->hide();
        FRangePanel->hide();
    }
    PreviewPanel->update();
    Panel13->clear();
    ActionRefreshList->Execute();
}

void TNBList::TabSheet2Show()
{
    const QStringList captions{TxtNum, TxtName, TxtDateTime, TxtFmin, TxtFmax};
    SpListView->setHeaderLabels(captions);
    SpFileListView->setHeaderLabels(captions);
    markFindColumns();
}
