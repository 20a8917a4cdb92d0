/*
 * Lets the user fill in or change one frequency point and keeps OK from closing the dialog until
 * the values pass their checks. The rules lie in the AddFreq functions: this code hands them box
 * texts and keys, then carries out the Check or KeyDecision that comes back. For a new point the
 * caller fills the channel list before PrepareAdd, while PrepareEdit fills it itself; Values() is
 * read after OK. Handlers run from user choices, and the preparing methods call the same handlers
 * by hand, so the order of their calls matters. The channel list and ChanListToTable have to
 * change together, because list positions are turned into table entries through it.
 */
#include "plans/AddFForm.h"

#include "platform/GlobalTexts.h"
#include "platform/DialogButtons.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"
#include "plans/PlanChannels.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

// Handed to the collision test by OK, so that the edited point's own row is no clash. PrepareAdd
// and PrepareEdit leave it alone, so it has to be set apart from them, to 0 for a new point.
double EditedPointFreq = 0;
// Item i of ChanCombo stands for table entry ChanListToTable[i]. With {0, 2, 5}, item 1 is entry
// 2. Being global, it is shared by all instances of the dialog.
std::vector<int> ChanListToTable;
// The modulation item at the last run of ModulationComboClick, -1 before the first. It outlives
// the dialog, so a new one starts with the value the previous one left.
int LastModulationIndex = -1;

namespace {

// Name of the widget property that holds how many characters typing may reach; keyPress reads it
// and may change it.
const char* const kLimit = "tarvelTypingLimit";

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The limit is only stored here, not enforced: keyPress applies it. The text is marked as not to
// be translated because it is user data.
QLineEdit* edit(QWidget* parent, const char* name, int limit, QMenu* menu)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setProperty("tarvelNoTranslate", true);
    e->setProperty(kLimit, limit);
    // No clipboard menu: the pop-up menu has no entries.
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu serves as the context object of the connection, which therefore ends when the menu
    // is destroyed.
    QObject::connect(e, &QWidget::customContextMenuRequested, menu, [](const QPoint&) {});
    return e;
}

// Qt selects item 0 by itself when items are added to an empty list, so the index is set
// afterwards; -1 then leaves nothing selected.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, int index)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setProperty("tarvelNoTranslate", true);
    c->addItems(items);
    c->setCurrentIndex(index);
    return c;
}

QStringList list(std::initializer_list<const char*> texts)
{
    QStringList l;
    for (const char* t : texts)
        l << QString::fromLatin1(t);
    return l;
}

// Built at the first call and shared by the HP and LP lists. Values() hands out positions in this
// order, so reordering the texts changes what an index means.
const QStringList& codeRates()
{
    static const QStringList r = list({"1/2", "2/3", "3/4", "5/6", "7/8"});
    return r;
}

// A negative index leaves the present choice, where setCurrentIndex(-1) would clear it.
// PrepareEdit relies on this for row texts that are in no list.
void setIndex(QComboBox* c, int index)
{
    if (index >= 0)
        c->setCurrentIndex(index);
}

} // namespace

