/*
 * Runs the report preview window. A Show method hands its data to a report family, sets
 * FReportKind and passes a template to ShowReport, which fills the family's context, prepares the
 * pages and gives them to the preview. The data, the kind and the plan therefore have to be set
 * before ShowReport is called. The window owns the families and pauses a running device thread
 * from the first report until it closes. After a successful run it records the kind, the plan and
 * the check boxes in m_shownState, so that a failed run can put them back.
 */
#include "reports/Reports.h"

#include "platform/ActionList.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"
#include "platform/ThreadBase.h"
#include "platform/report/ReportPaint.h"
#include "platform/report/ReportPreview.h"
#include "reports/TestReport.h"
#include "datalogger/LoggerPages.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "reports/ChanTableReport.h"
#include "reports/FreqPlanReport.h"
#include "reports/NBCTableReport.h"
#include "reports/NBErorReport.h"
#include "reports/SpectrumTableReport.h"
#include "reports/TvSysReport.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TRepForm* RepForm = nullptr;
// The zoom ShowReport gives the preview. The check box handlers store the current zoom here first,
// so a rebuilt report keeps its scale.
double SavedPreviewZoom = 0;
// Translated once in the constructor; ShowFreqPlan passes it on to the frequency plan report.
QString AlphaText;

// A function that can be replaced. Its callers test it first, so an empty one drops the message
// and the rest runs on.
std::function<void(const QString& text)> TRepForm::ShowError = [](const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), ApplicationTitle, text);
};

// Empty unless assigned; FormCreate then translates the controls one by one itself.
std::function<void(QWidget* window)> TRepForm::TranslateWindow;
std::function<void(QWidget* window, QPainter& p)> TRepForm::PaintBackground;

// The printer must arrive with its page range set, because the dialog takes its limits from it.
// The user's choices stay in the printer, and false means the dialog was cancelled.
std::function<bool(QPrinter& printer, QWidget* owner)> TRepForm::ChoosePrinter = [](QPrinter& printer,
                                                                                   QWidget* owner) {
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(printer.fromPage(), printer.toPage());
    return dialog.exec() == QDialog::Accepted;
};

std::function<QDateTime()> TRepForm::Now = [] { return QDateTime::currentDateTime(); };

namespace {

// These names are keys of m_templates and are also compared with the name of the current report,
// so they must equal the names the templates carry.
const QString kChanalsDiagrammReport = QStringLiteral("ChanalsDiagrammReport");
const QString kFreqDiagrammReport = QStringLiteral("FreqDiagrammReport");
const QString kFreqDiagrammReportNL = QStringLiteral("FreqDiagrammReportNL");

// The zoom items: caption, zoom factor (0 for a zoom mode), mode.
struct ZoomItem {
    const char* name;
    const char* caption;
    double zoom;
    rpt::ReportPreview::ZoomMode mode;
};
// The position in this table is the tag passed to N2001Click and the index into m_zoomItems. A
// change of order has to be followed in kPageWidthTag and in the member assignments of
// buildControls.
constexpr ZoomItem kZoomItems[] = {
    {"N2001", "200%", 2.0, rpt::ReportPreview::ZoomMode::Factor},
    {"N1501", "150%", 1.5, rpt::ReportPreview::ZoomMode::Factor},
    {"MenuItem1", "100%", 1.0, rpt::ReportPreview::ZoomMode::Factor},
    {"MenuItem2", "75%", 0.75, rpt::ReportPreview::ZoomMode::Factor},
    {"MenuItem3", "50%", 0.5, rpt::ReportPreview::ZoomMode::Factor},
    {"MenuItem4", "25%", 0.25, rpt::ReportPreview::ZoomMode::Factor},
    {"MenuItem5", "Width of page", 0, rpt::ReportPreview::ZoomMode::PageWidth},
    {"N2", "Page entirely", 0, rpt::ReportPreview::ZoomMode::WholePage},
    {"N3", "Two pages", 0, rpt::ReportPreview::ZoomMode::ManyPages},
};
// The index of "Width of page" in kZoomItems: the six fixed factors take 0 to 5.
constexpr int kPageWidthTag = 6;

enum class Glyph { First, Prior, Next, Last, Print, Save, Edit };

// The tool bar pictures, drawn in 16 x 16.
QIcon toolIcon(Glyph g)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 60, 120);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // x is the left edge of a triangle 5 wide and 10 high. For example, (true, 6) has its tip at
    // (6, 8) and its upright side at x = 11, just right of the bar drawn for the first page.
    const auto triangle = [&p](bool left, double x) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 5, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 5, 13);
        } else {
            path.moveTo(x, 3);
            path.lineTo(x + 5, 8);
            path.lineTo(x, 13);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (g) {
    case Glyph::First:
        p.drawRect(QRectF(3, 3, 2, 10));
        triangle(true, 6);
        break;
    case Glyph::Prior:
        triangle(true, 5);
        break;
    case Glyph::Next:
        triangle(false, 6);
        break;
    case Glyph::Last:
        triangle(false, 5);
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case Glyph::Print:
        p.setBrush(Qt::white);
        p.setPen(QPen(ink, 1));
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case Glyph::Save:
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 8, 5));
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    case Glyph::Edit: {
        p.setPen(QPen(ink, 1.6));
        p.drawLine(QPointF(3, 13), QPointF(12, 4));
        p.setPen(QPen(QColor(200, 120, 40), 2.2));
        p.drawLine(QPointF(10.5, 5.5), QPointF(12.5, 3.5));
        p.setPen(QPen(ink, 1));
        p.drawLine(QPointF(2, 14.5), QPointF(14, 14.5));
        break;
    }
    }
    return QIcon(pm);
}

