/*
 * Edits one frequency, width and name as plain text: the caller sets the three fields after
 * construction and reads them back once exec() has returned Accepted. Keystrokes pass through the
 * event filter to the key functions, which may refuse or replace a character before the field sees
 * it. Leaving a number field queues a check that shows its message, while OK runs the same checks
 * silently and closes when both pass. Both ways end in apply(), which writes corrected text into
 * the field.
 */
#include "plans/TChanUnit.h"

#include "platform/DialogButtons.h"
#include "platform/TextFormat.h"
#include "plans/ChanEdChecks.h"
#include "plans/TypedKey.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // What the user types is no text to translate.
    e->setProperty("tarvelNoTranslate", true);
    return e;
}

// The length a typed character gives the field.
int lengthAfterTyping(const QLineEdit* e)
{
    // The typed character replaces the selection, so selected characters do not count: seven
    // characters with three selected give 7 - 3 + 1 = 5.
    return int(e->text().size() - e->selectedText().size()) + 1;
}

} // namespace

TChanEdForm::TChanEdForm(QWidget* owner, TTvSysInfo* system, TSysChannel* channel, TRQDeviceInterface* device,
                         TTvWindowServices services)
    : QDialog(owner)
    , FTvSys(system)
    , FChannel(channel)
    , FDevice(device)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("ChanEdForm"));
    setWindowTitle(QStringLiteral("Channel propertys"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildControls();
    // The width reads 8 with three decimals, in the system's separator, until the caller sets its
    // own text.
    BandwEdit->setText(TextFormat::FormatFloat(QStringLiteral("0.000"), 8, TextFormat::SystemDecimalSeparator()));
    FormCreate();
}

TChanEdForm::~TChanEdForm()
{
    // The fields are children and are deleted later, by the base class destructor, when this
    // class's part is already gone. Taking the filter off here keeps their last events away from a
    // half-destroyed dialog.
    for (QLineEdit* e : {FreqEdit, BandwEdit, NameEdit})
        e->removeEventFilter(this);
}

void TChanEdForm::buildControls()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(10);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(3);
    Label1 = label(this, "Label1", "Frequency, MHz");
    Label2 = label(this, "Label2", "Bandwidth, MHz");
    NameL = label(this, "NameL", "Name");
    FreqEdit = edit(this, "FreqEdit");
    BandwEdit = edit(this, "BandwEdit");
    NameEdit = edit(this, "NameEdit");
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(NameL, 0, 2);
    grid->addWidget(FreqEdit, 1, 0);
    grid->addWidget(BandwEdit, 1, 1);
    grid->addWidget(NameEdit, 1, 2);
    const int digits = FreqEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")) + 16;
    FreqEdit->setMinimumWidth(digits);
    BandwEdit->setMinimumWidth(digits);
    NameEdit->setMinimumWidth(FreqEdit->fontMetrics().horizontalAdvance(QStringLiteral("S000")) + 24);
    v->addLayout(grid);

    const OkCancelButtons buttons =
        MakeOkCancelButtons(this, QStringLiteral("CheckButton"), QStringLiteral("Button2"), EnterOnCancel::PressesOk);
    CheckButton = buttons.ok;
    Button2 = buttons.cancel;
    v->addLayout(buttons.layout);

    connect(CheckButton, &QPushButton::clicked, this, [this] { CheckButtonClick(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {FreqEdit, BandwEdit, NameEdit})
        e->installEventFilter(this);
}

void TChanEdForm::FormCreate()
{
    TvWindow::Translate(m_services, this);
    // The size is fixed last, because translated captions change the size hint and the layout must
    // be activated for the hint to be current.
    layout()->activate();
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void TChanEdForm::paintEvent(QPaintEvent*)
{
    TvWindow::PaintBackground(m_services, this);
}

// True means the field never sees the event. This is the opposite sense of the key functions,
// where true means the key is accepted.
bool TChanEdForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const TypedKey t = typedKey(static_cast<QKeyEvent*>(event));
        if (!t.typed)
            return false;
        QChar key = t.ch;
        const bool accepted = e == NameEdit ? NameEditKeyPress(key, t.enter, t.backspace)
                                            : FreqEditKeyPress(e, key, t.enter, t.backspace);
        if (!accepted)
            return true;
        if (t.enter || t.backspace)
            return false;
        // The event still carries the character as typed. When the key function has swapped it,
        // the replacement is inserted by hand and the event swallowed; passing it on would enter
        // both.
        if (key != t.ch) {
            e->insert(QString(key));
            return true;
        }
        return false;
    }
    // setFocus() delivers FocusOut before it returns, so m_refocusing is still set when
    // focusField's own focus change arrives here.
    if (event->type() == QEvent::FocusOut && (e == FreqEdit || e == BandwEdit) && !m_refocusing) {
        const auto* f = static_cast<QFocusEvent*>(event);
        if (ChecksLeavingFor(QApplication::focusWidget(), f->reason())) {
            // Checked once the focus has arrived where it went, so that the
            // check may put it back.
            QTimer::singleShot(0, this, [this, e] {
                // The call is queued, so the dialog may have been closed in between; a check would
                // then put a message up for a hidden window.
                if (!isVisible())
                    return;
                if (e == FreqEdit)
                    FreqEditExit();
                else
                    BandwEditExit();
            });
        }
    }
    return false;
}

bool TChanEdForm::ChecksLeavingFor(QWidget* to, Qt::FocusReason reason) const
{
    // A popup, such as the field's context menu, takes the focus for a moment only and does not
    // count as leaving.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    return to != Button2;
}

bool TChanEdForm::FreqEditKeyPress(QLineEdit* edit, QChar& key, bool enter, bool backspace)
{
    const QChar sep = TextFormat::SystemDecimalSeparator();
    const ChanEd::KeyDecision d = ChanEd::NumberKey(edit->text(), key, edit == FreqEdit, sep, enter, backspace);
    // Any key that gets here clears the flag, a refused one too; CheckButtonClick sets it.
    ChanEdStrictCheck = false;
    if (!d.accept) {
        TvWindow::Beep(m_services);
        return false;
    }
    if (enter || backspace)
        return true;
    // The field's length limit holds for typed characters only, so that a
    // preset text is never cut.
    if (lengthAfterTyping(edit) > d.maxLength)
        return false;
    key = d.insert;
    return true;
}

bool TChanEdForm::NameEditKeyPress(QChar key, bool enter, bool backspace)
{
    if (!ChanEd::NameKeyAccepted(NameEdit->text(), key, enter, backspace)) {
        TvWindow::Beep(m_services);
        return false;
    }
    if (enter || backspace)
        return true;
    // A name that is too long is refused without the beep that a forbidden character gets.
    return lengthAfterTyping(NameEdit) <= ChanEd::kNameMaxTyped;
}

void TChanEdForm::focusField(QLineEdit* edit)
{
    m_refocusing = true;
    edit->setFocus(Qt::OtherFocusReason);
    // With everything selected, the next typed character replaces the rejected value.
    edit->selectAll();
    m_refocusing = false;
}

namespace {

// Puts a check's result into its field; true when it passed.
bool apply(const ChanEd::FieldCheck& c, QLineEdit* edit, bool showMessage, const std::function<void()>& message)
{
    // An empty before or after means that the field keeps its text. The first is written even when
    // the check passed, the second only after a failure and after the message call has returned.
    if (!c.before.isEmpty())
        edit->setText(c.before);
    if (c.passed())
        return true;
    if (showMessage)
        message();
    if (!c.after.isEmpty())
        edit->setText(c.after);
    return false;
}

} // namespace

bool TChanEdForm::FreqEditExit()
{
    const QChar sep = TextFormat::SystemDecimalSeparator();
    const ChanEd::FieldCheck c = ChanEd::CheckFrequency(FreqEdit->text(), BandwEdit->text(), sep);
    if (apply(c, FreqEdit, true, [&] { TvWindow::ShowError(m_services, this, c.message); }))
        return true;
    // Text that is not a number gets the message, but the focus stays where it went; the other
    // failures bring it back.
    if (c.outcome != ChanEd::FieldCheck::Outcome::NotANumber)
        focusField(FreqEdit);
    return false;
}

bool TChanEdForm::BandwEditExit()
{
    const QChar sep = TextFormat::SystemDecimalSeparator();
    const ChanEd::FieldCheck c = ChanEd::CheckWidth(BandwEdit->text(), sep);
    if (apply(c, BandwEdit, true, [&] { TvWindow::ShowError(m_services, this, c.message); }))
        return true;
    if (c.outcome != ChanEd::FieldCheck::Outcome::NotANumber)
        focusField(BandwEdit);
    return false;
}

void TChanEdForm::CheckButtonClick()
{
    ChanEdStrictCheck = true;
    const QChar sep = TextFormat::SystemDecimalSeparator();
    // The width first: the frequency's upper limit depends on it.
    const ChanEd::FieldCheck width = ChanEd::CheckWidth(BandwEdit->text(), sep);
    // The empty callback is never called, because showMessage is false; calling an empty
    // std::function would throw.
    if (!apply(width, BandwEdit, false, {})) {
        focusField(BandwEdit);
        return;
    }
    // The width is read from its field again, since apply() may just have corrected it and the
    // frequency limit must follow the corrected value.
    const ChanEd::FieldCheck freq = ChanEd::CheckFrequency(FreqEdit->text(), BandwEdit->text(), sep);
    if (!apply(freq, FreqEdit, false, {})) {
        focusField(FreqEdit);
        return;
    }
    accept();
}
