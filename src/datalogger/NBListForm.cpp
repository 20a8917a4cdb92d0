// The Data Logger window: its making and its texts, showing and closing,
// the widths of the spectrum lists' columns, and its messages.
#include "datalogger/NBListForm.h"

#include "datalogger/ChanPageCheck.h"
#include "datalogger/ChanTableView.h"
#include "datalogger/FindEng.h"
#include "datalogger/LoggerPages.h"
#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/DisplayDeviceLink.h"
#include "displays/FreqSelScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/UiFont.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <exception>

TNBList* NBList = nullptr;
bool UnattendedStore = true;
bool LoggerOpenedOnline = false;
int LoggerLevelOffset = 0;
int BadChannelCount = 0;

namespace {

// How often the window looks whether it still holds the instrument.
constexpr int kOwnershipCheckMs = 200;

// The translated names of the series RQ-32 models.
bool isSeries32ModelText(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && (t == TranslateText("RQ32C") || t == TranslateText("RQ32A") || t == TranslateText("RQ32T"));
}

bool isSeries32Type(int type)
{
    return type == 144 || type == 145 || type == 146;
}

DisplayDeviceLink graphLink(TRQDeviceInterface* device)
{
    DisplayDeviceLink link;
    if (device) {
        link.dataAtten = [device] { return device->FDataAtten.load(); };
        link.scanNext = [device] { return device->FScanNext.load(); };
        link.setScanRange = [device](float lower, float upper) { device->SetScanRange(lower, upper); };
        link.tvSystem = [device] { return device->TvSystemCopy(); };
    } else {
        link.dataAtten = [] { return 0; };
        link.scanNext = [] { return 40; };
        link.setScanRange = [](float lower, float upper) {
            if (!(lower < upper))
                throw EDeviceError(TranslateText("Incorrect borders of scanning"));
        };
    }
    return link;
}

} // namespace

// ---------------------------------------------------------------- construction