QToolButton* toolButton(QWidget* parent, const char* name, Glyph glyph, const char* hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(toolIcon(glyph));
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setToolTip(QString::fromLatin1(hint));
    return b;
}

} // namespace

// The controls come first, then the families, and FormCreate last, because it translates and sets
// the font of what has been built by then.
TRepForm::TRepForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("RepForm"));
    setWindowTitle(QStringLiteral("Preview"));
    resize(1052, 558);
    // Closing the main window ends the program even while a report shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowState(Qt::WindowMaximized);
    buildControls();

    // The plain pointer is taken before the move, which leaves tvSys empty. It stays valid as long
    // as the window, since m_families keeps the object.
    auto tvSys = std::make_unique<TTVSysReport>();
    TVSysReport = tvSys.get();
    addFamily(std::move(tvSys));
    auto test = std::make_unique<TTestReport>();
    TestReport = test.get();
    addFamily(std::move(test));
    ChanTableReport = addOwnFamily(std::make_unique<TChanTableReport>());
    FreqTableReport = addOwnFamily(std::make_unique<TFreqTableReport>());
    LabelsReport = addOwnFamily(std::make_unique<TLabelsReport>());
    NBCTableReport = addOwnFamily(std::make_unique<TNBCTableReport>());
    FreqPlanReport = addOwnFamily(std::make_unique<TFreqPlanReport>());
    NBErorReport = addOwnFamily(std::make_unique<TNBErorReport>());
    addPictureReports();

    FReportKind = 0;
    AlphaText = TranslateText("alpha");
    FormCreate();
}

TRepForm::~TRepForm()
{
    // Covers a window destroyed without being closed. FHost.deviceThread is called here, so it
    // must still be callable when the window goes.
    resumeDevice();
    // Another window may have taken over the global pointer; only the pointer to this one is
    // cleared.
    if (RepForm == this)
        RepForm = nullptr;
}

// Registers a family and returns it with its own type, which addFamily alone would lose. The
// window keeps the ownership.
template <typename Family>
Family* TRepForm::addOwnFamily(std::unique_ptr<Family> family)
{
    Family* p = family.get();
    addFamily(std::move(family));
    return p;
}

// Indexes the templates by name and by address, then takes the family over. Moving the unique_ptr
// does not move the family itself, so the stored addresses stay good. If two templates share a
// name, the later one is found by name, while both keep their family. A template that Templates()
// leaves out gets no context in ShowReport.
void TRepForm::addFamily(std::unique_ptr<TReportFamily> family)
{
    for (rpt::Report* r : family->Templates()) {
        m_templates[r->name] = r;
        m_familyOf[r] = family.get();
    }
    m_families.push_back(std::move(family));
}

rpt::Report* TRepForm::FindTemplate(const QString& name) const
{
    // An unknown name gives null and adds no entry, as the [] operator would.
    const auto it = m_templates.find(name);
    return it == m_templates.end() ? nullptr : it->second;
}

