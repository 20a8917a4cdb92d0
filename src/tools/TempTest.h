#pragma once
// The temperature and dynamic tests window of the technological menu: a
// two-column grid of the meter's test data.
// - The temperature test: while the window is open the meter measures the
//   level of one frequency over and over; every new maximum of its internal
//   temperature adds a row with the temperature and the level.
// - The temperature table and the dynamic table: the meter's stored tables,
//   read once.
// The main window makes the window for one of the three modes, installs its
// handlers in the device thread's slots and shows it modally. The grid can
// be saved as a spreadsheet through the test table report of the report
// window.
#include "platform/report/ReportLayout.h"
#include "tools/TempTestModel.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QTableWidget;
struct TDeviceRequestBlock;

class TTemptForm : public QDialog {
    Q_OBJECT
public:
    // temperature: the caption and headings of the temperature test and
    // table; false: those of the dynamic table.
    TTemptForm(QWidget* owner, bool temperature);
    ~TTemptForm() override;

    // ---- controls
    QWidget* Panel2 = nullptr;       // measuring conditions; hidden in the table modes
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;  // attenuator: "0", "20", "40"
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;      // test frequency, MHz
    QTableWidget* StringGrid1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button3 = nullptr;  // "Transmitting in Excel"
    QPushButton* Button1 = nullptr;  // "Close"
    QLabel* Label3 = nullptr;        // hidden

    // ---- state
    // The test frequency, MHz; the main window sets it from the settings.
    double FFrequency = 100.0;
    // Called when the measuring conditions change; the main window installs
    // the reset of the device thread's temperature maximum.
    std::function<void()> FOnReset;
    // 1 once a table has arrived (the tag of Label3).
    int FTableArrived = 0;
    // Changes of Edit1's text since the conditions were applied (its tag).
    int FEditCount = 0;
    // Set by a caller that stops the technological mode's temperature timer
    // before showing the window and starts it again itself (the main
    // window's command, once its own handlers are back): exec() then leaves
    // the timer alone.
    bool FTimerByCaller = false;

    bool Temperature() const { return m_temperature; }

    // ---- the grid as a string grid: row 0 holds the headings
    int RowCount() const;
    void SetRowCount(int rows);
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // What the test table report reads: the caption, the headings and the
    // data rows; the single empty row of a temperature test without a
    // maximum yet is no data row.
    TTestTableGrid Grid() const;

    // ---- device thread handlers (user-interface thread)
    // Temperature test: request 20 at the attenuator and frequency, on every pass.
    void OnNextRequest(TDeviceRequestBlock* block);
    // A new maximum: a signed temperature byte and a signed 16-bit level in 0.1 dB.
    void OnTemperatureRow(const uint8_t* temperature, const uint8_t* level);
    // The tables: request 21 or 22 until the table has arrived, then idle.
    void OnTempTableRequest(TDeviceRequestBlock* block);
    void OnDynamicTableRequest(TDeviceRequestBlock* block);
    void OnTempTable(const uint8_t* table, int length);
    void OnDynamicTable(const uint8_t* table, int length);

    // ---- event handlers
    void FormCreate();
    // The conditions changed: the grid is emptied and the maximum watch
    // starts again.
    void ComboBox1Click();
    void Edit1Change();
    // Keys of Edit1: Enter applies the typed frequency; true when the key
    // was taken.
    bool Edit1KeyPress(int key);
    // Applies the typed frequency (only after a change of the text).
    void Edit1Exit();
    void Button1Click();
    // Saves the grid as an Excel file and opens it with the desktop's program.
    void Button3Click();

    // Shows the window modally. In the temperature test the technological
    // mode's temperature timer stops meanwhile and runs again afterwards
    // (unless FTimerByCaller).
    int exec() override;
    void reject() override;

    // ---- what the program installs (tests replace them)
    // The test table report of the report window, laid out from a grid.
    static std::function<rpt::PreparedReport(const TTestTableGrid& grid)> PrepareReport;
    struct FileChoice {
        QString fileName;
        QString mask;
    };
    // The program's save dialog: title and filter in, the file and its
    // filter's mask out; nothing when cancelled.
    static std::function<std::optional<FileChoice>(QWidget* owner, const QString& title, const QString& filter)>
        ChooseFile;
    // Opens a file with the desktop's program for it; false when none could.
    static std::function<bool(const QString& fileName)> OpenDocument;
    static std::function<void(QWidget* owner, const QString& text, const QString& caption)> Notify;
    static std::function<void(QWidget* owner, const QString& text)> ShowError;
    static std::function<void(QWidget* window, QPainter& p)> PaintBackground;
    // The technological mode's temperature timer: off while the temperature
    // test shows, on again afterwards.
    static std::function<void(bool on)> TermoTimer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void fillTable(const uint8_t* table, int length, bool dynamic);
    void saveSpreadsheet();
    bool temperatureTest() const;

    bool m_temperature = true;
};

// The one tests window while it exists; null otherwise.
extern TTemptForm* TemptForm;
