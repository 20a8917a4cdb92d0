/*
 * Implements the dialog that asks for the number, name and frequency plan of a new data logger
 * page, with a date that can be hidden. NewChanPage supplies the choices and the rules; the code
 * here applies them to the widgets. The name is guarded twice: the event filter refuses single
 * typed characters, and nameEdited cleans whatever else reaches the field. OK closes the dialog
 * only when the check passes, otherwise the user is sent to the field at fault. The caller then
 * reads the result through the getters, which give an empty optional where nothing is chosen or
 * the date is hidden.
 */
#include "datalogger/AddChNBList.h"

#include "datalogger/NewChanPage.h"
#include "platform/DialogButtons.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TAddChanPageF::TAddChanPageF(QWidget* owner, const TFreqPlanMap& plans, const QStringList& usedNumbers, int maxPages)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("AddChanPageF"));
    setWindowTitle(TranslateText("New page of a Data Logger"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1", TxtNum);
    Label2 = label("Label2", TxtName);
    Label3 = label("Label3", TxtPlan);
    Label4 = label("Label4", TxtDateTime);

    NumberCombo = new QComboBox(this);
    NumberCombo->setObjectName(QStringLiteral("NumberCombo"));
    NumberCombo->addItems(NewChanPage::FreeNumbers(maxPages, usedNumbers));
    // With no number to offer the index is -1, which makes Number() empty and lets the check in
    // Button1Click know that none is chosen.
    NumberCombo->setCurrentIndex(NumberCombo->count() > 0 ? 0 : -1);
    NumberCombo->setMaxVisibleItems(16);

    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(NewChanPage::MaxNameLength);
    // The filter sees each key press before the line edit does, so a refused character never
    // appears in the field.
    NameEdit->installEventFilter(this);
    connect(NameEdit, &QLineEdit::textChanged, this, [this](const QString& t) { nameEdited(t); });

    PlanCombo = new QComboBox(this);
    PlanCombo->setObjectName(QStringLiteral("PlanCombo"));
    PlanCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The plan's number travels as item data; PlanNumber() reads it from there, so the shown text
    // can change freely.
    for (const NewChanPage::TPlanEntry& e : NewChanPage::PlanEntries(plans))
        PlanCombo->addItem(e.Text, e.Number);
    PlanCombo->setCurrentIndex(PlanCombo->count() > 0 ? 0 : -1);

    // The time is taken when the dialog is built and the field is disabled for the user, so When()
    // gives the moment of opening, not that of pressing OK.
    DateTimePicker1 = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    DateTimePicker1->setEnabled(false);

    Label1->setBuddy(NumberCombo);
    Label2->setBuddy(NameEdit);
    Label3->setBuddy(PlanCombo);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(NumberCombo, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(NameEdit, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(PlanCombo, 2, 1);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(DateTimePicker1, 3, 1);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);

    const OkCancelButtons buttons =
        MakeOkCancelButtons(this, QStringLiteral("Button1"), QStringLiteral("Button2"), EnterOnCancel::PressesOk);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;
    v->addLayout(buttons.layout);
    // OK is not wired to accept() directly, because the input has to pass the check first.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The message goes through a replaceable callable; an empty one is allowed and leaves only the
    // beep and the change of focus.
    ShowMessage = [](QWidget* w, const QString& text) { QMessageBox::warning(w, ApplicationTitle, text); };
    setMinimumWidth(300);
    adjustSize();
}

void TAddChanPageF::SetDateShown(bool shown)
{
    // The choice is kept in a flag of its own because isVisible() is false for every child until
    // the dialog itself is shown; When() relies on the flag.
    m_dateShown = shown;
    Label4->setVisible(shown);
    DateTimePicker1->setVisible(shown);
    adjustSize();
}

std::optional<int> TAddChanPageF::Number() const
{
    if (NumberCombo->currentIndex() < 0)
        return std::nullopt;
    bool ok = false;
    const int n = NumberCombo->currentText().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QString TAddChanPageF::Name() const
{
    return NewChanPage::CleanName(NameEdit->text()).trimmed();
}

std::optional<int> TAddChanPageF::PlanNumber() const
{
    if (PlanCombo->currentIndex() < 0)
        return std::nullopt;
    return PlanCombo->currentData().toInt();
}

std::optional<QDateTime> TAddChanPageF::When() const
{
    if (!m_dateShown)
        return std::nullopt;
    return DateTimePicker1->dateTime();
}

void TAddChanPageF::Button1Click()
{
    // The check learns only whether a number and a plan are chosen, not which ones; its answer
    // names the field to focus.
    const NewChanPage::TCheck check =
        NewChanPage::CheckNewPage(NameEdit->text(), Number().has_value(), PlanNumber().has_value());
    if (check.ok()) {
        accept();
        return;
    }
    QApplication::beep();
    if (ShowMessage)
        ShowMessage(this, check.Message);
    switch (check.Field) {
    case NewChanPage::TField::Name:
        NameEdit->setFocus();
        break;
    case NewChanPage::TField::Number:
        NumberCombo->setFocus();
        break;
    case NewChanPage::TField::Plan:
        PlanCombo->setFocus();
        break;
    default:
        break;
    }
}

// Returns true if the key may go on to the line edit; a refused one is answered with a beep.
bool TAddChanPageF::NameEditKeyPress(QChar key)
{
    if (!NewChanPage::NameCharRefused(key))
        return true;
    QApplication::beep();
    return false;
}

void TAddChanPageF::nameEdited(const QString& text)
{
    // A paste or a drop brings characters the keys could not: they are
    // dropped the same way.
    if (m_cleaning)
        return;
    const QString clean = NewChanPage::CleanName(text);
    if (clean == text)
        return;
    // setText() emits textChanged and so calls this method again; the flag ends that inner call at
    // once.
    m_cleaning = true;
    const int cursor = NameEdit->cursorPosition();
    NameEdit->setText(clean);
    // setText() moves the cursor to the end, so its old place is put back, limited to the shorter
    // text: with the cursor at 8 and 5 characters left it goes to 5.
    NameEdit->setCursorPosition(std::min(cursor, int(clean.size())));
    m_cleaning = false;
    QApplication::beep();
}

bool TAddChanPageF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NameEdit && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const QString text = k->text();
        // Only a single character from 0x20 up is tested, so Backspace, Enter and the arrow keys
        // keep working. Returning true swallows the refused key; a longer text passes here and is
        // cleaned by nameEdited.
        if (text.size() == 1 && text.at(0).unicode() >= 0x20 && !NameEditKeyPress(text.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAddChanPageF::paintEvent(QPaintEvent* e)
{
    // A background painter, when set, replaces the dialog's own painting entirely; the child
    // widgets still paint themselves on top.
    if (!PaintBackground) {
        QDialog::paintEvent(e);
        return;
    }
    QPainter p(this);
    PaintBackground(this, p);
}