void TRepForm::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setMinimumHeight(25);
    auto* bar = new QHBoxLayout(Panel4);
    bar->setContentsMargins(2, 1, 2, 1);
    bar->setSpacing(2);

    ZoomPopupMenu = new QMenu(this);
    ZoomPopupMenu->setObjectName(QStringLiteral("ZoomPopupMenu"));
    m_zoomGroup = new QActionGroup(ZoomPopupMenu);
    m_zoomGroup->setExclusive(true);
    // Each action captures its own copy of tag, so its click reaches N2001Click with the row of
    // the table it was made from.
    for (int tag = 0; tag < int(std::size(kZoomItems)); ++tag) {
        const ZoomItem& z = kZoomItems[tag];
        QAction* a = ZoomPopupMenu->addAction(QString::fromLatin1(z.caption));
        a->setObjectName(QString::fromLatin1(z.name));
        a->setCheckable(true);
        a->setActionGroup(m_zoomGroup);
        connect(a, &QAction::triggered, this, [this, tag] { N2001Click(tag); });
        m_zoomItems.push_back(a);
    }
    // These members are bound by position and rely on the order of kZoomItems.
    N2001 = m_zoomItems[0];
    N1501 = m_zoomItems[1];
    MenuItem1 = m_zoomItems[2];
    MenuItem2 = m_zoomItems[3];
    MenuItem3 = m_zoomItems[4];
    MenuItem4 = m_zoomItems[5];
    MenuItem5 = m_zoomItems[6];
    N2 = m_zoomItems[7];
    N3 = m_zoomItems[8];
    // Only marks the item. setChecked does not send triggered, so N2001Click does not run here,
    // where the preview does not exist yet.
    MenuItem5->setChecked(true);
    // The item stays in the list although hidden, so the tags still match the table.
    N3->setVisible(false);
    N3->setProperty("tarvelNoTranslate", true);

    ZoomButton = new QToolButton(Panel4);
    ZoomButton->setObjectName(QStringLiteral("ZoomButton"));
    ZoomButton->setToolTip(QStringLiteral("Scale of review"));
    ZoomButton->setMenu(ZoomPopupMenu);
    ZoomButton->setPopupMode(QToolButton::InstantPopup);
    ZoomButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ZoomButton->setMinimumWidth(64);
    setCaption(ZoomButton, QStringLiteral("100%"));
    bar->addWidget(ZoomButton);

    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    ActionToFirst = ActionList1->add(QStringLiteral("ActionToFirst"), QStringLiteral("First page"));
    ActionPriorPage = ActionList1->add(QStringLiteral("ActionPriorPage"), QStringLiteral("Previous page"));
    ActionNextPage = ActionList1->add(QStringLiteral("ActionNextPage"), QStringLiteral("Next page"));
    ActionToLastPage = ActionList1->add(QStringLiteral("ActionToLastPage"), QStringLiteral("Last page"));
    ActionPrint = ActionList1->add(QStringLiteral("ActionPrint"), QStringLiteral("Printing the report"));
    ActionToFirst->OnExecute = [this](TAction*) { ActionToFirstExecute(); };
    ActionPriorPage->OnExecute = [this](TAction*) { ActionPriorPageExecute(); };
    ActionNextPage->OnExecute = [this](TAction*) { ActionNextPageExecute(); };
    ActionToLastPage->OnExecute = [this](TAction*) { ActionToLastPageExecute(); };
    ActionPrint->OnExecute = [this](TAction*) { ActionPrintExecute(); };
    // The actions keep their texts; the buttons carry the translated hints.
    for (TAction* a : {ActionToFirst, ActionPriorPage, ActionNextPage, ActionToLastPage, ActionPrint})
        a->setProperty("tarvelNoTranslate", true);

    // The buttons go through the actions, so a button and its action share one OnExecute handler.
    const auto runs = [this](QToolButton* b, TAction* a) {
        connect(b, &QToolButton::clicked, this, [a] { a->Execute(); });
    };
    ToolButton5 = toolButton(Panel4, "ToolButton5", Glyph::First, "First page");
    ToolButton6 = toolButton(Panel4, "ToolButton6", Glyph::Prior, "Previous page");
    runs(ToolButton5, ActionToFirst);
    runs(ToolButton6, ActionPriorPage);
    bar->addWidget(ToolButton5);
    bar->addWidget(ToolButton6);

    NumPanel = new QFrame(Panel4);
    NumPanel->setObjectName(QStringLiteral("NumPanel"));
    NumPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    NumPanel->setMinimumWidth(43);
    auto* numLayout = new QHBoxLayout(NumPanel);
    numLayout->setContentsMargins(3, 0, 3, 0);
    PNumPanel = new QLabel(NumPanel);
    PNumPanel->setObjectName(QStringLiteral("PNumPanel"));
    PNumPanel->setAlignment(Qt::AlignCenter);
    QFont bold = PNumPanel->font();
    bold.setBold(true);
    PNumPanel->setFont(bold);
    // Stands until ShowReport or a page change writes the real numbers.
    setCaption(PNumPanel, QStringLiteral("0/0"));
    numLayout->addWidget(PNumPanel);
    bar->addWidget(NumPanel);

    ToolButton7 = toolButton(Panel4, "ToolButton7", Glyph::Next, "Next page");
    ToolButton8 = toolButton(Panel4, "ToolButton8", Glyph::Last, "Last page");
    ToolButton10 = toolButton(Panel4, "ToolButton10", Glyph::Print, "Printing report...");
    runs(ToolButton7, ActionNextPage);
    runs(ToolButton8, ActionToLastPage);
    runs(ToolButton10, ActionPrint);
    bar->addWidget(ToolButton7);
    bar->addWidget(ToolButton8);
    bar->addWidget(ToolButton10);

    ToolButton3 = toolButton(Panel4, "ToolButton3", Glyph::Save, "Saving report in the file");
    ToolButton4 = toolButton(Panel4, "ToolButton4", Glyph::Edit, "Editing the text of the signature");
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ExportClick(); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { EditTextClick(); });
    bar->addWidget(ToolButton3);
    bar->addWidget(ToolButton4);
    bar->addSpacing(8);

    // The three boxes start hidden and FormClose hides them again, so whoever starts a report that
    // uses one has to show it.
    CheckBox1 = new QCheckBox(QStringLiteral("All Chanal"), Panel4);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->hide();
    Detail = new QCheckBox(QStringLiteral("Detail"), Panel4);
    Detail->setObjectName(QStringLiteral("Detail"));
    Detail->setChecked(true);
    Detail->hide();
    BlackWhite = new QCheckBox(QStringLiteral("Black White"), Panel4);
    BlackWhite->setObjectName(QStringLiteral("BlackWhite"));
    BlackWhite->hide();
    // A click of the user rebuilds; the callers' own changes of the boxes
    // do not.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(Detail, &QCheckBox::clicked, this, [this] { DetailClick(); });
    connect(BlackWhite, &QCheckBox::clicked, this, [this] { BlackWhiteClick(); });
    bar->addWidget(CheckBox1);
    bar->addWidget(Detail);
    bar->addWidget(BlackWhite);
    bar->addStretch(1);
    root->addWidget(Panel4);

    frPreview1 = new rpt::ReportPreview(this);
    frPreview1->setObjectName(QStringLiteral("frPreview1"));
    frPreview1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in the coordinates of the preview, while popup wants those of the screen.
    connect(frPreview1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ZoomPopupMenu->popup(frPreview1->mapToGlobal(at)); });
    connect(frPreview1, &rpt::ReportPreview::pageChanged, this, [this](int n) { frPreview11PageChanged(n); });
    // Keeps the caption of the zoom button right when the preview changes its zoom by itself.
    connect(frPreview1, &rpt::ReportPreview::zoomChanged, this, [this] { frPreview11Resize(); });
    root->addWidget(frPreview1, 1);
}

