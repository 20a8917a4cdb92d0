#pragma once
// The Data Logger window: on the tab "Channels" the channel pages stored in
// the meter and those opened from files, with the channel table of the page
// shown and its check template; on the tab "Spectrums" the spectrum pages of
// both origins with the embedded spectrum graph and the range selector under
// it. While it is open the window owns the instrument: the main window's
// "Data Logger" command makes it with the device thread object, puts its
// handlers into the device thread's slots, shows it modally and takes the
// instrument back when it closes.
//
// The logic lives beside it: the exchange with the meter in LoggerExchange,
// the rows of the page lists and the rules of the range pointers in
// LoggerLists, the channel table in ChanPageTable and the check in
// ChanPageCheck; this window shows their state and hands them its events.
//
// The page the window shows is held by its origin and key, never by a
// pointer into a page map: a page that leaves its map (deleted, cancelled,
// re-read, its file closed) can no longer be shown by mistake.
#include "datalogger/ChanPageCheck.h"
#include "datalogger/ChanPageTable.h"
#include "datalogger/LoggerExchange.h"
#include "datalogger/LoggerLists.h"
#include "datalogger/PageSave.h"
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"
#include "displays/SpectrumExport.h"
#include "platform/ColorText.h"
#include "platform/ScreenCursor.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QPainter;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TAction;
class TActionList;
class TDFPointer;
class TFreqSelPanel;
class TGraphDisplay;
class TNBList;
class TRQDeviceInterface;
class TStatusLine;
struct TDeviceRequestBlock;
struct TDeviceStatus;

// ---------------------------------------------------------------- program-wide

// The Data Logger window that is open (set by the main window's command
// while it shows one), null when none is.
extern TNBList* NBList;
// Set except while the interactive Data Logger window is shown: the window
// then saves pages without dialogs under automatic names. True at start.
extern bool UnattendedStore;
// LinkAlive when the window was created.
extern bool LoggerOpenedOnline;
// The shift of the shown level unit against dBµV, 0.1 dB: 0, -600, -1088.
extern int LoggerLevelOffset;
// The number of failures the last check recorded.
extern int BadChannelCount;

// What the window asks of the program's file dialog: its title, filter list
// ("description|mask|..."), the proposed name, the start folder (empty: the
// folder of files of the options), save or open mode, and how the name box
// and the file list behave (several pages: the name box shows a text and is
// disabled, the file list is disabled).
struct TPageFileRequest {
    QString Title;
    QString Filter;
    QString FileName;
    QString Directory;
    bool Save = false;
    // Several files may be selected in the file list.
    bool MultiSelect = false;
    bool NameBoxEnabled = true;
    bool FileListEnabled = true;
};
// What the user chose: the file (with the extension of its filter), the
// filter's mask, and the files selected in the file list when there were
// two or more (full paths, in list order).
struct TPageFileChoice {
    QString FileName;
    QString Mask;
    QStringList Files;
};

// What the window takes of the options dialog and of the main window. The
// shell fills it; tests give their own. Unset closures fall back to plain
// behaviour; an unset report leaves its command without effect.
struct TNBListOptions {
    // The options' colour table, by index: 0 background, 3 spectrum line,
    // 4 grid, 5 scale, 6 scale font.
    std::array<TColor, 10> Colors{0xD6D7CE, 0x0042F0, 0x715200, 0x00FFFF, 0x3F3E25,
                                  0x000000, 0x727272, 0x000000, 0x000000, 0x595959};
    // The main window's model panel (empty while no instrument is
    // identified).
    std::function<QString()> ModelText;
    // The item index of the main window's level unit box: 0 dBµV, 1 dBmV,
    // 2 dBm, -1 none; unset: the program's level unit.
    std::function<int()> LevelUnitIndex;
    // The window colour; invalid: the palette's.
    QColor FormColor;
    std::function<void(QWidget* window, QPainter& p)> PaintBackground;
    // Message boxes with the application title.
    std::function<void(QWidget* owner, const QString& text)> Notify;
    std::function<void(QWidget* owner, const QString& text)> ShowError;
    // A question with Yes and No; true for Yes.
    std::function<bool(QWidget* owner, const QString& text)> AskYesNo;
    // The reports: the page table of a channel page (kind 5), the check
    // errors (kind 10), the spectrum diagram of the graph (kind 8).
    std::function<void(TNotebookChan09& page, int key, const TFreqPlanMap& plans, bool fromFile)> ShowPageTable;
    std::function<void(TNotebookChan09& page, int key, const TFreqPlanMap& plans, bool fromFile,
                       const TCheckRecords& records)>
        ShowErrorReport;
    std::function<void(TGraphDisplay* graph)> ShowSpectrumDiagram;
    // The program's file dialog; unset or nothing: cancelled.
    std::function<std::optional<TPageFileChoice>(QWidget* owner, const TPageFileRequest& request)> ChooseFiles;
    // The search dialog bound to a list with a title; unset: there is none.
    std::function<void(QTreeWidget* list, const QString& title)> ShowFind;
    // Whether the main spectrum display shows channel names (the embedded
    // graph follows it).
    std::function<bool()> ChanNamesShown;
    // What the graph's exports print of the main window.
    std::function<ExportHeaderInfo()> HeaderInfo;
};

