/*
 * Asks for a plan's name and number in a modal form and leaves both in its public widgets. The
 * constructor creates the widgets with English captions, fills them for a new or an existing plan,
 * and ends with FormCreate, which translates the captions and sets the font. While the form is
 * open, typed keys pass through eventFilter to Edit1KeyPress, and OK goes to Button1Click, which
 * accepts or reports a refusal. The callbacks are looked up at each use, so an owner can set them
 * after construction.
 */
#include "plans/InBoxQ.h"

#include "plans/PlanQuery.h"
#include "platform/DialogButtons.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TInQueryFrm::TInQueryFrm(QWidget* owner, int number, const QStringList& planCaptions, int limit) : QDialog(owner)
{
    setObjectName(QStringLiteral("InQueryFrm"));
    setWindowTitle(QStringLiteral("Addition of the channel plan"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(PlanQuery::kNameMaxChars);
    // What a paste brings in passes the same filter as a typed key.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"*/:<>?\\\\|]*")), Edit1));
    // The filter sees a key before the line edit does, so a refused character can be dropped with
    // a beep; the validator alone would drop it silently.
    Edit1->installEventFilter(this);
    Label2 = new QLabel(QStringLiteral("Number of the plan"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    // Numbers: nothing to translate.
    ComboBox1->setProperty("tarvelNoTranslate", true);
    Label1->setBuddy(Edit1);
    Label2->setBuddy(ComboBox1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::VLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    const OkCancelButtons buttons = MakeOkCancelButtons(Panel1, QStringLiteral("Button1"), QStringLiteral("Button2"),
                                                        EnterOnCancel::PressesCancel, Qt::Vertical);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Edit1, 1, 0);
    fields->addWidget(Label2, 2, 0);
    fields->addWidget(ComboBox1, 3, 0);
    fields->setRowStretch(4, 1);
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Bevel1);
    panel->addLayout(buttons.layout);
    auto* top = new QHBoxLayout(this);
    top->addLayout(fields, 1);
    top->addWidget(Panel1);
    // Room for the longest allowed name even if it is made of wide letters.
    Edit1->setMinimumWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("W")) * PlanQuery::kNameMaxChars);

    // OK runs the check first instead of being tied to accept(), so a refusal can keep the form
    // open.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // With captions 1, 2 and 4 and a limit of 5, the box offers 3 and 5, and the proposed name
    // uses 3.
    if (number < 0) {
        ComboBox1->addItems(PlanQuery::FreeNumbers(planCaptions, limit));
        if (ComboBox1->count() > 0) {
            ComboBox1->setCurrentIndex(0);
            Edit1->setText(PlanQuery::ProposedName(ComboBox1->itemText(0)));
        } else {
            // With no free number the index stays -1, which Button1Click passes on as "no number
            // chosen".
            ComboBox1->setCurrentIndex(-1);
        }
    } else {
        // Edit1 is left empty here; the present name of the plan has to be set from outside.
        ComboBox1->addItem(QString::number(number));
        ComboBox1->setCurrentIndex(0);
        setWindowTitle(QStringLiteral("Properties of the channel plan ") + QString::number(number));
    }
    // Comes last because it reads the captions back from the widgets; the window title must have
    // its final wording by then.
    FormCreate();
}

void TInQueryFrm::FormCreate()
{
    // Each caption is its own key; one the language files do not hold stays.
    setWindowTitle(TranslateText(windowTitle()));
    for (QLabel* l : {Label1, Label2})
        l->setText(TranslateText(l->text()));
    for (QPushButton* b : {Button1, Button2})
        b->setText(TranslateText(b->text()));
    QFont f = font();
    if (!UIFontName.isEmpty())
        f.setFamily(UIFontName);
    setFont(f);
}

bool TInQueryFrm::Edit1KeyPress(QChar key)
{
    if (!PlanQuery::RefusedNameChar(key))
        return true;
    if (Beep)
        Beep();
    else
        QApplication::beep();
    return false;
}

// An empty text from CheckOk means consent. Otherwise the message comes first and the beep after
// it, and the form stays open with its input kept.
void TInQueryFrm::Button1Click()
{
    const QString refusal = PlanQuery::CheckOk(Edit1->text(), ComboBox1->currentIndex() >= 0);
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    if (Notify)
        Notify(this, refusal);
    else
        QMessageBox::information(this, ApplicationTitle, refusal);
    if (Beep)
        Beep();
    else
        QApplication::beep();
}

bool TInQueryFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // A key press may carry several characters, and the first refused one drops the whole
        // press. Keys without text, such as the arrows, skip the loop and go on to the base class.
        for (QChar c : k->text())
            if (!Edit1KeyPress(c))
                return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TInQueryFrm::paintEvent(QPaintEvent* event)
{
    if (PaintBackground) {
        QPainter p(this);
        PaintBackground(this, p);
        return;
    }
    QDialog::paintEvent(event);
}