void TRepForm::setCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    // The caption is its own source text, so translating the window keeps it.
    label->setProperty("tarvelSrcText", text);
}

// The same rule as for the label: text and source text are set together, or a later translation
// would bring an old caption back.
void TRepForm::setCaption(QToolButton* button, const QString& text)
{
    button->setText(text);
    button->setProperty("tarvelSrcText", text);
}

void TRepForm::FormCreate()
{
    // Without a UIFontName the window keeps the font it was created with.
    if (!UIFontName.isEmpty()) {
        QFont f = font();
        f.setFamily(ReportFontFamily());
        setFont(f);
    }
    // The function, when assigned, takes over the whole translation. Running the lines below as
    // well would translate texts that are already translated.
    if (TranslateWindow) {
        TranslateWindow(this);
        return;
    }
    setWindowTitle(TranslateText(windowTitle()));
    for (QToolButton* b : {ZoomButton, ToolButton5, ToolButton6, ToolButton7, ToolButton8, ToolButton3, ToolButton4,
                           ToolButton10})
        b->setToolTip(TranslateText(b->toolTip()));
    for (QCheckBox* c : {BlackWhite, Detail, CheckBox1})
        c->setText(TranslateText(c->text()));
    for (QAction* a : {N2, N2001, N1501, MenuItem5, MenuItem4, MenuItem3, MenuItem2, MenuItem1})
        a->setText(TranslateText(a->text()));
}