// The rows are held by pointer and must outlive the dialog. They may be null: the channel list
// then stays empty and OK skips the collision test.
TAddFreqForm::TAddFreqForm(QWidget* owner, const TPlanViewRows* rows, const ChannelTable& table, QChar sep,
                           TFreqPlanServices services)
    : QDialog(owner)
    , m_rows(rows)
    , m_table(table)
    , m_sep(sep)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("AddFreqForm"));
    setWindowTitle(QStringLiteral("Properties of the frequency point"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildControls();
    WidthEdit->setText(AddFreq::FreqText(8, m_sep));
    FormCreate();
}

// The boxes are child widgets that are still alive here and are deleted later by the base class.
// Taking the filter off now keeps their last events away from a form that is half destroyed.
TAddFreqForm::~TAddFreqForm()
{
    for (QLineEdit* e : {FreqEdit, NaimenEdit, CNShift, WidthEdit, SymbolRateEdit})
        e->removeEventFilter(this);
}

// Signals and event filters are connected last, so the starting items and texts set on the way run
// no handler.
void TAddFreqForm::buildControls()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Label4 = label(this, "Label4", "Channel type");
    TypeComboBox = combo(this, "TypeComboBox", {QStringLiteral("\"A\"-Analog"), QStringLiteral("\"D\"-Digital")}, 0);
    Label3 = label(this, "Label3", "Channel");
    ChanCombo = combo(this, "ChanCombo", {}, -1);
    Label2 = label(this, "Label2", "Frequency, MHz");
    FreqEdit = edit(this, "FreqEdit", 7, PopupMenu1);
    Label1 = label(this, "Label1", "Name");
    NaimenEdit = edit(this, "NaimenEdit", AddFreq::kNameLength, PopupMenu1);
    NaimenEdit->setMaxLength(AddFreq::kNameLength);
    Label5 = label(this, "Label5", "dF noise, MHz");
    CNShift = edit(this, "CNShift", 6, PopupMenu1);
    CNShift->setText(AddFreq::NoiseText(6, m_sep));
    Label6 = label(this, "Label6", "Channel width, MHz");
    WidthEdit = edit(this, "WidthEdit", 5, PopupMenu1);
    Label7 = label(this, "Label7", "Modulation");
    ModulationCombo = combo(this, "ModulationCombo", AddFreq::ModulationItems(), 8);
    Label8 = label(this, "Label8", "Symbol rate, kBaud");
    SymbolRateEdit = edit(this, "SymbolRateEdit", 5, PopupMenu1);
    Label9 = label(this, "Label9", "Spectrum");
    SpectrumCombo = combo(this, "SpectrumCombo", {TxtNorm.text(), TxtInv.text()}, -1);
    Label10 = label(this, "Label10", "Channel width, MHz");
    ChanWidthCombo = combo(this, "ChanWidthCombo", list({"6", "7", "8"}), 0);
    Label11 = label(this, "Label11", "Carriers");
    CarriersCombo = combo(this, "CarriersCombo", list({"2k", "8k", "4k"}), 0);
    Label12 = label(this, "Label12", "Guard interval");
    GuardInt = combo(this, "GuardInt", list({"1/32", "1/16", "1/8", "1/4"}), 0);
    Label13 = label(this, "Label13", "Hierarchion mode");
    HierarchCombo = combo(this, "HierarchCombo", list({"-", "alpha=1", "alpha=2", "alpha=4"}), 0);
    Label14 = label(this, "Label14", "Code rate (HP)");
    CodeRateHPCombo = combo(this, "CodeRateHPCombo", codeRates(), 0);
    Label15 = label(this, "Label15", "Code rate (LP)");
    CodeRateLPCombo = combo(this, "CodeRateLPCombo", codeRates(), 0);
    // The fields that depend on the modulation start hidden; ModulationComboClick brings up the
    // group that fits the chosen item.
    for (QWidget* w : std::initializer_list<QWidget*>{Label8, SymbolRateEdit, Label9, SpectrumCombo, Label10,
                                                      ChanWidthCombo, Label11, CarriersCombo, Label12, GuardInt,
                                                      Label13, HierarchCombo, Label14, CodeRateHPCombo, Label15,
                                                      CodeRateLPCombo})
        w->hide();

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(10);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    const auto pair = [grid](int row, int col, QLabel* l, QWidget* w) {
        grid->addWidget(l, row, col);
        grid->addWidget(w, row, col + 1);
    };
    pair(0, 0, Label4, TypeComboBox);
    pair(0, 2, Label3, ChanCombo);
    pair(1, 0, Label2, FreqEdit);
    pair(1, 2, Label1, NaimenEdit);
    pair(2, 0, Label5, CNShift);
    pair(2, 2, Label6, WidthEdit);
    pair(3, 0, Label7, ModulationCombo);
    // The symbol rate and the spectrum share one place.
    pair(3, 2, Label8, SymbolRateEdit);
    pair(3, 2, Label9, SpectrumCombo);
    pair(4, 0, Label10, ChanWidthCombo);
    pair(4, 2, Label11, CarriersCombo);
    pair(5, 0, Label12, GuardInt);
    pair(5, 2, Label13, HierarchCombo);
    pair(6, 0, Label14, CodeRateHPCombo);
    pair(6, 2, Label15, CodeRateLPCombo);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(3, 110);
    v->addLayout(grid);
    v->addStretch(1);
    const OkCancelButtons buttons =
        MakeOkCancelButtons(this, QStringLiteral("Button1"), QStringLiteral("Button2"), EnterOnCancel::PressesOk);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;
    v->addLayout(buttons.layout);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from a choice by the user, not from setCurrentIndex. Both
    // handlers run in this order: the first resets the modulation to item 0, the second then picks
    // item 1 and the default rate for a digital point.
    connect(TypeComboBox, &QComboBox::activated, this, [this] {
        TypeComboBoxClick(true);
        TypeComboBoxChange();
    });
    connect(ChanCombo, &QComboBox::activated, this, [this] { ChanComboClick(); });
    // ChanComboChange: a channel chosen after the list showed one of its own.
    connect(ChanCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && ChanCombo->isEditable())
            ChanCombo->setEditable(false);
    });
    connect(ModulationCombo, &QComboBox::activated, this, [this] { ModulationComboClick(true); });
    connect(HierarchCombo, &QComboBox::activated, this, [this] { HierarchComboClick(); });
    for (QLineEdit* e : {FreqEdit, NaimenEdit, CNShift, WidthEdit, SymbolRateEdit})
        e->installEventFilter(this);
}