TNBList::TNBList(QWidget* owner, TNBListOptions options, TRQDeviceInterface* device, const TFreqPlanMap* plans,
                 TSpecPageMap* specPages, TChanPageMap* chanPages)
    : QDialog(owner), FDevice(device), FOptions(std::move(options)), FExchange(device, *this), m_planSource(plans)
{
    setObjectName(QStringLiteral("NBList"));
    setWindowTitle(QStringLiteral("Data Logger"));
    setFont(UIFontAtPixelSize(11));
    setSizeGripEnabled(true);

    // 1. No page shown, no batch; the template offsets.
    FBatchMode = false;
    buildControls();
    buildActions();

    // 2. The channel table with the MER and BER columns.
    FShowMerBer = true;
    SetUpChanTableWidget(ListView2, ::LevelUnit);

    // 3. The gauge counts percent.
    CGauge1->setRange(0, 100);
    CGauge1->setValue(0);
    WriteOverflow = false;

    // 4. An RQ-32 online has no spectrum pages and no dates on its channel pages.
    const bool series32 = FDevice && isSeries32Type(FDevice->FDeviceType) && LinkAlive;
    PageControl1->setTabEnabled(1, !series32);
    PageControl1->setTabVisible(1, !series32);
    m_devChanDate = !series32;
    ListView->setColumnCount(m_devChanDate ? 5 : 4);

    // 6. The device, its write queue emptied.
    if (FDevice) {
        FDevice->ClearWriteQueue();
        FDevice->FWriteRefused.clear();
    }

    // 7. The embedded graph.
    FGraph = new TGraphDisplay(PreviewPanel, graphLink(FDevice), true);
    PreviewPanel->layout()->addWidget(FGraph);
    FGraph->SetFreqWindow(40, 7200);
    FGraph->ActionAddLabelMode->setShortcut(QKeySequence());
    if (FOptions.ChanNamesShown)
        FGraph->FChanNamesSource = FOptions.ChanNamesShown;
    // The graph's exports print the main window's texts and the title of
    // the page shown.
    FGraph->FHeaderInfo = [this] {
        ExportHeaderInfo info = FOptions.HeaderInfo ? FOptions.HeaderInfo() : ExportHeaderInfo();
        info.pageTitle = Panel13 ? Panel13->text().trimmed() : QString();
        return info;
    };

    // 8. The range selector under it, hidden, with the pointer rules.
    FRangePanel = new TFreqSelPanel(PreviewPanel);
    FRangePanel->setFixedHeight(38);
    PreviewPanel->layout()->addWidget(FRangePanel);
    FRangePanel->hide();
    FRangePanel->FLeftPointer->FOnTrack = [this](int o, int* n, bool s) { ClampLeftPointer(o, n, s); };
    FRangePanel->FRightPointer->FOnTrack = [this](int o, int* n, bool s) { ClampRightPointer(o, n, s); };
    FRangePanel->FLeftPointer->OnMouseUp = [this](TDFPointer* p) { OnRangeDrop(p); };
    FRangePanel->FRightPointer->OnMouseUp = [this](TDFPointer* p) { OnRangeDrop(p); };
    FRangePanel->SetSelection(40, 7200, false);

    // 9. The colours of the main spectrum display.
    applyColors();

    // 10. The graph hidden again; the date columns of the file lists.
    FGraph->hide();
    ChanFileListView->header()->resizeSection(2, 80);
    SpFileListView->header()->resizeSection(2, 80);

    // 11. The date columns of the instrument lists.
    const QString model = FOptions.ModelText ? FOptions.ModelText() : QString();
    if (!isSeries32ModelText(model) && LinkAlive) {
        if (m_devChanDate)
            ListView->header()->resizeSection(3, 70);
        SpListView->header()->resizeSection(2, 85);
    }

    // 13. The device's maps, and the snapshot of its channel pages.
    FDevSpecPages = specPages;
    FDevChanPages = chanPages;
    refreshPlans();
    if (FDevChanPages)
        FExchange.FChanPages = *FDevChanPages;

    // 12. The tab once (it reads the list of the tab when the thread idles).
    m_currentTab = PageControl1->currentIndex();
    PageControl1Change();

    // 14. The first range, the online flag.
    FExchange.FReqFMin = 5;
    FExchange.FReqFMax = 5;
    LoggerOpenedOnline = FExchange.LoggerOpenedOnline;

    m_ownership = new QTimer(this);
    m_ownership->setInterval(kOwnershipCheckMs);
    connect(m_ownership, &QTimer::timeout, this, [this] { checkOwnership(); });

    FormCreate();
}

TNBList::~TNBList()
{
    FormDestroy();
}

void TNBList::FormDestroy()
{
    m_busyCursor.reset();
    if (m_ownership)
        m_ownership->stop();
    // The slots that still hold the window's handlers are emptied (the main
    // window has put its own back into the others).
    FExchange.ReleaseSlots();
    // The search dialog outlives the window.
    if (FindForm)
        FindForm->Release(this);
    if (FRangePanel) {
        for (TDFPointer* p : {FRangePanel->FLeftPointer, FRangePanel->FRightPointer}) {
            if (p) {
                p->FOnTrack = nullptr;
                p->OnMouseUp = nullptr;
            }
        }
    }
    if (NBList == this)
        NBList = nullptr;
}

void TNBList::applyColors()
{
    const auto colour = [this](int i) { return ColorText::toQColor(FOptions.Colors[std::size_t(i)]); };
    FGraph->SetBackgroundColor(colour(0));
    FRangePanel->SetBackgroundColor(colour(0));
    FGraph->SetScaleFontColor(colour(6));
    FRangePanel->SetFontColor(colour(6));
    FGraph->FLineColor = colour(3);
    FRangePanel->SetLineColor(colour(3));
    FGraph->FGridColor = colour(4);
    FGraph->FGridColor2 = colour(4);
    FRangePanel->FGridColor = colour(4);
    FRangePanel->FGridColor2 = colour(4);
    FGraph->FScaleColor = colour(5);
    FGraph->FScaleColor2 = colour(5);
    FRangePanel->FScaleColor = colour(5);
    FRangePanel->FScaleColor2 = colour(5);
}