// ---------------------------------------------------------------- showing and closing

void TRepForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not reset the zoom the user has chosen.
    if (!event->spontaneous())
        FormShow();
}

// Runs inside show(), after ShowReport has set its zoom, so a newly opened window starts at page
// width. A rebuild in a visible window does not come here and keeps SavedPreviewZoom.
void TRepForm::FormShow()
{
    // Returns at once when ShowReport has already paused the device; it matters when the window is
    // shown by another way.
    pauseDevice();
    if (!UIFontName.isEmpty()) {
        QFont f = font();
        f.setFamily(ReportFontFamily());
        setFont(f);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    N2001Click(kPageWidthTag);
}

void TRepForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

// Also called directly by ShowReport when there is nothing to show and the window is hidden, so it
// may not rely on a close event.
void TRepForm::FormClose()
{
    if (FHost.saveReportStrings)
        FHost.saveReportStrings();
    // Hiding the boxes leaves their check marks as they are; only their presence on the tool bar
    // is reset for the next report.
    BlackWhite->hide();
    CheckBox1->hide();
    Detail->hide();
    resumeDevice();
}

void TRepForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // In the page width and whole page modes the factor depends on the size of the window, so the
    // caption has to follow.
    frPreview11Resize();
}

void TRepForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (PaintBackground)
        PaintBackground(this, p);
    else
        p.fillRect(rect(), palette().window());
}

// Asks the device thread to pause, at most once until resumeDevice. ShowReport and FormShow both
// call it, and the flag keeps one request to one release.
void TRepForm::pauseDevice()
{
    if (m_devicePaused)
        return;
    // Set even when no thread is running, so a thread started while the window shows is not paused
    // by a later call.
    m_devicePaused = true;
    TThreadBase* device = FHost.deviceThread ? FHost.deviceThread() : nullptr;
    if (device && device->Started() && !device->Finished()) {
        device->RequestPause(false);
        // Remembered only when a pause was really requested; resumeDevice releases nothing
        // otherwise.
        m_pausedDevice = device;
    }
}

// Undoes pauseDevice and does nothing on a second call, so closing, a failed build and the
// destructor can each call it.
void TRepForm::resumeDevice()
{
    if (!m_devicePaused)
        return;
    m_devicePaused = false;
    TThreadBase* device = FHost.deviceThread ? FHost.deviceThread() : nullptr;
    // A device thread made anew meanwhile was never paused by this window.
    if (m_pausedDevice && device == m_pausedDevice)
        device->ReleasePause();
    // The stored pointer is only ever compared, since its thread may be gone by now; the release
    // goes through the pointer just fetched.
    m_pausedDevice = nullptr;
}

// ---------------------------------------------------------------- building a report

TReportContext TRepForm::makeContext() const
{
    // Collected anew for every run, so the footer carries the time of the build. Functions missing
    // from FHost leave their text empty. FReportKind must already be set, because it selects the
    // sub-heading; outside 0 to 10 there is none.
    TReportContext c;
    if (FHost.reportString && FReportKind >= 0 && FReportKind < ReportKindCount)
        c.subHeading = FHost.reportString(FReportKind);
    // The settings keep the lines of a sub-heading joined by CR LF.
    c.subHeading.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (FHost.tvSystemName)
        c.tvSystemName = FHost.tvSystemName();
    // A negative FPlan means that no plan is named.
    if (FHost.planName && FPlan >= 0)
        c.planName = FHost.planName(FPlan);
    if (FHost.deviceModel)
        c.deviceModel = FHost.deviceModel();
    if (FHost.serialNumbers)
        c.serialNumbers = FHost.serialNumbers();
    c.now = Now ? Now() : QDateTime::currentDateTime();
    c.levelUnit = LevelUnit;
    c.fontFamily = ReportFontFamily();
    c.decimalSeparator = TextFormat::SystemDecimalSeparator();
    return c;
}

TRepForm::CallerState TRepForm::callerState() const
{
    CallerState s;
    // isHidden reads the box's own flag. isVisible would be false for every box while the window
    // itself is hidden, and the state would be recorded wrongly.
    s.blackWhiteVisible = !BlackWhite->isHidden();
    s.blackWhiteChecked = BlackWhite->isChecked();
    s.checkBox1Visible = !CheckBox1->isHidden();
    s.checkBox1Checked = CheckBox1->isChecked();
    s.detailVisible = !Detail->isHidden();
    s.kind = FReportKind;
    s.fromFile = FFromFile;
    s.plan = FPlan;
    return s;
}