class TNBList : public QDialog, private TLoggerExchangeHost {
    Q_OBJECT
public:
    // plans, specPages and chanPages are the device thread's maps (the
    // window reads the plans through the device's lock when there is a
    // device). device may be null: the window then works with files only.
    TNBList(QWidget* owner, TNBListOptions options, TRQDeviceInterface* device, const TFreqPlanMap* plans,
            TSpecPageMap* specPages, TChanPageMap* chanPages);
    ~TNBList() override;

    // ---- the device thread's handlers (user-interface thread, while the
    // device thread waits); the main window's command installs the first
    // three, the window the others as its exchange goes on.
    void OnListRequest(TDeviceRequestBlock* block) { FExchange.OnListRequest(block); }
    void OnListsRead(int item) { FExchange.OnListsRead(item); }
    void OnLoggerLinkLost(int zero) { FExchange.OnLoggerLinkLost(zero); }
    // The name the main window's command uses for the link-lost handler.
    void OnLinkLost(int zero) { OnLoggerLinkLost(zero); }
    void OnPageRequest(TDeviceRequestBlock* block) { FExchange.OnPageRequest(block); }
    void OnPageRead(int item) { FExchange.OnPageRead(item); }
    void OnPagesWritten(int item) { FExchange.OnPagesWritten(item); }
    void OnProgress(TDeviceStatus* status) { FExchange.OnProgress(status); }

    // ---- fields
    TRQDeviceInterface* FDevice = nullptr;
    TNBListOptions FOptions;
    TChanPageMap* FDevChanPages = nullptr;
    TSpecPageMap* FDevSpecPages = nullptr;
    TFileChanPageMap FFileChanPages;
    TFileSpecPageMap FFileSpecPages;
    TFreqPlanMap FFilePlans;
    TLoggerExchange FExchange;
    bool FBatchMode = false;
    bool FShowMerBer = true;
    bool FNoPages = false;
    // The contact was lost while the window held the instrument (its list
    // or a page did not come).
    bool FContactLost = false;
    // What the last save of pages came to.
    PageSave::TSaveReport FLastSave;
    // When the unattended store must have ended: the waits of a save for its
    // pages end there too. Forever outside the store.
    QDeadlineTimer FStoreDeadline{QDeadlineTimer::Forever};
    // The folder of the last page file; the main window copies it in from
    // the options before showing the window and back afterwards.
    QString FLastDir;
    std::array<std::int8_t, 7> FTemplateOffsets = TemplateOffsets;
    TGraphDisplay* FGraph = nullptr;
    TFreqSelPanel* FRangePanel = nullptr;

    // The item data of a page list row: whether its page's date bytes form a
    // date (a row that shows "???" is neither shown, read nor saved).
    static constexpr int DateValidRole = Qt::UserRole + 10;

    // ---- the shown channel page: its origin and key
    enum class TPageOrigin { None, Device, File };
    struct TShownPage {
        TPageOrigin Origin = TPageOrigin::None;
        int Key = 0;
    };
    TShownPage FShown;
    // The spectrum page the graph shows.
    TShownPage FShownSpec;
    // The page the channel table shows, looked up by origin and key; null
    // when none is shown or it has left its map.
    TNotebookChan09* FShownPage();
    // The plans its table was built from.
    const TFreqPlanMap* FShownPlans() const;
    // The channel table with the check's records and counters.
    TChanPageTable& ChanTable() { return m_table; }
    const TCheckRecords& FBadChannels() const { return m_table.Records; }
    // The instrument's plans as the window holds them.
    const TFreqPlanMap& DevicePlans() const { return m_plans; }

