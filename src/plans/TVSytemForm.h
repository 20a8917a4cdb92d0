#pragma once
// The TV system editor: the modal window in which the user edits one TV
// system (its name, its audio carrier offset and its channels), checks it,
// saves it to and loads it from "*.tvs" files, shows its report, and sends it
// to or reads it from the meter. The main window's "TV systems" command makes
// it for one use and lends it the instrument while it is open: the editor's
// request and completion handlers go into the device thread's slots, and the
// editor hands out request 30 (read the TV system) or 31 (write it).
//
// The logic lives in TvSysEdit (checks, proposals, key filter, list rows,
// action rules, the course of a transfer); this window shows its state.
#include "device/TvSystemRecord.h"
#include "plans/TvSysEdit.h"
#include "plans/TvWindowServices.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TAction;
class TActionList;
class TChanEdForm;
class TRQDeviceInterface;
struct TDeviceRequestBlock;

class TTVSySEd : public QDialog {
    Q_OBJECT
public:
    // The record starts all zero; request 30 is pending when the link is
    // alive. device may be null (the editor then works on its record alone).
    TTVSySEd(QWidget* owner, TRQDeviceInterface* device, TTvWindowServices services);
    ~TTVSySEd() override;

    // ---- fields
    TRQDeviceInterface* FDevice = nullptr;
    TTvSysInfo FTvSys;
    int FRequest() const { return m_transfer.Request(); }
    const TvSysEdit::Transfer& Transfer() const { return m_transfer; }
    // A write's progress runs (the progress timer is on).
    bool WriteInProgress() const { return m_transfer.Writing(); }

    // ---- hand-over of the instrument
    // The editor's two handlers into the device thread's slots (request and
    // end of a job). Nothing without a device.
    void InstallDeviceHandlers();
    // The owner's handlers back in those slots, for the editor that gives the
    // meter back by itself when the link is lost. The opener sets it.
    std::function<void()> FGiveBackInstrument;
    // The device thread's handlers (user-interface thread, while it waits).
    void OnTvSysRequest(TDeviceRequestBlock* block);
    void OnTvSysDone(int item);

    // The record shown from now on (the opener's copy of the device thread's
    // system, a file, a read): name, audio shift and list.
    void ShowTvSystem(const TTvSysInfo& system);
    // Shows the window modally; after a lost link it says so once it has
    // closed. Returns the modal result.
    int ShowModal();
    // The link was lost while the editor owned the meter.
    bool ClosedByLostLink() const { return m_lostLink; }

    // ---- controls
    QWidget* Panel1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* NameEdit = nullptr;
    QWidget* Panel6 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* ShiftEdit = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QTreeWidget* FreqView = nullptr;
    QWidget* Panel8 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* NumFreqs = nullptr;
    QLabel* OfflineLabel = nullptr; // Panel8's own caption "Offline mode"
    QWidget* Panel3 = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* ActionFirstChan = nullptr;
    TAction* ActionPrevChan = nullptr;
    TAction* ActionNextChan = nullptr;
    TAction* ActionLastChan = nullptr;
    TAction* ActionAddChan = nullptr;
    TAction* ActionDelChan = nullptr;
    TAction* ActionEditChan = nullptr;
    TAction* ActionNew = nullptr;
    TAction* ActionSaveToDevice = nullptr;
    TAction* ActionLoadFromDevice = nullptr;
    TAction* ActionLoadTVSys = nullptr;
    TAction* ActionSaveTVsys = nullptr;
    TAction* ActionShowReport = nullptr;

    // ---- operations
    // The header check: name and shift into the record; false after its
    // message was shown and the field focused.
    bool CheckTvSysHeader();
    // The channel check; false after the first bad channel was reported and
    // selected.
    bool CheckTvSysChannels();
    void FillChannelList();
    // The selected row, -1 for none.
    int SelectedRow() const;
    void SelectRow(int row);
    // The channel of the selected row; null for none.
    TSysChannel* SelectedChannel();
    // The dialog's fields into a channel.
    void ReadChannelDialog(const TChanEdForm& dialog, TSysChannel& channel) const;
    // Files: false after the failure was shown.
    bool SaveTvsFile(const QString& fileName);
    bool LoadTvsFile(const QString& fileName);

    // ---- handlers
    void FormCreate();
    void FormShow();
    // The key filter of the audio shift; false when the key is refused. key
    // may become the decimal separator.
    bool ShiftEditKeyPress(QChar& key, bool enter, bool backspace);
    void ActionFirstChanExecute();
    void ActionPrevChanExecute();
    void ActionNextChanExecute();
    void ActionLastChanExecute();
    void ActionAddChanExecute();
    void ActionDelChanExecute();
    void ActionEditChanExecute();
    void ActionNewExecute();
    void ActionSaveToDeviceExecute();
    void ActionLoadFromDeviceExecute();
    void ActionLoadTVSysExecute();
    void ActionSaveTVsysExecute();
    void ActionShowReportExecute();
    // Every action's update rule at once.
    void UpdateActions();
    void Timer1Timer();

    // Runs with the channel dialog before it is shown (tests fill it in and
    // press its buttons); unset: the user does.
    std::function<void(TChanEdForm& dialog)> OnChannelDialog;

    // Closing waits while a write runs (see closeAllowed).
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildActions();
    TvSysEdit::EditorState editorState() const;
    void showHeaderFields();
    void showCount();
    void setWriting(bool on);
    // The end of a write: controls back, the channel table and the main
    // window's caption from the system written.
    void writeFinished();
    // Whether the end of the write can still be reported to this editor.
    bool writeCanEnd() const;
    // Runs the channel dialog; true after OK.
    bool runChannelDialog(TChanEdForm& dialog);
    void showError(const QString& text);
    bool closeAllowed();
    // The link went while the editor owned the meter: the owner's handlers
    // back, the editor closes (and says so once it has).
    void closeForLostLink();

    TTvWindowServices m_services;
    TvSysEdit::Transfer m_transfer;
    int m_shiftMaxLength = 6;
    bool m_lostLink = false;
    bool m_closing = false;
};