// Puts back what a caller changed for a report that did not come up. setChecked sends no clicked
// signal, so this starts no rebuild.
void TRepForm::restoreCallerState(const CallerState& s)
{
    BlackWhite->setVisible(s.blackWhiteVisible);
    BlackWhite->setChecked(s.blackWhiteChecked);
    CheckBox1->setVisible(s.checkBox1Visible);
    CheckBox1->setChecked(s.checkBox1Checked);
    Detail->setVisible(s.detailVisible);
    FReportKind = s.kind;
    FFromFile = s.fromFile;
    FPlan = s.plan;
}

// Builds the report and shows it, opening the window if needed. The members describing the shown
// report change only after Prepare has succeeded, so a failure leaves the old pages in place and
// printable.
void TRepForm::ShowReport(rpt::Report* report)
{
    if (!report) {
        // Nothing to show: the window ends closed, the device thread runs.
        if (isVisible())
            close();
        else
            FormClose();
        return;
    }
    // Read before show(), because the pause, the handling of a failure and the modality below all
    // depend on whether this call opens the window.
    const bool wasHidden = !isVisible();
    // The pause is requested before Prepare runs, not just when the window appears.
    if (wasHidden)
        pauseDevice();
    // The context must be in the family before Prepare, whose handlers take the common texts from
    // it. A template belonging to no family runs without one.
    if (const auto it = m_familyOf.find(report); it != m_familyOf.end())
        it->second->FContext = makeContext();
    // The preview and m_prepared share one constant set of pages, so printing uses exactly what is
    // on the screen.
    std::shared_ptr<const rpt::PreparedReport> prepared;
    try {
        prepared = std::make_shared<const rpt::PreparedReport>(rpt::Prepare(*report));
    } catch (const std::exception& e) {
        // The report shown before, if any, stays as it was.
        if (wasHidden)
            resumeDevice();
        else
            restoreCallerState(m_shownState);
        if (ShowError)
            ShowError(TranslateText("The report could not be built:") + u' ' + QString::fromUtf8(e.what()));
        return;
    }
    FCurrentReport = report;
    m_prepared = prepared;
    frPreview1->setReport(prepared);
    frPreview1->setZoom(SavedPreviewZoom);
    // A window the user has made smaller is maximised again, and 100% then replaces the saved
    // zoom.
    if (!isMaximized()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        frPreview1->setZoom(1.0);
    }
    // Shown from a modal window (the calibration window, the Data Logger),
    // the report takes the input above it until it closes.
    if (wasHidden)
        setWindowModality(QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal);
    // The modality is set before this call because Qt ignores a change of it on a visible window.
    // For a hidden window, show() also runs FormShow and with it the page width zoom.
    show();
    raise();
    // Both captions are written directly, so they are right even if the preview sent no signal for
    // the new report.
    frPreview11Resize();
    frPreview11PageChanged(frPreview1->pageNo());
    // From now on this is the state a failed run returns to.
    m_shownState = callerState();
}

void TRepForm::ShowReport(const QString& templateName)
{
    // A known name goes the normal way. For an unknown one the boxes and the kind the caller has
    // already changed are put back.
    if (rpt::Report* r = FindTemplate(templateName))
        ShowReport(r);
    else
        keepShownReport();
}

void TRepForm::keepShownReport()
{
    // The window keeps the report it shows, with its own boxes and kind.
    if (isVisible())
        restoreCallerState(m_shownState);
}

namespace {

// The channel table of the one channel display; null without a display.
const ChannelTable* displayChannels()
{
    // Gives the address of the table, not a copy, so the report reads the channels as they are
    // during the run.
    return ChanalsDisplay ? &FreqAndChannTable() : nullptr;
}

} // namespace