// Labels 9 to 15 and the window title are translated from the text they hold at this moment, so
// this has to follow buildControls and is meant to run once.
void TAddFreqForm::FormCreate()
{
    Label1->setText(TxtName.text());
    Label2->setText(TxtFrequencyMHz.text());
    Label3->setText(TxtChannel.text());
    Label4->setText(TxtChannelType.text());
    Label5->setText(TxtDFNoise.text());
    Label6->setText(TxtChannelWidth.text());
    Label7->setText(TxtModulation.text());
    Label8->setText(TxtSymbolRate.text());
    for (QLabel* l : {Label9, Label10, Label11, Label12, Label13, Label14, Label15})
        l->setText(TranslateText(l->text()));
    setWindowTitle(TranslateText(windowTitle()));
    Button1->setText(TxtOK.text());
    Button2->setText(TxtCancel.text());
    TypeComboBox->setItemText(0, TranslateText(QStringLiteral("\"A\"-Analog")));
    TypeComboBox->setItemText(1, TranslateText(QStringLiteral("\"D\"-Digital")));
    SpectrumCombo->setItemText(0, TxtNorm.text());
    SpectrumCombo->setItemText(1, TxtInv.text());
    // Measured in the dialog's own font, so the boxes grow with it; the 40 pixels leave room
    // around the text.
    const int boxWidth = fontMetrics().horizontalAdvance(QStringLiteral("COFDM-QAM64")) + 40;
    for (QWidget* w : std::initializer_list<QWidget*>{TypeComboBox, ChanCombo, FreqEdit, NaimenEdit, CNShift,
                                                      WidthEdit, ModulationCombo, SymbolRateEdit, SpectrumCombo,
                                                      ChanWidthCombo, CarriersCombo, GuardInt, HierarchCombo,
                                                      CodeRateHPCombo, CodeRateLPCombo})
        w->setMinimumWidth(boxWidth);
    // The translated type text may be longer than the common width. With a common width of 120 and
    // a text of 100 pixels the minimum becomes 140. It has to be measured after the items are
    // translated.
    TypeComboBox->setMinimumWidth(
        std::max(boxWidth, TypeComboBox->fontMetrics().horizontalAdvance(TypeComboBox->itemText(1)) + 40));
}

void TAddFreqForm::paintEvent(QPaintEvent*)
{
    if (m_services.PaintBackground) {
        QPainter p(this);
        m_services.PaintBackground(this, p);
    }
}

void TAddFreqForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Runs at each show. With the focus on OK no box has it yet, so no check runs before the user has
// entered one. A disabled LP list gets its "-" again, in case preparing left a rate in it.
void TAddFreqForm::FormShow()
{
    if (!CodeRateLPCombo->isEnabled())
        setLpSimple(true);
    Button1->setFocus(Qt::OtherFocusReason);
}

// isVisible() would be false for all children until the dialog itself is on screen, and the
// handlers already run while it is being prepared. isHidden() tells what was set for the widget
// itself.
bool TAddFreqForm::shown(const QWidget* w) const
{
    return !w->isHidden();
}

bool TAddFreqForm::digital() const
{
    return TypeComboBox->currentIndex() == 1;
}

// The "-" is not among the code rates, so the list is made editable to show it as free text. The
// current index stays as it was: Values() still reports the rate underneath, and that rate
// reappears when the list is made plain again.
void TAddFreqForm::setLpSimple(bool simple)
{
    if (simple) {
        CodeRateLPCombo->setEditable(true);
        CodeRateLPCombo->setEditText(QStringLiteral("-"));
        CodeRateLPCombo->setEnabled(false);
    } else {
        CodeRateLPCombo->setEnabled(true);
        CodeRateLPCombo->setEditable(false);
    }
}

void TAddFreqForm::setSymbolRate(int value)
{
    SymbolRateEdit->setText(AddFreq::RateText(value));
}

void TAddFreqForm::beep()
{
    if (m_services.Beep)
        m_services.Beep();
    else
        QApplication::beep();
}

// ---------------------------------------------------------------- handlers