void TNBList::FormCreate()
{
    setWindowTitle(TxtDataLogger);
    PageControl1->setTabText(0, TxtChannels);
    PageControl1->setTabText(1, TxtSpectrums);
    Panel1->setText(QLatin1Char(' ') + TxtCheckTemplate);
    Panel14->setText(QLatin1Char(' ') + TxtSpectrumLoggerDevice);
    Panel15->setText(QLatin1Char(' ') + TxtSpectrumLoggerComputer);
    Panel16->setText(QLatin1Char(' ') + TxtChannelLoggerDevice);
    Panel17->setText(QLatin1Char(' ') + TxtChannelLoggerComputer);

    QStringList captions = ChanTableColumnCaptions(::LevelUnit);
    ListView2->setHeaderLabels(captions);

    QStringList dev{TxtNum, TxtName, TxtPlan};
    if (m_devChanDate)
        dev << TxtDateTime;
    dev << TxtErrorMark;
    ListView->setHeaderLabels(dev);
    ChanFileListView->setHeaderLabels({TxtNum, TxtName, TxtDateTime});
    ListView1->setHeaderLabels({QStringLiteral("№"), TranslateText("Parameter"), TranslateText("Value")});
    markFindColumns();

    ActionFind->setToolTip(TxtFind);
    ActionRefreshList->setToolTip(TxtRefreshPages);
    ActionShowER->setToolTip(TxtShowErrorReport);
    for (TAction* a : {ActionShow, ActionShowCF, ActionShowFF})
        a->setToolTip(TxtPreviewReport);
    for (TAction* a : {ActionSaveAs, ActionSaveAsF, ActionSaveAsCF, ActionSaveAsFF})
        a->setToolTip(TxtSavePageAs);
    ActionDelete->setToolTip(TxtCloseFile);
    ActionLoadFromFile->setToolTip(TxtOpenPageFromFile);
    ActionInsert->setToolTip(TranslateText("Adding page"));
    ActionDeletePage->setToolTip(TranslateText("Deleting page"));
    ActionWrite->setToolTip(TranslateText("ActionWrite"));
    ActionCancel->setToolTip(TranslateText("Cancel changes"));
    ActionApply->setToolTip(TranslateText("Apply changes"));

    // Menu items: caption and hint.
    const auto item = [](TAction* a, const QString& text) {
        a->setText(text);
        a->setToolTip(text);
    };
    item(ActionInsert, TxtAddingPage2);
    item(ActionDeletePage, TxtDeletingPage2);
    item(ActionRefreshList, TxtRefreshPages2);
    item(ActionFind, TxtFind);
    for (TAction* a : {ActionShow, ActionShowCF, ActionShowFF})
        item(a, TxtPreviewReport);
    for (TAction* a : {ActionSaveAs, ActionSaveAsF, ActionSaveAsCF, ActionSaveAsFF})
        item(a, TxtSavePageAs);
    item(ActionDelete, TxtCloseFile);
    item(ActionLoadFromFile, TxtOpenPageFromFile);
    ActionWrite->setText(TranslateText("ActionWrite"));
    ActionCancel->setText(TranslateText("Cancel changes"));
    ActionApply->setText(TranslateText("Apply changes"));
    ActionShowER->setText(TranslateText("ActionShowErorReport"));
    ActionShowER->setToolTip(TxtShowErrorReport);
}

void TNBList::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous() && !m_shownOnce)
        guarded([this] { FormShow(); });
}