void TRepForm::ShowChanTable(int plan)
{
    // Stored first, because makeContext looks up the plan name with it.
    FPlan = plan;
    std::vector<TFreqAndChann> columns;
    if (ChanalsDisplay) {
        const ChanlsModel& data = ChanalsDisplay->FData;
        // The count is held within the columns that exist: with 100 columns, a count of 120 gives
        // 100 and a count of -1 gives 0. Without this the end iterator below could pass the end of
        // the vector.
        const int n = std::clamp(data.FColumnCount, 0, static_cast<int>(data.FColumns.size()));
        columns.assign(data.FColumns.begin(), data.FColumns.begin() + n);
    }
    // Without a display the column list is empty and the table pointer null, and the report is
    // still shown.
    ChanTableReport->SetColumns(std::move(columns), displayChannels());
    FReportKind = rkChanTable;
    ShowReport(&ChanTableReport->MChanTableReport);
}

void TRepForm::ShowFreqTable(TGraphDisplay* display, int attenuation)
{
    // Returns before any member changes, so the report shown before keeps its state.
    if (!display)
        return;
    FGraphDisplay = display;
    FLevelOffset = attenuation;
    const SpectrumModel& data = display->FData;
    // The address of the spectrum is handed over, so the display has to exist for as long as the
    // report may be run.
    FreqTableReport->SetSpectrum(&data.FSpectrum, data.FFreqMin, data.FFreqMax, attenuation);
    FReportKind = rkFreqTable;
    ShowReport(&FreqTableReport->FreqTableReport);
}

// Copies the first three columns of the top-level items as text, so the rows no longer depend on
// the list. Child items are not visited, and a null list gives a report without rows.
void TRepForm::ShowLabels(QTreeWidget* markersList)
{
    FMarkerList = markersList;
    std::vector<TMarkerRow> rows;
    if (markersList) {
        for (int i = 0; i < markersList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = markersList->topLevelItem(i);
            rows.push_back({item->text(0), item->text(1), item->text(2)});
        }
    }
    LabelsReport->SetMarkers(std::move(rows));
    FReportKind = rkLabels;
    ShowReport(&LabelsReport->LabelsReport);
}

void TRepForm::ShowNBCTable(const TNotebookChan09* page, int, const TFreqPlanMap* plans,
                            const TLoggerReportView& view)
{
    if (!page || !plans)
        return;
    // The page is shown with the plan found for it. Without one nothing is changed, as with a null
    // page.
    const TNotebookFreqPlan010* plan = Logger::FindPagePlan(*page, *plans);
    if (!plan)
        return;
    FReportKind = rkNBCTable;
    // SetPage returns the template to run, so the family decides which one fits the page.
    // FFromFile must be set by the caller beforehand.
    ShowReport(NBCTableReport->SetPage(*page, *plan, FFromFile, view, displayChannels()));
}

void TRepForm::ShowFreqPlan(const TNotebookFreqPlan010* plan, int planNumber)
{
    if (!plan)
        return;
    FPlan = planNumber;
    // The plan goes in by reference after the null test, and its number goes both to the family
    // and, through FPlan, to the context.
    FreqPlanReport->SetPlan(*plan, planNumber, displayChannels(), AlphaText);
    FReportKind = rkFreqPlan;
    ShowReport(&FreqPlanReport->FreqPlanReport_88);
}

void TRepForm::ShowNBErorReport(const TNotebookChan09* page, int pageKey, const TFreqPlanMap* plans,
                                const TLoggerReportView& view)
{
    if (!page || !plans)
        return;
    const TNotebookFreqPlan010* plan = Logger::FindPagePlan(*page, *plans);
    if (!plan)
        return;
    // Set only after all the tests, so an early return leaves the kind of the shown report alone.
    FReportKind = rkNBErors;
    // The state of Detail is read here, at the call. A later click takes effect only when this
    // method runs again.
    ShowReport(NBErorReport->SetPage(*page, *plan, pageKey, FFromFile, view, Detail->isChecked()));
}

void TRepForm::ShowTVSys(const TTvSysInfo* tvSystem)
{
    // Unlike the other Show methods, a missing system closes the window: the null report leads
    // ShowReport to close or FormClose.
    if (!tvSystem) {
        ShowReport(static_cast<rpt::Report*>(nullptr));
        return;
    }
    TVSysReport->SetSystem(tvSystem);
    FReportKind = rkTVSys;
    ShowReport(&TVSysReport->TVSysReport);
}

// ---------------------------------------------------------------- zoom, pages, printing

QString TRepForm::ZoomCaption(double zoom)
{
    // Rounds to whole percent: 0.754 gives "75%". Anything that rounds to 0, such as 0.004, leaves
    // the sign alone, "%".
    const long long percent = std::llround(zoom * 100);
    return (percent == 0 ? QString() : QString::number(percent)) + u'%';
}