void TAddFreqForm::TypeComboBoxClick(bool user)
{
    // Fits the visible fields to the type. With user set, the modulation also goes back to item 0
    // and a missing width is filled in; without it, prepared values for these are kept.
    const bool d = digital();
    WidthEdit->setVisible(d);
    Label6->setVisible(d);
    if (!d)
        WidthEdit->setText(QStringLiteral("-"));
    ModulationCombo->setVisible(d);
    Label7->setVisible(d);
    const bool rate = d && ModulationCombo->currentIndex() >= 0;
    SymbolRateEdit->setVisible(rate);
    Label8->setVisible(rate);
    if (user) {
        ModulationCombo->setCurrentIndex(0);
        ModulationComboClick(false);
    }
    // A point sitting on its channel's reference frequency follows the type. With a carrier at
    // 175.250 and a band middle at 178.000, switching to digital turns 175.250 into 178.000, while
    // 176.000 stays. The tests cover no selection, a list and map out of step, and an empty box.
    const int item = ChanCombo->currentIndex();
    if (item >= 0 && item < int(ChanListToTable.size()) && item < m_table.FChanCount() && !FreqEdit->text().isEmpty()) {
        const int j = ChanListToTable[std::size_t(item)];
        if (j >= 0 && j < m_table.FChanCount())
            if (const std::optional<QString> f = AddFreq::TypeSwitchedFreq(FreqEdit->text(), m_table.Entry(j), d, m_sep))
                FreqEdit->setText(*f);
    }
    // An analogue point leaves "-" in the width box, which gives no usable number, so a switch to
    // digital starts at 8 MHz. A width already typed stays.
    if (user && d) {
        const std::optional<double> w = TextFormat::UnitTextToFloat(WidthEdit->text(), m_sep);
        if (!w || *w == 0)
            WidthEdit->setText(AddFreq::FreqText(8, m_sep));
    }
}

void TAddFreqForm::TypeComboBoxChange()
{
    // Setting the index by code does not emit activated, so ModulationComboClick is called by
    // hand. It gets false because the rate has just been set here.
    if (digital()) {
        ModulationCombo->setCurrentIndex(1);
        setSymbolRate(AddFreq::kDefaultSymbolRate);
        ModulationComboClick(false);
    } else {
        ModulationCombo->setCurrentIndex(0);
    }
}

void TAddFreqForm::ChanComboClick()
{
    // Copies the frequency and name of the chosen channel into their boxes. Without a selection,
    // or with an item the map or table does not cover, it changes nothing, so PrepareAdd can call
    // it unconditionally.
    const int item = ChanCombo->currentIndex();
    if (item < 0 || item >= m_table.FChanCount() || item >= int(ChanListToTable.size()))
        return;
    const int j = ChanListToTable[std::size_t(item)];
    if (j < 0 || j >= m_table.FChanCount())
        return;
    const TFreqAndChann& e = m_table.Entry(j);
    FreqEdit->setText(AddFreq::ChannelFreqText(e, digital(), m_sep));
    NaimenEdit->setText(PlanChannels::PointNameOf(e));
}

void TAddFreqForm::ModulationComboClick(bool user)
{
    // Three groups of items decide the fields: 0 or none shows neither group, 1 to 5 show the
    // symbol rate, and those above 5 show the COFDM fields.
    const int m = ModulationCombo->currentIndex();
    const bool qam = m >= 1 && m <= 5;
    SymbolRateEdit->setVisible(qam);
    Label8->setVisible(qam && shown(Label7));
    const bool cofdm = m > 5;
    for (QWidget* w : std::initializer_list<QWidget*>{Label9, SpectrumCombo, Label10, ChanWidthCombo, Label11,
                                                      CarriersCombo, Label12, GuardInt, Label13, HierarchCombo,
                                                      Label14, CodeRateHPCombo, Label15, CodeRateLPCombo})
        w->setVisible(cofdm);
    // Item 6 has no hierarchy: its list is forced to "-" and locked, and the LP rate goes to "-"
    // with it. Above 6 the hierarchy is free again and itself decides about the LP rate.
    if (m == 6) {
        HierarchCombo->setCurrentIndex(0);
        HierarchCombo->setEnabled(false);
        setLpSimple(true);
    } else if (m > 6) {
        HierarchCombo->setEnabled(true);
        HierarchComboClick();
    } else {
        CodeRateLPCombo->setEnabled(HierarchCombo->currentIndex() == 0);
    }
    // The typed rate survives a change within items 1 to 5, such as 3 to 4. It returns to 7000
    // when "-" is chosen, when coming from "-", and when coming from COFDM, such as 8 to 2. Calls
    // with user false leave the rate alone.
    if (user) {
        if (m <= 0)
            setSymbolRate(AddFreq::kDefaultSymbolRate);
        else if (LastModulationIndex == 0 || (qam && LastModulationIndex > 5))
            setSymbolRate(AddFreq::kDefaultSymbolRate);
    }
    // Noted on calls from code too, so the next user choice is compared with the item last
    // handled, not the last one clicked.
    LastModulationIndex = m;
}

