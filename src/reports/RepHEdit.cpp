/*
 * A small dialog for editing a few lines of text, closed with OK or Cancel. The limits are kept in
 * two steps: the event filter asks Memo1KeyPress about a key before the memo sees it, and
 * Memo1Change trims whatever still gets in, such as a paste or a text that was set. Text and
 * SetText translate between the memo's LF line ends and the CR LF of the stored text, and the
 * length limit is measured on the stored form.
 */
#include "reports/RepHEdit.h"

#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "reports/ReportTexts.h"
#include "reports/Reports.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

TRepHeaderEdit::TRepHeaderEdit(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RepHeaderEdit"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    Memo1->installEventFilter(this);
    root->addWidget(Memo1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QVBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    Button1 = new QPushButton(QStringLiteral("OK"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Cancel"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter is the memo's, not a button's.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    root->addWidget(Panel1);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });

    setWindowTitle(QStringLiteral("Type the text of a subheading of the report"));
    // Must follow the creation of the buttons and the setting of the title, because it translates
    // the texts they already hold.
    FormCreate();
    setFixedSize(477, 68);
}

void TRepHeaderEdit::FormCreate()
{
    QFont f = font();
    f.setFamily(ReportFontFamily());
    setFont(f);
    // When the hook is set it replaces the translation below, so the texts are not translated
    // twice.
    if (TRepForm::TranslateWindow) {
        TRepForm::TranslateWindow(this);
        return;
    }
    setWindowTitle(TranslateText(windowTitle()));
    Button1->setText(TranslateText(Button1->text()));
    Button2->setText(TranslateText(Button2->text()));
}

QString TRepHeaderEdit::Text() const
{
    QString text = Memo1->toPlainText();
    // Each line break counts as two characters towards kMaxLength: "ab" and "cd" on two lines have
    // a length of 6.
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void TRepHeaderEdit::SetText(const QString& text)
{
    QString plain = text;
    // CR LF has to go first; replacing lone CRs before it would turn each pair into two line
    // breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    Memo1->setPlainText(plain);
    QTextCursor c = Memo1->textCursor();
    c.movePosition(QTextCursor::End);
    Memo1->setTextCursor(c);
}

int TRepHeaderEdit::LineCount() const
{
    // Counts paragraphs, not wrapped rows; an empty memo has one.
    return Memo1->document()->blockCount();
}

bool TRepHeaderEdit::Memo1KeyPress(int key, const QString& text)
{
    const int n = LineCount();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (n >= kMaxLines && enter)
        return false;
    // Keys without text, such as the arrows, still pass.
    if (n > kMaxLines && !text.isEmpty())
        return false;
    return true;
}

void TRepHeaderEdit::Memo1Change()
{
    if (m_changing)
        return;
    if (LineCount() > kMaxLines) {
        // One line a change; the change this makes comes back here for the
        // next one.
        QTextCursor c(Memo1->document());
        c.movePosition(QTextCursor::End);
        // The selection also takes the break before the last line, so the count drops by one.
        // m_changing stays false here because the nested call must handle a fifth line or an
        // excess length.
        c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        return;
    }
    // The limit of the settings value: what was typed or pasted last is cut
    // back, as a memo's maximum length refuses it.
    if (Text().size() <= kMaxLength)
        return;
    // Keeps the deletions below from re-entering this method through textChanged.
    m_changing = true;
    QTextCursor c = Memo1->textCursor();
    while (Text().size() > kMaxLength) {
        // At the start there is nothing to delete backwards, so without this jump the loop would
        // not end. Removing a line break shortens the stored text by two, for example from 301 to
        // 299.
        if (c.position() == 0)
            c.movePosition(QTextCursor::End);
        c.deletePreviousChar();
    }
    Memo1->setTextCursor(c);
    m_changing = false;
}

bool TRepHeaderEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!Memo1KeyPress(key->key(), key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TRepHeaderEdit::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (TRepForm::PaintBackground)
        TRepForm::PaintBackground(this, p);
    else
        p.fillRect(rect(), palette().window());
    QDialog::paintEvent(event);
}
