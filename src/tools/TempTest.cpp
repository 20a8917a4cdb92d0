/*
 * Shows the meter's test data in a two-column text grid and saves the grid as a spreadsheet. The
 * request handlers put the next command into the block they are given; the data handlers write the
 * answers into the grid, one row at a time or as a whole table. A change of the measuring
 * conditions empties the grid and calls FOnReset, so old and new measurements do not mix. Saving
 * copies the grid, then checks it, builds the report, asks for a file, writes it and opens it. The
 * outside services are replaceable static functions.
 */
#include "tools/TempTest.h"

#include "device/RQDeviceInterface.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/ShellUtil.h"
#include "platform/TextFormat.h"
#include "platform/report/ReportExport.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

TTemptForm* TemptForm = nullptr;

// Empty until the program installs it; without it saveSpreadsheet ends quietly after checking the
// grid.
std::function<rpt::PreparedReport(const TTestTableGrid& grid)> TTemptForm::PrepareReport;
std::function<std::optional<TTemptForm::FileChoice>(QWidget* owner, const QString& title, const QString& filter)>
    TTemptForm::ChooseFile;
std::function<bool(const QString& fileName)> TTemptForm::OpenDocument = [](const QString& fileName) {
    return ShellUtil::openDocument(fileName);
};
std::function<void(QWidget* owner, const QString& text, const QString& caption)> TTemptForm::Notify =
    [](QWidget* owner, const QString& text, const QString& caption) {
        QMessageBox::information(owner, caption, text);
    };
std::function<void(QWidget* owner, const QString& text)> TTemptForm::ShowError = [](QWidget* owner,
                                                                                   const QString& text) {
    QApplication::beep();
    QMessageBox::critical(owner, ApplicationTitle, text);
};
std::function<void(QWidget* window, QPainter& p)> TTemptForm::PaintBackground;
std::function<void(bool on)> TTemptForm::TermoTimer;

namespace {

constexpr int kClientWidth = 316;
constexpr int kClientHeight = 414;
constexpr int kRowHeight = 15;

// The grid's cells: the text right-aligned and vertically centred in the
// cell shrunk by 5 pixels on the right and 2 at the top.
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    // Only the text rectangle shrinks: a cell 141 wide and 15 high leaves 136 by 13 for the text.
    // The base class would paint the selection in the small rectangle only, so the full cell is
    // filled first.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        o.rect = option.rect.adjusted(0, 2, -5, 0);
        // The selection fills the whole cell, the text keeps its inset.
        if (o.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        QStyledItemDelegate::paint(painter, o, index);
    }
};

// Restores the cursor on every way out.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Override cursors form a stack. A copy would restore twice and could take away a cursor that
    // someone else had set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The one source of the decimal separator for formatting cells, reading the typed frequency,
// checking rows and writing the file. These must agree, or a number shown with a comma would not
// be read back as a number.
QChar separator()
{
    return TextFormat::SystemDecimalSeparator();
}

} // namespace

TTemptForm::TTemptForm(QWidget* owner, bool temperature) : QDialog(owner), m_temperature(temperature)
{
    setObjectName(QStringLiteral("TemptForm"));
    // The controls come first, because FormCreate writes captions and headings into them and sets
    // the size of the grid.
    buildControls();
    FFrequency = 100.0;
    FTableArrived = 0;
    FEditCount = 0;
    TemptForm = this;
    FormCreate();
}

TTemptForm::~TTemptForm()
{
    // A window created later has taken the pointer over; destroying the older one must not clear
    // it.
    if (TemptForm == this)
        TemptForm = nullptr;
}