void TAddFreqForm::HierarchComboClick()
{
    setLpSimple(HierarchCombo->currentIndex() == 0);
}

// ---------------------------------------------------------------- checks

bool TAddFreqForm::applyCheck(const AddFreq::Check& c, QLineEdit* box, bool quiet)
{
    // The corrected text goes in before any message, so the user sees the value the message speaks
    // of. The result is independent of the message: a value may be corrected, reported and still
    // accepted.
    if (!c.text.isEmpty())
        box->setText(c.text);
    // Under OK a raised error stays unsaid, but its text, focus and refusal still take effect.
    const bool say = !c.message.isEmpty() && !(c.raised && quiet);
    // A raised error that is shown brings its own sound, so the separate beep is left out then. If
    // the error is kept quiet, the beep is all the user hears.
    if (c.beep && !(say && c.raised))
        beep();
    if (say) {
        if (c.raised) {
            if (m_services.ShowError)
                m_services.ShowError(this, c.message);
            else {
                QApplication::beep();
                QMessageBox::critical(this, ApplicationTitle, c.message);
            }
        } else if (m_services.Notify) {
            m_services.Notify(this, c.message);
        } else {
            QMessageBox::information(this, ApplicationTitle, c.message);
        }
    }
    // Done after the message, because a closing message box hands the focus back and would undo an
    // earlier move.
    if (c.refocus)
        focusBox(box);
    return c.accepted;
}

void TAddFreqForm::focusBox(QLineEdit* box)
{
    // Moving the focus makes the box that loses it send FocusOut at once. The flag keeps
    // eventFilter from queueing a check of that box too, which could pull the focus back and
    // forth.
    m_refocusing = true;
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    m_refocusing = false;
}

bool TAddFreqForm::CheckFrequency(bool quiet)
{
    // Checks the box, then brings the channel list and the name into line with the frequency. The
    // list item is noted first, since the name is replaced only if the item changes.
    const QString name = NaimenEdit->text();
    const int noted = ChanCombo->currentIndex();
    const AddFreq::Check c = AddFreq::CheckFrequency(FreqEdit->text(), m_table, m_sep);
    using R = AddFreq::Check::Result;
    // The old channel no longer fits the text, so the selection is cleared even though the check
    // goes on to report the problem.
    if (c.result == R::NotANumber || c.result == R::NoChannel)
        ChanCombo->setCurrentIndex(-1);
    if (c.result == R::NoChannel)
        NaimenEdit->setText(name);
    if (!applyCheck(c, FreqEdit, quiet))
        return false;
    int item = -1;
    // The way back from table entry to list item. With a map of {0, 2, 5} and channel 5 the item
    // is 2; if no item matches, it stays -1.
    for (std::size_t i = 0; i < ChanListToTable.size() && int(i) < ChanCombo->count(); ++i)
        if (ChanListToTable[i] == c.channel)
            item = int(i);
    if (item >= 0) {
        if (ChanCombo->isEditable())
            ChanCombo->setEditable(false);
        ChanCombo->setCurrentIndex(item);
    } else {
        // A channel the list does not offer: shown as a text of the list's own.
        ChanCombo->setCurrentIndex(-1);
        ChanCombo->setEditable(true);
        ChanCombo->setEditText(m_table.ChannelShortName(c.channel));
    }
    // A frequency moved within the same channel keeps a name the user typed; landing on another
    // item takes the name of that channel.
    if (ChanCombo->currentIndex() != noted)
        NaimenEdit->setText(PlanChannels::PointNameOf(m_table.Entry(c.channel)));
    return true;
}

bool TAddFreqForm::CheckWidth(bool quiet)
{
    return applyCheck(AddFreq::CheckWidth(WidthEdit->text(), m_sep), WidthEdit, quiet);
}

bool TAddFreqForm::CheckNoiseShift(bool quiet)
{
    return applyCheck(AddFreq::CheckNoiseShift(CNShift->text(), m_sep), CNShift, quiet);
}

bool TAddFreqForm::CheckSymbolRate(bool quiet)
{
    return applyCheck(
        AddFreq::CheckSymbolRate(SymbolRateEdit->text(), digital(), ModulationCombo->currentIndex(), m_sep),
        SymbolRateEdit, quiet);
}