    // ---- controls
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QSplitter* ChannelsSplitter = nullptr;
    QWidget* Panel8 = nullptr;
    QSplitter* Panel8Splitter = nullptr;
    QWidget* Panel3 = nullptr;
    QLabel* Panel16 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QTreeWidget* ListView = nullptr;
    QWidget* Panel10 = nullptr;
    QLabel* Panel17 = nullptr;
    QToolBar* ToolBar3 = nullptr;
    QTreeWidget* ChanFileListView = nullptr;
    QWidget* Panel7 = nullptr;
    QLabel* Panel1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QWidget* NBTableVF = nullptr;
    QLabel* Panel11 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QSplitter* SpectrumsSplitter = nullptr;
    QWidget* Panel6 = nullptr;
    QSplitter* Panel6Splitter = nullptr;
    QWidget* Panel9 = nullptr;
    QLabel* Panel14 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QTreeWidget* SpListView = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Panel15 = nullptr;
    QToolBar* ToolBar4 = nullptr;
    QTreeWidget* SpFileListView = nullptr;
    QWidget* Panel18 = nullptr;
    QLabel* Panel13 = nullptr;
    QWidget* PreviewPanel = nullptr;
    QWidget* StatusPanel = nullptr;
    QLabel* MsgPan = nullptr;
    QWidget* Panel4 = nullptr;
    QProgressBar* CGauge1 = nullptr;
    // What MsgPan and CGauge1 show, painted at a bounded rate (the device
    // thread's progress is never painted inside its calls).
    TStatusLine* StatusLine = nullptr;
    QLabel* Panel5 = nullptr;
    QMenu* ChanPopupMenu = nullptr;
    QMenu* ChanFilePopupMenu = nullptr;
    QMenu* SpectrumPopupMenu = nullptr;
    QMenu* FreqFilePopupMenu = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* ActionRefreshList = nullptr;
    TAction* ActionInsert = nullptr;
    TAction* ActionDeletePage = nullptr;
    TAction* ActionWrite = nullptr;
    TAction* ActionApply = nullptr;
    TAction* ActionCancel = nullptr;
    TAction* ActionShow = nullptr;
    TAction* ActionShowER = nullptr;
    TAction* ActionShowCF = nullptr;
    TAction* ActionShowFF = nullptr;
    TAction* ActionLoadFromFile = nullptr;
    TAction* ActionDelete = nullptr;
    TAction* ActionSaveAs = nullptr;
    TAction* ActionSaveAsF = nullptr;
    TAction* ActionSaveAsCF = nullptr;
    TAction* ActionSaveAsFF = nullptr;
    TAction* ActionFind = nullptr;

    // ---- handlers of the window
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void PageControl1Change();
    // Whether the tab may change now: the device thread is idle, or the
    // link is down.
    bool PageControl1Changing() const;
    void TabSheet2Show();

    // ---- actions
    void ActionRefreshListExecute();
    void ActionWriteExecute();
    void ActionApplyExecute();
    void ActionCancelExecute();
    void ActionDeletePageExecute();
    void ActionShowExecute();
    void ActionShowERExecute();
    void ActionShowCFExecute();
    void ActionShowFFExecute();
    void ActionFindExecute();
    void ActionDeleteExecute();
    void ActionInsertExecute();
    void ActionLoadFromFileExecute();
    void ActionSaveAsExecute();
    void ActionSaveAsFExecute();
    void ActionSaveAsCFExecute();
    void ActionSaveAsFFExecute();
    // Runs Apply when a page is pending (through the action, so that its
    // update rule decides); true.
    bool ApplyPending();
    void SetPendingPage(int n) { FExchange.SetPendingPage(n); }

