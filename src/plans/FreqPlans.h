#pragma once
// The "Channel plans" window: the meter's channel plans on the left, the
// points of the shown plan on the right; adding, renaming and removing plans,
// removing points, loading and saving plan files, printing a plan, reading
// the plans from the meter again and writing the changed ones into it.
//
// The main window's "Channel plans" command opens it modally once the device
// thread has taken the idle request (the window copies the plans when it is
// made): it makes the window, puts Item 1 and FItemCount into the device
// thread and the window's OnPlanRequest, EndDeviceJob and OnStatus into its
// slots (InstallDeviceHandlers() does exactly that), sets the widths of the
// point list's columns 7 to 15, copies the plan folder in (FPlanDir), shows
// the window, copies the folder back, reads Tag() and PlansNeedReading(), and
// puts its own handlers back before it frees the window.
//
// The bookkeeping and the device jobs are FreqPlansModel's; this window
// shows its state and hands it the user's actions and the device thread's
// calls.
#include "plans/FreqPlansModel.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;
class TAction;
class TActionList;
class TAddFreqForm;
class TInQueryFrm;
class TReplaceChan;
class TRQDeviceInterface;
struct TDeviceRequestBlock;
struct TDeviceStatus;

// One use of the program's file dialog.
struct TFreqPlanFileRequest {
    QString title;
    QString filter;   // pairs of description and mask, separated by '|'
    QString fileName; // proposed name
    bool save = false;
    // Several files may be chosen (open only).
    bool multi = false;
};
struct TFreqPlanFileChoice {
    QStringList files; // full paths, in the order of the dialog's list
    QString mask;      // the mask of the chosen filter entry, "*.fpf"
};

// What the window takes of the shell. Tests give their own. Unset closures
// fall back to plain behaviour; an unset file dialog cancels every file
// action, an unset report leaves the print command without effect.
struct TFreqPlanServices {
    // The program's file dialog (it opens in the options' last folder of
    // files and remembers the folder chosen). Nothing: cancelled.
    std::function<std::optional<TFreqPlanFileChoice>(QWidget* owner, const TFreqPlanFileRequest& request)> ChooseFile;
    std::function<void(QWidget* window)> TranslateWindow;
    std::function<void(QWidget* window, QPainter& p)> PaintBackground;
    // A beep and an error box with the application title.
    std::function<void(QWidget* owner, const QString& text)> ShowError;
    // A message box with the application title.
    std::function<void(QWidget* owner, const QString& text)> Notify;
    // A question with OK and Cancel, or Yes and No; true for OK or Yes.
    std::function<bool(QWidget* owner, const QString& text, const QString& caption)> AskOkCancel;
    std::function<bool(QWidget* owner, const QString& text, const QString& caption)> AskYesNo;
    std::function<void()> Beep;
    // Shows the plan query dialog modally; true after OK. Default: exec().
    std::function<bool(TInQueryFrm& dialog)> RunQuery;
    // Shows the frequency point dialog modally; true after OK. Default: exec().
    std::function<bool(TAddFreqForm& dialog)> RunPointDialog;
    // Asks the replace question of a paste. Default: exec().
    std::function<PlanPaste::ReplaceAnswer(TReplaceChan& dialog)> RunReplace;
    // The report of one plan (the report window's plan report).
    std::function<void(QWidget* owner, const TNotebookFreqPlan010& plan, int number)> ShowFreqPlan;
    // The main window's model panel and serial number label: the plan file
    // names the model, the plan CSV both; an empty serial number label is
    // set to "ErrorSerial" by the CSV export.
    std::function<QString()> DeviceType;
    std::function<QString()> SerialNumber;
    std::function<void(const QString& text)> SetSerialNumber;
};

class TFreqPlanEditor : public QDialog {
    Q_OBJECT
public:
    // device may be null (no device thread at all). Takes its copy of the
    // device's plans here: make it only once the thread has taken the idle
    // request.
    TFreqPlanEditor(QWidget* owner, TRQDeviceInterface* device, TFreqPlanServices services = {});
    ~TFreqPlanEditor() override;

    // ---- hand-over of the instrument
    // What the "Channel plans" command does after making the window: Item 1,
    // FItemCount, and OnPlanRequest, EndDeviceJob and OnStatus into the
    // request, completion and status slots.
    void InstallDeviceHandlers();
    // The device thread's calls (user-interface thread, while it waits).
    void OnPlanRequest(TDeviceRequestBlock* block);
    void OnExtraPlanRequest(TDeviceRequestBlock* block);
    void EndDeviceJob(int item);
    void OnPlanStatus(TDeviceStatus* status);
    void OnStatus(TDeviceStatus* status) { OnPlanStatus(status); }

    // ---- fields
    TRQDeviceInterface* FDevice = nullptr;
    // The folder of the plan files last loaded or saved; the opener copies
    // the settings' plan folder in and back.
    QString FPlanDir;
    bool FAddWithoutDialog = false;
    bool FSavingPlans = false;
    // Called with the number of every plan removed; the main window leaves
    // it empty.
    std::function<void(int number)> FOnPlanRemoved;
    int FEditedPlan() const { return m_model.EditedPlan(); }
    int FRequest() const { return m_model.Request(); }
    // How many times the apply routine ran: when not 0 after the window
    // closed, the main window shows its plan name anew.
    int Tag() const { return m_model.Tag(); }
    // The link was lost while plans were written: the opener has the plans
    // read again (requests 9 and 32) once the meter answers.
    bool PlansNeedReading() const { return m_model.PlansUnsure(); }
    FreqPlansModel& Model() { return m_model; }
    const FreqPlansModel& Model() const { return m_model; }