void TAddFreqForm::Button1Click()
{
    // The tests run in order and the first refusal returns with the dialog still open. The
    // collision test comes first, on the text as typed. The checks then rewrite their boxes, so
    // after accept() Values() reads the corrected texts.
    if (TypeComboBox->currentIndex() < 0)
        TypeComboBox->setCurrentIndex(0);
    const QString name = NaimenEdit->text();
    if (m_rows) {
        const QString clash = AddFreq::Collision(*m_rows, FreqEdit->text(), EditedPointFreq, m_table, m_sep);
        if (!clash.isEmpty()) {
            if (m_services.Notify)
                m_services.Notify(this, clash);
            else
                QMessageBox::information(this, ApplicationTitle, clash);
            return;
        }
    }
    if (!CheckFrequency(true))
        return;
    // CheckFrequency may have put the channel's name in; pressing OK must not replace the name the
    // user sees.
    NaimenEdit->setText(name);
    if (!CheckNoiseShift(true))
        return;
    if (digital()) {
        if (!CheckWidth(true))
            return;
    } else {
        WidthEdit->setText(QStringLiteral("-"));
    }
    // A hidden rate box may still hold an old number, so it is set to "-" for types and
    // modulations without a symbol rate.
    if (shown(SymbolRateEdit)) {
        if (!CheckSymbolRate(true))
            return;
    } else {
        SymbolRateEdit->setText(QStringLiteral("-"));
    }
    accept();
}

// Switching to another window or opening a pop-up does not count as leaving the box. Cancel is
// exempt, so a bad value cannot keep the user from giving up.
bool TAddFreqForm::ChecksLeavingFor(QWidget* to, Qt::FocusReason reason) const
{
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    return to != Button2;
}

// ---------------------------------------------------------------- keys

bool TAddFreqForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return keyPress(box, static_cast<QKeyEvent*>(event));
    // The name has no check. The event is only observed: returning false below lets the box handle
    // its own loss of focus.
    if (event->type() == QEvent::FocusOut && box != NaimenEdit && !m_refocusing) {
        const auto* f = static_cast<QFocusEvent*>(event);
        // Qt has already changed its focus widget when it sends FocusOut, so this is the widget
        // the focus goes to.
        if (ChecksLeavingFor(QApplication::focusWidget(), f->reason())) {
            // Checked once the focus has arrived where it went, so that the
            // check may put it back.
            QTimer::singleShot(0, this, [this, box] {
                // The dialog may have been closed before the queued check runs; a message would
                // then appear for a form that is gone from the screen.
                if (!isVisible())
                    return;
                if (box == FreqEdit)
                    CheckFrequency();
                else if (box == CNShift)
                    CheckNoiseShift();
                else if (box == WidthEdit)
                    CheckWidth();
                else
                    CheckSymbolRate();
            });
        }
    }
    return false;
}