void TNBList::FormShow()
{
    // 1. The level column and the offset of the shown unit.
    const QString levelCaptions[] = {TxtLevelDBuV, TxtLevelDBmV, TxtLevelDBm};
    const int unit = std::clamp(::LevelUnit, 0, 2);
    if (QTreeWidgetItem* h = ListView2->headerItem())
        h->setText(ctcLevel, levelCaptions[unit]);
    LoggerLevelOffset = Logger::LoggerLevelOffsetFor(unit);
    // 2. The instrument list waits for its pages, unless they came while the
    // window was being opened.
    if (FExchange.ListsAsked() == 0 || FExchange.CurrentPhase() == TLoggerExchange::Phase::List) {
        const QSignalBlocker block(ListView);
        ListView->clear();
    }
    // 3. The parameters of the template list, its first row selected.
    const QStringList params = TemplateParameterCaptions(0);
    for (int i = 0; i < CheckCriterionCount && i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setText(1, params.value(i));
    if (!SpectrumsTabActive()) {
        const QSignalBlocker block(ListView1);
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
        m_criterion = 0;
    }
    // 4., 5. The page list of the tab, once the instrument is identified.
    FExchange.FReqPage = 1;
    if (FOptions.ModelText && !FOptions.ModelText().isEmpty())
        ActionRefreshList->Execute();
    // 6. No values yet.
    clearTemplateValues();
    // 7. The level rows in the unit of the main window's box.
    const int box = LevelUnitIndex();
    if (box >= 0 && box <= 2) {
        const QStringList unitParams = TemplateParameterCaptions(box);
        for (int row : {0, 1, 10})
            ListView1->topLevelItem(row)->setText(1, unitParams.value(row));
    }
    // 8. The window's handlers, unless its exchange already runs on them: a
    // list read since it was made may have asked for a page, which only the
    // page phase's handlers carry through.
    if (FDevice && FExchange.CurrentPhase() != TLoggerExchange::Phase::Page &&
        FExchange.CurrentPhase() != TLoggerExchange::Phase::Write)
        FExchange.InstallListPhase(LinkAlive);
    SetBusyCursor(false);
    // 9. Online the instrument lists; offline the file lists alone.
    const bool online = LinkAlive;
    Panel3->setVisible(online);
    Panel9->setVisible(online);
    Panel5->setText(online ? QString() : TranslateText("Offline mode"));
    // 10. The window colour.
    if (FOptions.FormColor.isValid()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, FOptions.FormColor);
        setPalette(pal);
    }
    m_shownOnce = true;
    m_ownsInstrument = online && FDevice && FExchange.HoldsRequestSlot();
    if (FExchange.LoggerOpenedOnline && FDevice) {
        // The contact went while the window was being opened.
        if (!online)
            ContactLost();
        else
            m_ownership->start();
    }
}

void TNBList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBackground(p);
}

void TNBList::paintBackground(QPainter& p)
{
    if (FOptions.PaintBackground)
        FOptions.PaintBackground(this, p);
    else
        p.fillRect(rect(), palette().window());
}

void TNBList::done(int result)
{
    m_closing = true;
    if (m_ownership)
        m_ownership->stop();
    QDialog::done(result);
}

void TNBList::hideEvent(QHideEvent* e)
{
    // A window hidden (not minimised) is on its way out: the main window
    // takes its instrument back, which is no loss of contact.
    if (!e->spontaneous()) {
        m_closing = true;
        if (m_ownership)
            m_ownership->stop();
    }
    QDialog::hideEvent(e);
}

void TNBList::closeEvent(QCloseEvent* e)
{
    m_closing = true;
    if (m_ownership)
        m_ownership->stop();
    QDialog::closeEvent(e);
}

// ---------------------------------------------------------------- messages

void TNBList::notify(const QString& text)
{
    if (FOptions.Notify)
        FOptions.Notify(this, text);
    else
        QMessageBox::information(this, ApplicationTitle, text);
}

void TNBList::notifyLater(const QString& text)
{
    // Not inside the device thread's call: the box waits until it returned.
    QMetaObject::invokeMethod(this, [this, text] { notify(text); }, Qt::QueuedConnection);
}

void TNBList::showError(const QString& text)
{
    if (FOptions.ShowError) {
        FOptions.ShowError(this, text);
        return;
    }
    QApplication::beep();
    QMessageBox::critical(this, ApplicationTitle, text);
}

void TNBList::guarded(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TNBList::SpListViewResize(QTreeWidget* list)
{
    if (m_resizing || !list)
        return;
    m_resizing = true;
    const QString model = FOptions.ModelText ? FOptions.ModelText() : QString();
    const std::array<int, 5> w = LoggerLists::SpectrumColumnWidths(list->viewport()->width(),
                                                                   list->header()->sectionSize(0),
                                                                   isSeries32ModelText(model));
    for (int i = 1; i < 5; ++i)
        list->header()->resizeSection(i, w[std::size_t(i)]);
    list->header()->setSectionHidden(2, w[2] == 0);
    m_resizing = false;
}