void TTemptForm::buildControls()
{
    if (!UIFontName.isEmpty())
        setFont(QFont(UIFontName, 8));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(30);
    auto* top = new QHBoxLayout(Panel2);
    top->setContentsMargins(6, 3, 6, 3);
    top->setSpacing(4);
    Label1 = new QLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("0"), QStringLiteral("20"), QStringLiteral("40")});
    ComboBox1->setCurrentIndex(0);
    Label2 = new QLabel(Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(QStringLiteral("100"), Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The filter sees Enter before the line edit and the dialog do, and hands it to Edit1KeyPress.
    Edit1->installEventFilter(this);
    top->addWidget(Label1);
    top->addWidget(ComboBox1);
    top->addSpacing(6);
    top->addWidget(Label2);
    top->addWidget(Edit1, 1);
    root->addWidget(Panel2);

    StringGrid1 = new QTableWidget(1, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setColumnWidth(0, 141);
    StringGrid1->setColumnWidth(1, 147);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    StringGrid1->horizontalHeader()->setFixedHeight(kRowHeight + 4);
    StringGrid1->horizontalHeader()->setSectionsClickable(false);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setShowGrid(true);
    StringGrid1->setWordWrap(false);
    // The table does not own its delegate, so the delegate gets the table as parent and is deleted
    // with it.
    StringGrid1->setItemDelegate(new GridCellDelegate(StringGrid1));
    root->addWidget(StringGrid1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(8, 8, 8, 8);
    Button3 = new QPushButton(Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button1 = new QPushButton(Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter belongs to the frequency field, never to a button.
    Button3->setAutoDefault(false);
    Button1->setAutoDefault(false);
    bottom->addWidget(Button3);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    Label3 = new QLabel(Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->hide();
    root->addWidget(Panel1);

    // The activated signal comes only from the user, also when the same entry is picked again,
    // which therefore restarts the measurement. Setting the index from code does not empty the
    // grid.
    connect(ComboBox1, &QComboBox::activated, this, [this](int) { ComboBox1Click(); });
    // Connected after the field got its first text, so "100" does not count as an edit. Later
    // calls of setText do count when they change the text.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString&) { Edit1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    setFixedSize(kClientWidth, kClientHeight);
}

void TTemptForm::FormCreate()
{
    const char* caption = m_temperature ? "Temperature tests" : "Dynamic tests";
    setWindowTitle(TranslateText(caption));
    Label1->setText(TranslateText("Attenuator, dB:"));
    Label2->setText(TranslateText("Frequency, MHz:"));
    Button3->setText(TranslateText("Transmitting in Excel"));
    Button1->setText(TranslateText("Close"));
    const QString left = m_temperature ? TranslateText("Temperature, 0C") : TranslateText("Level, dBµV");
    const QString right = m_temperature ? TranslateText("Level, dBµV") : TranslateText("Deviation, dB");
    // These header items are also what Cell returns for row 0, so the translated headings reach
    // the report through Grid.
    StringGrid1->setHorizontalHeaderLabels({left, right});
    // Two rows are the headings and one empty data row, the state that OnTemperatureRow and Grid
    // recognise as "no maximum yet".
    SetRowCount(2);
}

// ---------------------------------------------------------------- the grid

int TTemptForm::RowCount() const
{
    return StringGrid1->rowCount() + 1;
}

void TTemptForm::SetRowCount(int rows)
{
    // The heading row is not a row of the table widget: 2 gives one table row, and 1 or 0 gives
    // none.
    StringGrid1->setRowCount(std::max(0, rows - 1));
}

QString TTemptForm::Cell(int column, int row) const
{
    if (column < 0 || column > 1)
        return QString();
    if (row == 0) {
        const QTableWidgetItem* h = StringGrid1->horizontalHeaderItem(column);
        return h ? h->text() : QString();
    }
    // The widget returns null for a cell never written and for a row outside the table; both read
    // as empty text.
    const QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    return item ? item->text() : QString();
}

void TTemptForm::SetCell(int column, int row, const QString& text)
{
    // Headings cannot be written here, and a row beyond the grid is dropped without notice, so
    // callers set the row count first.
    if (column < 0 || column > 1 || row < 1 || row >= RowCount())
        return;
    if (QTableWidgetItem* item = StringGrid1->item(row - 1, column))
        item->setText(text);
    else
        StringGrid1->setItem(row - 1, column, new QTableWidgetItem(text));
}

TTestTableGrid TTemptForm::Grid() const
{
    TTestTableGrid g;
    g.caption = windowTitle();
    g.heading0 = Cell(0, 0);
    g.heading1 = Cell(1, 0);
    const int rows = RowCount();
    // A temperature test before its first maximum shows one empty row: a
    // table of no rows.
    if (rows == 2 && Cell(0, 1).isEmpty() && Cell(1, 1).isEmpty())
        return g;
    for (int r = 1; r < rows; ++r)
        g.rows.emplace_back(Cell(0, r), Cell(1, r));
    return g;
}

// ---------------------------------------------------------------- device handlers

void TTemptForm::OnNextRequest(TDeviceRequestBlock* block)
{
    if (!block)
        return;
    block->Code = drTemperatureTest;
    // The list's order carries the value: index 0, 1, 2 gives 0, 20, 40 dB. With no entry selected
    // the index is -1, which the clamp turns into 0 dB.
    block->Atten = int8_t(std::clamp(ComboBox1->currentIndex(), 0, 2) * 20);
    // The applied frequency, not the text of Edit1: a number still being typed does not reach the
    // meter.
    block->FreqFrom = FFrequency;
}

void TTemptForm::OnTemperatureRow(const uint8_t* temperature, const uint8_t* level)
{
    if (!temperature || !level)
        return;
    const int8_t t = int8_t(*temperature);
    // Low byte first, joined unsigned and only then read as signed: 9C FF gives FF9C, which is
    // -100 or -10.0 dB. The level pointer must have two readable bytes.
    const int16_t l = int16_t(uint16_t(level[0] | (level[1] << 8)));
    // The first maximum uses the empty row that is already there; each later one adds a row. From
    // two rows the first value goes to row 1, the second makes three rows and goes to row 2.
    if (RowCount() > 2 || !Cell(0, 1).isEmpty())
        SetRowCount(RowCount() + 1);
    const int last = RowCount() - 1;
    const TempTest::Row row = TempTest::MaximumRow(t, l, separator());
    SetCell(0, last, row.first);
    SetCell(1, last, row.second);
    // Table rows count from 0 without the headings, hence one less than the grid's row. Selecting
    // and scrolling keep the newest maximum in view.
    StringGrid1->selectRow(last - 1);
    StringGrid1->scrollToItem(StringGrid1->item(last - 1, 0));
}

void TTemptForm::OnTempTableRequest(TDeviceRequestBlock* block)
{
    // This is asked repeatedly, so the flag set by fillTable is what ends the reading of the
    // table.
    if (block)
        block->Code = FTableArrived ? drIdle : drTemperatureTable;
}

void TTemptForm::OnDynamicTableRequest(TDeviceRequestBlock* block)
{
    if (block)
        block->Code = FTableArrived ? drIdle : drDynamicTable;
}

void TTemptForm::OnTempTable(const uint8_t* table, int length)
{
    fillTable(table, length, false);
}

void TTemptForm::OnDynamicTable(const uint8_t* table, int length)
{
    fillTable(table, length, true);
}

void TTemptForm::fillTable(const uint8_t* table, int length, bool dynamic)
{
    const std::vector<TempTest::Row> rows = TempTest::TableRows(table, length, dynamic, separator());
    // Sized before the cells are written, since SetCell ignores rows that do not exist. The new
    // count also removes rows left from a longer table.
    SetRowCount(int(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SetCell(0, int(i) + 1, rows[i].first);
        SetCell(1, int(i) + 1, rows[i].second);
    }
    // Set even when no rows came out, so the request handlers turn idle after one answer.
    FTableArrived = 1;
}

// ---------------------------------------------------------------- conditions

void TTemptForm::ComboBox1Click()
{
    // Shrinking to one data row keeps that row's old text, so both cells are blanked as well.
    // Otherwise the next maximum would be added below a stale one.
    SetRowCount(2);
    SetCell(0, 1, QString());
    SetCell(1, 1, QString());
    if (FOnReset)
        FOnReset();
    // Cleared last, because Edit1Exit rewrites the field just before calling this, and that may
    // have counted as an edit.
    FEditCount = 0;
}

void TTemptForm::Edit1Change()
{
    ++FEditCount;
}

bool TTemptForm::Edit1KeyPress(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    Edit1Exit();
    return true;
}

void TTemptForm::Edit1Exit()
{
    // Without an edit the displayed text is not read back, so a frequency set from outside with
    // more digits than the field shows is not rounded by pressing Enter.
    if (FEditCount == 0)
        return;
    const double value = TempTest::TypedFrequency(Edit1->text(), separator());
    // The same value typed in another form, such as "100" again, keeps the rows measured so far.
    if (value == FFrequency)
        return;
    FFrequency = value;
    // The field then shows the value in use, in the usual format.
    Edit1->setText(TempTest::FrequencyText(value, separator()));
    ComboBox1Click();
}

bool TTemptForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress)
        return Edit1KeyPress(static_cast<QKeyEvent*>(event)->key());
    return QDialog::eventFilter(watched, event);
}

void TTemptForm::Button1Click()
{
    done(1);
}

// QDialog would end with result 0 here. The title bar's close button comes this way too, so exec()
// returns 1 for it as well.
void TTemptForm::reject()
{
    // Escape closes as the Close button does.
    done(1);
}

// ---------------------------------------------------------------- showing

bool TTemptForm::temperatureTest() const
{
    // Tells the test from the stored temperature table, which shares the caption but hides the
    // panel. It is asked before the window is shown, when isVisible() would be false for every
    // control; isHidden() reports only an explicit hide.
    return m_temperature && !Panel2->isHidden();
}

int TTemptForm::exec()
{
    // The destructor restarts the timer however exec() is left, by an exception too. The decision
    // is stored at the start, so a stop is matched by a start even if the panel or FTimerByCaller
    // changes meanwhile.
    struct Timer {
        bool on;
        Timer(bool test) : on(test)
        {
            if (on && TermoTimer)
                TermoTimer(false);
        }
        ~Timer()
        {
            if (on && TermoTimer)
                TermoTimer(true);
        }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;
    } timer(temperatureTest() && !FTimerByCaller);
    return QDialog::exec();
}

void TTemptForm::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (PaintBackground)
        PaintBackground(this, p);
    else
        p.fillRect(rect(), palette().window());
    QDialog::paintEvent(event);
}

// ---------------------------------------------------------------- the spreadsheet

void TTemptForm::Button3Click()
{
    // A click's failures end here, with a message: nothing passes into the
    // event loop.
    try {
        // A failing report builder is reported inside with its own text; exceptions from the later
        // steps, such as the dialog or the writer, arrive here.
        saveSpreadsheet();
    } catch (const std::exception& e) {
        if (ShowError)
            ShowError(this, QString::fromUtf8(e.what()));
    }
}

void TTemptForm::saveSpreadsheet()
{
    // The grid as it is now; rows that arrive while the dialog is open are
    // not in the file.
    const TTestTableGrid grid = Grid();
    // Checked before the user is asked for a file name, so a table that cannot be saved costs no
    // dialog.
    if (const std::optional<int> bad = TempTest::FirstBadRow(grid, separator())) {
        if (ShowError)
            ShowError(this, TranslateText("The table cannot be saved: row %1 does not hold a number.").arg(*bad));
        return;
    }
    if (!PrepareReport)
        return;
    rpt::PreparedReport report;
    try {
        report = PrepareReport(grid);
    } catch (const std::exception& e) {
        if (ShowError)
            ShowError(this, TranslateText("The report could not be built:") + u' ' + QString::fromUtf8(e.what()));
        return;
    }
    if (!ChooseFile)
        return;
    const std::optional<FileChoice> choice =
        ChooseFile(this, TranslateText("Save"), TranslateText("File Excel (*.xlsx)|*.xlsx"));
    // Nothing is written on cancel or under a filter other than the spreadsheet one; the mask must
    // match exactly.
    if (!choice || choice->mask != QLatin1String("*.xlsx"))
        return;
    QString error;
    bool opened = false;
    {
        // The block ends before the messages below, so the wait cursor is gone when a message box
        // waits for the user.
        WaitCursor wait;
        rpt::ExportInfo info;
        info.title = rpt::ReportTitleText(report);
        info.author = ApplicationTitleSource;
        info.creator = ApplicationTitleSource;
        info.decimalSeparator = separator();
        error = rpt::WriteXlsx(report, choice->fileName, info);
        // An empty error text means success; only then is the file opened. A missing OpenDocument
        // counts as not opened.
        if (error.isEmpty())
            opened = OpenDocument && OpenDocument(choice->fileName);
    }
    if (!error.isEmpty()) {
        if (ShowError)
            ShowError(this, error);
        return;
    }
    QString text = TranslateText("Saving is successfully completed");
    // The file is already saved, so a failure to open it only adds a line to the success message.
    if (!opened)
        text += u'\n' + TranslateText("No program could open the file:") + QStringLiteral(" '") + choice->fileName + u'\'';
    if (Notify)
        Notify(this, text, TranslateText("It is saved"));
}
