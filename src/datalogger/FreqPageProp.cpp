/*
 * Shows and edits the properties of a page: number, name, attenuator, frequency limits and date.
 * The constructor fills in defaults, ShowPage replaces them with a page's values, and SetReadOnly
 * can then lock the inputs. OK closes the dialog only after the shared property check has passed;
 * otherwise the user gets its message and stays in the dialog.
 */
#include "datalogger/FreqPageProp.h"

#include "datalogger/LoggerLists.h"
#include "datalogger/NewChanPage.h"
#include "datalogger/SpecPageFile.h"
#include "platform/DialogButtons.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFreqPageForm::TFreqPageForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FreqPageForm"));
    setWindowTitle(TranslateText("Page propertys"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(TranslateText(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit1 = new QLineEdit(QStringLiteral("Page"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The limit also applies to setText(), so a longer name given to ShowPage is cut to 17
    // characters.
    Edit1->setMaxLength(17);
    AttComboBox = new QComboBox(this);
    AttComboBox->setObjectName(QStringLiteral("AttComboBox"));
    // The order matters: ShowPage takes the attenuator as an index into this list, so 1 shows as
    // 20.
    AttComboBox->addItems({QStringLiteral("0"), QStringLiteral("20"), QStringLiteral("40")});
    const auto mhz = [this](const char* name) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        // A spin box clamps what it is given, so ShowPage cannot display a frequency outside these
        // limits; a value beyond them appears as the nearest one.
        s->setRange(SpecPageFMin, SpecPageFMax);
        s->setAlignment(Qt::AlignRight);
        return s;
    };
    StartComboBox = mhz("StartComboBox");
    EndComboBox = mhz("EndComboBox");
    EndComboBox->setValue(SpecPageFMax);
    DateTimePicker1 = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));

    grid->addWidget(label("Label1", QStringLiteral("Num.")), 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(label("Label2", QStringLiteral("Name")), 1, 0);
    grid->addWidget(Edit1, 1, 1, 1, 3);
    grid->addWidget(label("Label3", QStringLiteral("Attenuator, dB")), 0, 2);
    grid->addWidget(AttComboBox, 0, 3);
    grid->addWidget(label("Label4", QStringLiteral("Fmin, MHz")), 2, 0);
    grid->addWidget(StartComboBox, 2, 1);
    grid->addWidget(label("Label5", QStringLiteral("Fmax, MHz")), 2, 2);
    grid->addWidget(EndComboBox, 2, 3);
    grid->addWidget(label("Label6", QStringLiteral("Date/Time")), 3, 0);
    grid->addWidget(DateTimePicker1, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    v->addLayout(grid);

    const OkCancelButtons buttons =
        MakeOkCancelButtons(this, QStringLiteral("Button1"), QStringLiteral("Button2"), EnterOnCancel::PressesOk);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;
    v->addLayout(buttons.layout);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The default message handler; Button1Click calls whatever is set here, and with an empty
    // handler it refuses without a message.
    ShowMessage = [](QWidget* w, const QString& caption, const QString& text) {
        QMessageBox::warning(w, caption, text, QMessageBox::Ok);
    };
    setMinimumWidth(340);
    adjustSize();
}

void TFreqPageForm::ShowPage(int number, const QString& name, int fminMHz, int fmaxMHz, int atten,
                             const std::optional<QDateTime>& when)
{
    // The box is emptied first so that it offers this page's number alone, however often a page is
    // shown.
    ComboBox1->clear();
    ComboBox1->addItem(QString::number(number));
    ComboBox1->setCurrentIndex(0);
    Edit1->setText(name);
    StartComboBox->setValue(fminMHz);
    EndComboBox->setValue(fmaxMHz);
    // An index outside 0 to 2 leaves nothing selected, which Button1Click reports to the check as
    // a missing attenuator.
    AttComboBox->setCurrentIndex(atten >= 0 && atten <= 2 ? atten : -1);
    if (when) {
        // Qt shows the special text in place of the minimum date. It is removed for a real date,
        // and in the other branch the minimum is set on purpose so that the text appears.
        DateTimePicker1->setSpecialValueText(QString());
        DateTimePicker1->setDateTime(*when);
    } else {
        // A date the page's bytes do not form.
        DateTimePicker1->setSpecialValueText(LoggerLists::BadDateText);
        DateTimePicker1->setDateTime(DateTimePicker1->minimumDateTime());
    }
}

void TFreqPageForm::SetReadOnly()
{
    // Disabled inputs keep their values and can still be read by the code. The two buttons are
    // left out, so OK still runs the check and the dialog can be closed.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, Edit1, AttComboBox, StartComboBox, EndComboBox,
                                                      DateTimePicker1})
        w->setEnabled(false);
}

void TFreqPageForm::Button1Click()
{
    // For the number and the attenuator only the presence of a choice is passed on; the name and
    // both frequencies go in as values.
    const NewChanPage::TCheck check =
        NewChanPage::CheckSpecPageProps(ComboBox1->currentIndex() >= 0, Edit1->text(), AttComboBox->currentIndex() >= 0,
                                        StartComboBox->value(), EndComboBox->value());
    if (check.ok()) {
        accept();
        return;
    }
    if (ShowMessage)
        ShowMessage(this, TranslateText("Error!"), check.Message);
}

void TFreqPageForm::paintEvent(QPaintEvent* e)
{
    // A background painter, when set, takes the place of the base class painting. The child
    // controls are drawn afterwards, on top of it.
    if (!PaintBackground) {
        QDialog::paintEvent(e);
        return;
    }
    QPainter p(this);
    PaintBackground(this, p);
}
