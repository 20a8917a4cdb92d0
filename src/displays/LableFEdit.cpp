/*
 * Builds a small dialog around one edit box and judges each key press before the box gets it. The
 * constructor puts the dialog in front of Freq as its event filter; eventFilter turns a key into
 * one character, asks MarkerFreqEdit::FilterKey about it, then lets it through, swaps it or
 * refuses it with a beep. The text is not parsed here: the dialog only closes with 1 or 2 and
 * leaves the text in Freq.
 */
#include "displays/LableFEdit.h"
#include "platform/TextFormat.h"

#include "displays/MarkerModel.h"
#include "platform/DialogButtons.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TEditF::TEditF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("EditF"));
    setWindowTitle(TranslateText(ApplicationTitleSource));
    if (!UIFontName.isEmpty())
        setFont(QFont(UIFontName, font().pointSize()));

    Panel6 = new QWidget(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel6);

    Label1 = new QLabel(TranslateText("Enter new value of frequency, MHz"), Panel6);
    Label1->setObjectName(QStringLiteral("Label1"));
    Freq = new QLineEdit(Panel6);
    Freq->setObjectName(QStringLiteral("Freq"));
    // Room for the longest value of the band with three decimals, "900.000".
    Freq->setMaxLength(7);
    Freq->setContextMenuPolicy(Qt::NoContextMenu);
    Freq->installEventFilter(this);
    const OkCancelButtons buttons =
        MakeOkCancelButtons(Panel6, QStringLiteral("Button3"), QStringLiteral("Button4"), EnterOnCancel::PressesCancel);
    Button3 = buttons.ok;
    Button4 = buttons.cancel;
    connect(Button3, &QPushButton::clicked, this, [this] { done(1); });
    // 2 differs from the 0 that QDialog gives on Escape, so a caller has to test for 1 to know
    // that the value was confirmed.
    connect(Button4, &QPushButton::clicked, this, [this] { done(2); });

    auto* lay = new QVBoxLayout(Panel6);
    lay->setContentsMargins(12, 12, 12, 12);
    lay->addWidget(Label1);
    lay->addWidget(Freq);
    lay->addLayout(buttons.layout);
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

bool TEditF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Freq || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        Button3->click();
        // Consumed, so that the dialog's own Enter handling does not react to the same key again.
        return true;
    }
    QChar typed;
    if (key->key() == Qt::Key_Backspace)
        typed = u'\b';
    else if (key->text().size() == 1 && key->text().at(0).isPrint())
        typed = key->text().at(0);
    else
        return false; // cursor keys, Delete, shortcuts: the box's own handling
    const QChar sep = TextFormat::SystemDecimalSeparator();
    int maxLength = Freq->maxLength();
    const QChar result = MarkerFreqEdit::FilterKey(Freq->text(), typed, sep, maxLength);
    // The limit never cuts what the box already holds.
    Freq->setMaxLength(std::max<int>(maxLength, static_cast<int>(Freq->text().size())));
    if (result == QChar(MarkerFreqEdit::kRefused)) {
        QApplication::beep();
        return true;
    }
    if (result != typed) {
        // The limit has to be raised before this: a box holding "100" with a limit of 3 would drop
        // the separator.
        Freq->insert(QString(result));
        return true;
    }
    return false;
}

void TEditF::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (PaintBackground)
        PaintBackground(this, p);
    else
        p.fillRect(rect(), palette().window());
    QDialog::paintEvent(e);
}