void TRepForm::ZoomButtonClick()
{
    ZoomButton->showMenu();
}

void TRepForm::N2001Click(int tag)
{
    // A tag outside the table is ignored, since it is used as an index twice below.
    if (tag < 0 || tag >= int(std::size(kZoomItems)))
        return;
    ZoomButton->setProperty("tag", tag);
    // A row is either a factor or a mode: tag 3 sets the zoom 0.75, while tag 6 sets PageWidth,
    // and its 0 in the zoom column is not used.
    const ZoomItem& z = kZoomItems[tag];
    if (z.mode == rpt::ReportPreview::ZoomMode::Factor)
        frPreview1->setZoom(z.zoom);
    else
        frPreview1->setZoomMode(z.mode);
    // Needed when FormShow calls this without a click. The group is exclusive, so the former item
    // loses its mark.
    m_zoomItems[static_cast<std::size_t>(tag)]->setChecked(true);
    frPreview11Resize();
}

void TRepForm::ActionToFirstExecute()
{
    frPreview1->first();
}

void TRepForm::ActionPriorPageExecute()
{
    frPreview1->prior();
}

void TRepForm::ActionNextPageExecute()
{
    frPreview1->next();
}

void TRepForm::ActionToLastPageExecute()
{
    frPreview1->last();
}

// Prints the pages already prepared and does not run the template again, so the paper carries the
// same data and time as the preview.
void TRepForm::ActionPrintExecute()
{
    if (!m_prepared || m_prepared->pages.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(FCurrentReport ? FCurrentReport->name : QString());
    // Puts the origin at the edge of the paper instead of the printable area.
    printer.setFullPage(true);
    // Has to come before ChoosePrinter, which takes the limits of the dialog from this range.
    printer.setFromTo(1, m_prepared->pageCount());
    if (!ChoosePrinter || !ChoosePrinter(printer, this))
        return;
    int from = printer.fromPage();
    int to = printer.toPage();
    // With all pages chosen the printer may still hold a range, such as 1 to 5 from above, so both
    // bounds are cleared to 0.
    if (printer.printRange() == QPrinter::AllPages) {
        from = 0;
        to = 0;
    }
    if (!rpt::PaintReport(*m_prepared, printer, from, to) && ShowError)
        ShowError(TranslateText("The report could not be printed."));
}

void TRepForm::frPreview11PageChanged(int pageNo)
{
    // Gives, for example, "2/5" for the second of five pages.
    setCaption(PNumPanel, QString::number(pageNo) + u'/' + QString::number(frPreview1->pageCount()));
}

void TRepForm::frPreview11Resize()
{
    // Does nothing until both controls exist.
    if (frPreview1 && ZoomButton)
        setCaption(ZoomButton, ZoomCaption(frPreview1->zoom()));
}

// ---------------------------------------------------------------- rebuilding

void TRepForm::BlackWhiteClick()
{
    // Saved before the branches, because each of them may end in ShowReport, which applies this
    // zoom.
    SavedPreviewZoom = frPreview1->zoom();
    // The order of the tests picks who rebuilds. A visible CheckBox1 marks the channel diagram,
    // which is run again by name.
    if (!CheckBox1->isHidden()) {
        ShowReport(kChanalsDiagrammReport);
        return;
    }
    // True means the Data Logger has taken over the rebuild, and nothing more may be run here.
    if (FHost.dataLoggerReport && FHost.dataLoggerReport())
        return;
    // The two spectrum diagrams are started again by the host; running the template alone would
    // skip what the host does for them.
    if (FCurrentReport && (FCurrentReport->name == kFreqDiagrammReport || FCurrentReport->name == kFreqDiagrammReportNL)) {
        if (FHost.mainSpectrumReport)
            FHost.mainSpectrumReport();
        return;
    }
    // The remaining reports run again with the data their family already holds. With no current
    // report this closes the window.
    ShowReport(FCurrentReport);
}

void TRepForm::CheckBox1Click()
{
    // Without this the rebuilt diagram would come up at an older zoom.
    SavedPreviewZoom = frPreview1->zoom();
    ShowReport(kChanalsDiagrammReport);
}

void TRepForm::DetailClick()
{
    SavedPreviewZoom = frPreview1->zoom();
    // Running the template alone would keep the old setting, as Detail is read only in
    // ShowNBErorReport. The host is therefore asked to start the report over; without that
    // function the preview stays as it is.
    if (FHost.dataLoggerErrorReport)
        FHost.dataLoggerErrorReport();
}