    // ---- controls
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Panel3 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QTreeWidget* PlanListView = nullptr;
    QWidget* Panel7 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* NumPlans = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Panel6 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QTreeWidget* PlanView = nullptr;
    QWidget* Panel8 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* NumFreqs = nullptr;
    QWidget* StatusPanel = nullptr;
    QLabel* MsgPan = nullptr;
    QWidget* Panel4 = nullptr;
    QProgressBar* CGauge1 = nullptr;
    QLabel* Panel5 = nullptr;
    QToolButton* ToolButton22 = nullptr;
    QToolButton* ToolButton11 = nullptr;
    QToolButton* ToolButton12 = nullptr;
    QToolButton* ToolButton15 = nullptr;
    QToolButton* ToolButton20 = nullptr;
    QToolButton* ToolButton16 = nullptr;
    QToolButton* ToolButton23 = nullptr;
    QToolButton* ToolButton24 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton21 = nullptr;
    QToolButton* ToolButton13 = nullptr;
    QToolButton* ToolButton14 = nullptr;
    QMenu* PlanPopupMenu1 = nullptr;
    QMenu* FreqPopupMenu = nullptr;
    QAction* MenuItem5 = nullptr;     // "Apply changes"
    QAction* MenuItem6 = nullptr;     // "Cancel changes"
    QAction* ActionApply1 = nullptr;  // "Apply changes"
    QAction* ActionCancel1 = nullptr; // "Cancel changes"
    TActionList* ActionList1 = nullptr;
    TAction* ActionPlanFirst = nullptr;
    TAction* ActionPlanPrior = nullptr;
    TAction* ActionPlanNext = nullptr;
    TAction* ActionPlanLast = nullptr;
    TAction* ActionPlanAdd = nullptr;
    TAction* ActionPlanRemove = nullptr;
    TAction* ActionPlanEdit = nullptr;
    TAction* ActionLoadPlan = nullptr;
    TAction* ActionSavePlan = nullptr;
    TAction* ActionFreqFirst = nullptr;
    TAction* ActionFreqPrior = nullptr;
    TAction* ActionFreqNext = nullptr;
    TAction* ActionFreqLast = nullptr;
    TAction* ActionFreqAdd = nullptr;
    TAction* ActionEditFreq = nullptr;
    TAction* ActionFreqRemove = nullptr;
    TAction* ActionCopyChannels = nullptr;
    TAction* ActionPasteChannel = nullptr;
    TAction* ActionSelectAll = nullptr;
    TAction* ActionApply = nullptr;
    TAction* ActionCancel = nullptr;
    TAction* ActionShowReport = nullptr;
    TAction* ActionRefresh = nullptr;

    // ---- operations and handlers
    void FillPlanList();
    // Shows the plan of a plan list row (its number).
    void PlanListViewChange(int number);
    void SetEditedPlan(int number);
    void ApplyPendingEdits();
    void ActionApplyExecute();
    void RenumberRows();
    void ActionPlanAddExecute();
    void ActionPlanEditExecute();
    void ActionPlanRemoveExecute();
    void ActionFreqAddExecute();
    void ActionEditFreqExecute();
    void ActionFreqRemoveExecute();
    void ActionCopyChannelsExecute();
    void ActionPasteChannelExecute();
    void ActionSelectAllExecute();
    void ActionShowReportExecute();
    void ActionRefreshExecute();
    void ActionLoadPlanExecute();
    void ActionSavePlanExecute();
    // "Apply changes" and "Cancel changes".
    void ToolButton15Click();
    void ToolButton16Click();
    void FormShow();
    // Runs every action's update rule.
    void UpdateActions();
    // The window again from the model's state (what changed of it).
    void SyncFromModel();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildActions();
    void syncList();
    void syncView();
    void syncPlanSelection();
    void syncRowSelection();
    void syncControls();
    void planSelectionChanged();
    void pointSelectionChanged();
    void FormClose();
    bool handlerInstalled() const;
    void installRequestHandler(bool extra);
    void selectPlanRow(int index);
    void selectPointRow(int index);
    QString planName(int number) const;
    bool saveOnePlan(const QString& fileName, const QString& mask, int number, const TPlanViewRows& rows);
    TPlanViewRows rowsOfPlan(int number);
    void showError(const QString& text);
    void notify(const QString& text);
    std::optional<TFreqPlanFileChoice> chooseFile(const TFreqPlanFileRequest& request);
    bool runQuery(TInQueryFrm& dialog);
    bool runPointDialog(TAddFreqForm& dialog);
    void setBusyCursor(bool busy);

    TFreqPlanServices m_services;
    QAction* m_transferSeparator = nullptr;
    FreqPlansModel m_model;
    unsigned m_listSeen = ~0u;
    unsigned m_viewSeen = ~0u;
    unsigned m_planSelSeen = ~0u;
    unsigned m_rowSelSeen = ~0u;
    unsigned m_controlsSeen = ~0u;
    bool m_syncing = false;
    bool m_closeDeferred = false;
    int m_closeResult = 0;
};