bool TAddFreqForm::keyPress(QLineEdit* box, QKeyEvent* k)
{
    // Returns true when the key has been dealt with here and false when the box should process it
    // itself.
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    const bool backspace = k->key() == Qt::Key_Backspace;
    const QString text = k->text();
    const bool printable =
        !text.isEmpty() && text.front().isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Arrows, Tab, Delete and combinations with Ctrl or Alt are not filtered. Enter and Backspace
    // go on, because the filters decide about them too.
    if (!enter && !backspace && !printable)
        return false;
    const QChar ch = printable ? text.front() : QChar();
    using Kind = AddFreq::KeyDecision::Kind;
    AddFreq::KeyDecision d;
    if (box == NaimenEdit)
        d = AddFreq::NameKey(ch, enter, backspace);
    else if (box == SymbolRateEdit)
        d = AddFreq::SymbolRateKey(box->text(), ch, enter, backspace, m_sep);
    else
        d = AddFreq::NumberKey(box == FreqEdit ? AddFreq::NumberBox::Freq
                               : box == CNShift ? AddFreq::NumberBox::Noise
                                                : AddFreq::NumberBox::Width,
                               box->text(), ch, enter, backspace, box->cursorPosition() == 0 && box->hasSelectedText(),
                               box->hasSelectedText(), m_sep);
    // Stored before the key is judged, so a new limit already holds for this very key.
    if (d.maxLength >= 0)
        box->setProperty(kLimit, d.maxLength);
    switch (d.kind) {
    case Kind::Refuse:
        beep();
        return true;
    case Kind::RefuseQuietly:
        return true;
    // Enter is used up here and does not reach the dialog's buttons. From the name it goes to the
    // next visible box, from the others to OK, and leaving those boxes queues their check.
    case Kind::Enter:
        if (box == NaimenEdit) {
            if (shown(CNShift))
                CNShift->setFocus(Qt::TabFocusReason);
            else if (shown(WidthEdit))
                WidthEdit->setFocus(Qt::TabFocusReason);
        } else {
            if (box == SymbolRateEdit)
                CheckSymbolRate();
            Button1->setFocus(Qt::TabFocusReason);
        }
        return true;
    case Kind::Pass:
        break;
    }
    if (backspace)
        return false;
    // Without the deselect the key would replace the selected text instead of going in front of
    // it.
    if (d.caretToStart) {
        box->deselect();
        box->setCursorPosition(0);
    }
    // The limit holds for typed characters, so that a preset text is never cut.
    const int limit = box->property(kLimit).toInt();
    // Selected text will be replaced and so does not count. With a limit of 7 and 7 characters, 2
    // of them selected, 7 - 2 + 1 = 6 fits; with nothing selected, 8 is over and the key is
    // dropped without a sound.
    if (int(box->text().size() - box->selectedText().size()) + 1 > limit)
        return true;
    // The filter wants another character than the one typed. It is inserted by hand and the event
    // ends here, or both characters would go in.
    if (d.insert != ch) {
        box->insert(QString(d.insert));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- preparing

void TAddFreqForm::FillPointChannelList(int selectedRow, bool editing)
{
    // The list and its map are emptied together before the null test, so they agree even without
    // rows. Selecting the item does not fill the frequency or the name; ChanComboClick does that.
    ChanCombo->setEditable(false);
    ChanCombo->clear();
    ChanListToTable.clear();
    if (!m_rows)
        return;
    const PlanChannels::ChannelList l = PlanChannels::PointChannelList(m_table, *m_rows, selectedRow, editing, m_sep);
    ChanCombo->addItems(l.Names);
    ChanListToTable = l.TableIndex;
    ChanCombo->setCurrentIndex(l.Selected);
}

void TAddFreqForm::PrepareAdd(const TPlanViewRow* templateRow)
{
    // The channel list must be filled beforehand: the frequency and the name come from the channel
    // selected in it, also when a template row supplies the other values.
    setWindowTitle(TranslateText("Properties of a new frequency point"));
    const QString noise = AddFreq::NoiseText(6, m_sep);
    if (!templateRow) {
        TypeComboBox->setCurrentIndex(0);
        TypeComboBoxClick();
        ChanComboClick();
        // The text for a new point stays only if no channel is selected; otherwise the following
        // call replaces it with the channel's name.
        NaimenEdit->setText(TxtNew.text());
        ChanComboClick();
        CNShift->setText(noise);
        WidthEdit->setText(AddFreq::FreqText(8, m_sep));
        return;
    }
    using namespace PlanView;
    const Cells& c = templateRow->Cells;
    TypeComboBox->setCurrentIndex(c[colType] == TxtA.text() ? 0 : 1);
    TypeComboBoxClick();
    ChanComboClick();
    // Noise and width come after TypeComboBoxClick, which writes "-" into the width of an analogue
    // point.
    CNShift->setText(noise);
    WidthEdit->setText(c[colBand] == QStringLiteral("-") || c[colBand].isEmpty() ? AddFreq::FreqText(8, m_sep)
                                                                                 : c[colBand]);
    ModulationCombo->setCurrentIndex(AddFreq::ItemOf(c[colModulation], AddFreq::ModulationItems(), -1));
    ModulationComboClick();
    // Set after ModulationComboClick, which can write the default rate into the box.
    SymbolRateEdit->setText(c[colSymbolRate]);
    SpectrumCombo->setCurrentIndex(c[colSpectrum] == TxtInv.text() ? 1 : 0);
    // The last item is left out of the texts and serves as the fallback. "7" gives 1, while "8",
    // an empty cell and anything unknown give 2. The lists below work the same way.
    ChanWidthCombo->setCurrentIndex(AddFreq::ItemOf(c[colWidth], list({"6", "7"}), 2));
    CarriersCombo->setCurrentIndex(AddFreq::ItemOf(c[colCarriers], list({"2k", "8k"}), 2));
    GuardInt->setCurrentIndex(AddFreq::ItemOf(c[colGuard], list({"1/32", "1/16", "1/8"}), 3));
    HierarchCombo->setCurrentIndex(AddFreq::ItemOf(c[colHierarchy], list({"-", "alpha=1", "alpha=2"}), 3));
    HierarchComboClick();
    CodeRateHPCombo->setCurrentIndex(AddFreq::ItemOf(c[colHpRate], list({"1/2", "2/3", "3/4", "5/6"}), 4));
    const QString lp = c[colLpRate] == QStringLiteral("-") ? QStringLiteral("1/2") : c[colLpRate];
    // Choosing an item in an editable list overwrites its text, so the "-" is put back afterwards.
    // The "1/2" used for "-" gives the list a valid index underneath.
    const bool simple = CodeRateLPCombo->isEditable();
    CodeRateLPCombo->setCurrentIndex(AddFreq::ItemOf(lp, list({"1/2", "2/3", "3/4", "5/6"}), 4));
    if (simple)
        CodeRateLPCombo->setEditText(QStringLiteral("-"));
}

void TAddFreqForm::PrepareEdit(const TPlanViewRow& row, int rowIndex)
{
    setWindowTitle(TranslateText("Edit properties of frequency point"));
    using namespace PlanView;
    const Cells& c = row.Cells;
    TypeComboBox->setCurrentIndex(c[colType] == TxtA.text() ? 0 : 1);
    // Needed before the search below, since filling replaces the items. A channel text the list
    // does not offer gives -1, no selection.
    FillPointChannelList(rowIndex, true);
    ChanCombo->setCurrentIndex(int(ChanCombo->findText(c[colNo], Qt::MatchExactly)));
    FreqEdit->setText(c[colFreq]);
    WidthEdit->setText(c[colBand] == QStringLiteral("-") ? QStringLiteral("0") : c[colBand]);
    ModulationCombo->setCurrentIndex(AddFreq::ModulationItem(c[colModulation]));
    ModulationCombo->show();
    Label7->show();
    TypeComboBoxClick();
    ModulationComboClick();
    CNShift->setText(c[colNoise].isEmpty() ? AddFreq::NoiseText(6, m_sep) : c[colNoise]);
    const int m = ModulationCombo->currentIndex();
    // Only items 1 to 5 have a symbol rate; set after the handlers so that the row's value stands.
    SymbolRateEdit->setText(m < 1 || m > 5 ? QStringLiteral("-") : c[colSymbolRate]);
    SpectrumCombo->setCurrentIndex(c[colSpectrum] == TxtNorm.text() ? 0 : 1);
    ChanWidthCombo->setCurrentIndex(AddFreq::ItemOf(c[colWidth], list({"6", "7"}), 2));
    // A text in none of these lists keeps the item already selected, unlike PrepareAdd, which
    // falls back to the last item.
    setIndex(CarriersCombo, AddFreq::ItemOf(c[colCarriers], list({"2k", "8k", "4k"}), -1));
    setIndex(GuardInt, AddFreq::ItemOf(c[colGuard], list({"1/32", "1/16", "1/8", "1/4"}), -1));
    setIndex(HierarchCombo, AddFreq::ItemOf(c[colHierarchy], list({"-", "alpha=1", "alpha=2", "alpha=4"}), -1));
    setIndex(CodeRateHPCombo, AddFreq::ItemOf(c[colHpRate], codeRates(), -1));
    const QString lp = c[colLpRate] == QStringLiteral("-") ? QStringLiteral("1/2") : c[colLpRate];
    setIndex(CodeRateLPCombo, AddFreq::ItemOf(lp, codeRates(), -1));
    // Comes after the LP index is set, because it may cover the rate with "-".
    HierarchComboClick();
    // The row's hierarchy text may have moved that list off "-"; for item 6 this forces it back
    // and locks it and the LP rate again.
    if (m == 6)
        ModulationComboClick();
    // Written a second time because TypeComboBoxClick may have shifted it: a digital point stored
    // at its channel's carrier would otherwise open at the middle of the band.
    FreqEdit->setText(c[colFreq]);
    NaimenEdit->setText(c[colName]);
}

AddFreq::DialogValues TAddFreqForm::Values() const
{
    // The numbers are list positions, not table entries or values. ChannelSelected is false when
    // the channel is shown as free text, since the index is -1 then. The LP index is given even
    // while the list shows "-".
    AddFreq::DialogValues v;
    v.Type = std::max(0, TypeComboBox->currentIndex());
    v.ChannelSelected = ChanCombo->currentIndex() >= 0;
    v.Freq = FreqEdit->text();
    v.Name = NaimenEdit->text();
    v.Noise = CNShift->text();
    v.Width = WidthEdit->text();
    v.SymbolRate = SymbolRateEdit->text();
    v.Modulation = ModulationCombo->currentIndex();
    v.Spectrum = SpectrumCombo->currentIndex();
    v.ChanWidth = ChanWidthCombo->currentIndex();
    v.Carriers = CarriersCombo->currentIndex();
    v.Guard = GuardInt->currentIndex();
    v.Hierarchy = HierarchCombo->currentIndex();
    v.HpRate = CodeRateHPCombo->currentIndex();
    v.LpRate = CodeRateLPCombo->currentIndex();
    return v;
}