    // ---- the page lists
    void FillDevChanList();
    void FillDevSpecList();
    void FillFileChanList();
    void FillFileSpecList();
    // The row of a file page in its list, added in its place when it is not
    // there yet or the page was just opened (fresh); the other rows stay.
    // Null when no such page is open.
    QTreeWidgetItem* ShowFileRow(bool spectrums, int key, bool fresh);
    void ListViewSelectItem(QTreeWidgetItem* item, bool selected);
    void SpListViewSelectItem(QTreeWidgetItem* item, bool selected);
    // The file lists' selections: the page shown in the channel table or
    // the graph (not while the instrument carries out a request).
    void ChanFileListViewSelectItem(QTreeWidgetItem* item, bool selected);
    void SpFileListViewSelectItem(QTreeWidgetItem* item, bool selected);
    void ListViewClick();
    void ChanFileListViewClick();
    void SpListViewClick();
    void SpFileListViewClick();
    // The lists' focus events: the list shows its selected page again and
    // hides the selection of its counterpart.
    void ListViewEnter();
    void ChanFileListViewEnter();
    void SpListViewEnter();
    void SpFileListViewEnter();
    // Opens one page file by the active tab (its reader reports its
    // failures).
    void OpenPageFile(const QString& fileName);
    void ActionSaveAsUpdate(TAction* action);
    void ListView1SelectItem(QTreeWidgetItem* item, bool selected);
    void ListView1Click();
    void SpListViewResize(QTreeWidget* list);
    // Shows a channel page of either origin in the channel table (the file
    // list's selection handler uses it for a page opened from a file).
    void ShowChanPage(TPageOrigin origin, int key);
    void AddChanPage();
    void ShowSpecPageProps();

    // ---- the range selector
    void ClampLeftPointer(int oldLeft, int* newLeft, bool shift);
    void ClampRightPointer(int oldLeft, int* newLeft, bool shift);
    void OnRangeDrop(TDFPointer* sender);
    void MoveLeftLabel(int x);
    void MoveRightLabel(int x);

    // ---- services of the window for its other parts
    QTreeWidget* CurrentDeviceList() const;
    // The trimmed names of the instrument's plans with their numbers.
    std::vector<std::pair<QString, int>> FillPlanNames() const;
    int ChannelIndexAt(double mhz) const;
    // The number in a row's caption; nothing when it is none.
    static std::optional<int> RowKey(const QTreeWidgetItem* item);
    // The main window's level unit box (0 .. 2, -1 none).
    int LevelUnitIndex() const;

