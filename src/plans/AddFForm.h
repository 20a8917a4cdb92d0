#pragma once
// "Properties of the frequency point": the dialog in which the channel plan
// manager makes a new point of a plan or edits one. It keeps its choices
// consistent while the user edits (the channel gives the frequency and the
// name, the type the width and the modulation, the modulation its symbol
// rate or COFDM settings), filters the keys typed into its boxes, cuts and
// range-checks every number when its box is left, and on OK refuses a
// frequency that another point of the plan already has or whose channel it
// already covers (AddFChecks). The plan manager prepares it (PrepareAdd,
// PrepareEdit), shows it and reads it back (Values) after OK.
#include "plans/AddFChecks.h"
#include "plans/FreqPlans.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The frequency of the point being edited, 0 while one is added: rows at
// exactly this frequency are no collision.
extern double EditedPointFreq;
// For each item of the dialog's channel list, its entry in the channel table.
extern std::vector<int> ChanListToTable;
// The modulation item last handled in any point dialog of this run (-1 at
// first): moving from no modulation or from COFDM to QAM proposes a rate.
extern int LastModulationIndex;

class TAddFreqForm : public QDialog {
    Q_OBJECT
public:
    // owner: the plan manager; rows: its point list (for the collisions);
    // table: the channel table; sep: the decimal separator of the texts.
    TAddFreqForm(QWidget* owner, const TPlanViewRows* rows, const ChannelTable& table, QChar sep,
                 TFreqPlanServices services = {});
    ~TAddFreqForm() override;

    QLabel* Label4 = nullptr;
    QComboBox* TypeComboBox = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ChanCombo = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* FreqEdit = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* NaimenEdit = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* CNShift = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* ModulationCombo = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* SymbolRateEdit = nullptr;
    QLabel* Label9 = nullptr;
    QComboBox* SpectrumCombo = nullptr;
    QLabel* Label10 = nullptr;
    QComboBox* ChanWidthCombo = nullptr;
    QLabel* Label11 = nullptr;
    QComboBox* CarriersCombo = nullptr;
    QLabel* Label12 = nullptr;
    QComboBox* GuardInt = nullptr;
    QLabel* Label13 = nullptr;
    QComboBox* HierarchCombo = nullptr;
    QLabel* Label14 = nullptr;
    QComboBox* CodeRateHPCombo = nullptr;
    QLabel* Label15 = nullptr;
    QComboBox* CodeRateLPCombo = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // ---- preparing (the plan manager)
    // The channel list of the channels no row lies on (when editing, the
    // edited row's channel stays), with ChanListToTable; selectedRow -1: none.
    void FillPointChannelList(int selectedRow, bool editing);
    // A new point: from the template row (the selected row), else from the
    // proposed channel with the defaults.
    void PrepareAdd(const TPlanViewRow* templateRow);
    // The selected row's point.
    void PrepareEdit(const TPlanViewRow& row, int rowIndex);
    // What the dialog holds (after OK).
    AddFreq::DialogValues Values() const;

    // ---- handlers; user: the user made the choice (else it is brought in line)
    void FormShow();
    void TypeComboBoxClick(bool user = false);
    void TypeComboBoxChange();
    void ChanComboClick();
    void ModulationComboClick(bool user = false);
    void HierarchComboClick();
    // The checks when a box is left; the frequency check answers whether it
    // was accepted, the others whether they raised nothing.
    bool CheckFrequency(bool quiet = false);
    bool CheckWidth(bool quiet = false);
    bool CheckNoiseShift(bool quiet = false);
    bool CheckSymbolRate(bool quiet = false);
    // OK: the collisions, then every check; closes with OK when all pass.
    void Button1Click();
    // Whether leaving a box for `to` checks it: never toward Cancel, nor when
    // the window itself loses the focus.
    bool ChecksLeavingFor(QWidget* to, Qt::FocusReason reason) const;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void FormCreate();
    bool digital() const;
    bool shown(const QWidget* w) const;
    void setLpSimple(bool simple);
    void setSymbolRate(int value);
    bool applyCheck(const AddFreq::Check& c, QLineEdit* box, bool quiet);
    bool keyPress(QLineEdit* box, QKeyEvent* k);
    void focusBox(QLineEdit* box);
    void beep();

    const TPlanViewRows* m_rows = nullptr;
    const ChannelTable& m_table;
    QChar m_sep;
    TFreqPlanServices m_services;
    bool m_refocusing = false;
};