    // Closing ends the window's watch over the instrument.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's background, under its status panel too.
    void paintBackground(QPainter& p);
    // ---- TLoggerExchangeHost
    bool SpectrumsTabActive() const override;
    void ListAsked(int code) override;
    void ChannelListRead() override;
    void SpectrumListRead() override;
    void ChannelPageRead(int page) override;
    void SpectrumPageRead(int page) override;
    void PagesWritten() override;
    void ChangesCancelled() override;
    void ShowProgress(const QString& text, int percent) override;
    void SetBusyCursor(bool busy) override;
    void ShowMessage(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void ListLost() override;
    void ContactLost() override;
    void FirstListWanted() override;

    void buildControls();
    void buildActions();
    void applyColors();
    QTreeWidget* makeList(QWidget* parent, const char* name);
    QLabel* captionPanel(QWidget* parent, const char* name, const QString& text);
    void fillList(QTreeWidget* list, const std::vector<LoggerLists::TListRow>& rows);
    // After a list read or a cancel: the remembered row selected again, or
    // the first, and shown.
    void reselect(QTreeWidget* list, int row);
    void showSelectedOrFirst(QTreeWidget* list);
    // The selection handler of a page list, handed one of its rows.
    void listSelectItem(QTreeWidget* list, QTreeWidgetItem* item);
    // A row of a list made current and shown as a click on it would.
    void showRowAsClicked(QTreeWidget* list, QTreeWidgetItem* row);
    // Whether the row selected in an instrument list is another page than
    // the one the device thread has just read; that row is then shown once
    // the thread's call has returned.
    bool otherRowSelected(QTreeWidget* list, QTreeWidgetItem* selected, int page);
    void buildShownTable();
    void clearChanTable();
    void clearTemplateValues();
    void showTemplate();
    TCheckContext checkContext() const;
    void checkTable(int criterion);
    void showSpecPage(const TNotebookSpectrum09& page, TPageOrigin origin, int key);
    // The save of the selected pages of a list (the four "Save page as..."
    // actions); the writers take the page, its plans and origin the save
    // has looked up and read itself.
    enum class TSaveList { DevChan, FileChan, DevSpec, FileSpec };
    void savePages(TSaveList kind);
    // Why a page of the meter did not come for a save.
    QString pageNotReadReason() const;
    // A row the save works through. The save waits for the meter and asks
    // the user, and meanwhile the list may be filled anew (a list read that
    // ends, a refresh): the row is then found again by its page and name,
    // and is gone when the new list no longer holds that page.
    struct TSaveRow {
        QTreeWidget* List = nullptr;
        QPersistentModelIndex Index;
        std::optional<int> Key;
        QString Caption;
        QString Name;
        QTreeWidgetItem* item() const;
    };
    TNotebookChan09* loadDevChanPage(const TSaveRow& row, QString* reason);
    TNotebookSpectrum09* loadDevSpecPage(const TSaveRow& row, QString* reason);
    bool saveChanPage(TSaveList kind, const TSaveRow& row, PageSave::TWriter writer, const QString& fileName,
                      QString* reason);
    bool saveSpecPage(TSaveList kind, const TSaveRow& row, PageSave::TWriter writer, const QString& fileName,
                      QString* reason);
    // Waits, serving the device thread, until the window's exchange is idle;
    // false when the contact went, the window closed or the store's time ran
    // out first.
    bool waitExchangeIdle();
    TChanTableContext chanTableContext() const;
    PageFiles::TPageFileContext pageFileContext(TPageOrigin origin) const;
    void reportSave(const PageSave::TSaveReport& report, bool unattended);
    // A list's selection kept visible or hidden while it has no focus.
    static void setHideSelection(QTreeWidget* list, bool hide);
    // Adds a row to a list: at the end (at < 0), or as row at.
    QTreeWidgetItem* addListRow(QTreeWidget* list, const LoggerLists::TListRow& row, int at = -1);
    // In a file list ordered by caption: the row of the key (*found), or
    // the row before which it belongs (null: at the end).
    QTreeWidgetItem* fileRowAt(QTreeWidget* list, int key, bool* found) const;
    void markFindColumns();
    void resetRange();
    void setPageCaption(QLabel* panel, const QString& prefix, const QString& caption, const QString& name);
    // The one selected row (in a batch: the current one); null otherwise.
    QTreeWidgetItem* singleSelected(QTreeWidget* list) const;
    // The first selected row in list order.
    QTreeWidgetItem* firstSelected(QTreeWidget* list) const;
    bool idle() const { return FExchange.Idle(); }
    // The port is open and the thread carries out a request.
    bool instrumentBusy() const;
    void notify(const QString& text);
    void notifyLater(const QString& text);
    void showError(const QString& text);
    // Runs an action's handler; a failure is shown, an abort ends it quietly.
    void guarded(const std::function<void()>& f);
    void refreshPlans();
    void checkOwnership();
    void closeLater();
    // A range pointer dragged (the left one or the right one): its move
    // limited, its label and the other pointer that shift moves along.
    void trackRangePointer(bool left, int oldLeft, int* newLeft, bool shift);
    // A range pointer moved to x with its frequency label above it.
    void moveRangeLabel(TDFPointer* pointer, QLabel* label, int x);

    TChanPageTable m_table;
    TFreqPlanMap m_plans;
    const TFreqPlanMap* m_planSource = nullptr;
    // The criterion of the template list's selected row (ListView2's Tag).
    int m_criterion = 0;
    // The key of the file page shown (ChanFileListView's Tag).
    int m_chanFileTag = 0;
    int m_currentTab = 0;
    bool m_devChanDate = true;
    std::optional<BusyCursor> m_busyCursor;
    bool m_shownOnce = false;
    bool m_ownsInstrument = false;
    bool m_closing = false;
    bool m_resizing = false;
    bool m_selecting = false;
    QTimer* m_ownership = nullptr;
    // The status of a step on the user-interface thread (a file read, a
    // page saved): painted now when a paint is due.
    void showStepStatus(const QString& text, int percent);
    // The end of such a job: the status panel as it is left.
    void endStepStatus(const QString& text, int percent);
};
