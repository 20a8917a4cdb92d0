/*
 * Runs the search dialog: it copies the chosen column of the bound list into strings, lets one
 * search step run over them, and selects the row found in the list. Bind must come before a
 * search, since it supplies the list, the columns on offer and the starting position. That
 * position is shared by the clicks, which is how each one goes on where the last ended. A timer
 * blinks the result label, and closing merely hides the dialog, so it can be bound and shown
 * again.
 */
#include "datalogger/FindEng.h"

#include "datalogger/FindSearch.h"
#include "platform/Language.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

TFindForm* FindForm = nullptr;

namespace {

// The blinks of one result: the label shows and hides nine times in all.
constexpr int kBlinks = 9;
// Half a second per change makes nine changes last 4.5 seconds.
constexpr int kBlinkMs = 500;

} // namespace

TFindForm::TFindForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FindForm"));
    setModal(false);
    // The controls are created with the English texts that translate() then uses as look-up keys,
    // so this order must stay.
    buildControls();
    translate();
}

TFindForm::~TFindForm()
{
    // The global is cleared only by the instance it points to; destroying another one leaves it
    // valid.
    if (FindForm == this)
        FindForm = nullptr;
}

void TFindForm::buildControls()
{
    setWindowTitle(QStringLiteral("Find"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    auto* sampleLabel = new QLabel(QStringLiteral("Sample"), this);
    sampleLabel->setObjectName(QStringLiteral("Label1"));
    SampleEdit = new QLineEdit(this);
    SampleEdit->setObjectName(QStringLiteral("SampleEdit"));
    sampleLabel->setBuddy(SampleEdit);
    auto* columnLabel = new QLabel(QStringLiteral("Find in:"), this);
    columnLabel->setObjectName(QStringLiteral("Label2"));
    SelectColumnCombo = new QComboBox(this);
    SelectColumnCombo->setObjectName(QStringLiteral("SelectColumnCombo"));
    columnLabel->setBuddy(SelectColumnCombo);
    FindButton = new QPushButton(QStringLiteral("Find"), this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setDefault(true);
    FindButton->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("Close"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    grid->addWidget(sampleLabel, 0, 0);
    grid->addWidget(SampleEdit, 0, 1);
    grid->addWidget(FindButton, 0, 2);
    grid->addWidget(columnLabel, 1, 0);
    grid->addWidget(SelectColumnCombo, 1, 1);
    grid->addWidget(Button2, 1, 2);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);

    auto* checks = new QHBoxLayout;
    WholeWord = new QCheckBox(QStringLiteral("String entirely"), this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    UseCapt = new QCheckBox(QStringLiteral("Match case"), this);
    UseCapt->setObjectName(QStringLiteral("UseCapt"));
    checks->addWidget(WholeWord);
    checks->addWidget(UseCapt);
    checks->addStretch(1);
    v->addLayout(checks);

    FindLabel = new QLabel(QStringLiteral("The string is retrieved "), this);
    FindLabel->setObjectName(QStringLiteral("FindLabel"));
    QFont f = FindLabel->font();
    // Without Courier New the whole font is replaced, size included, by the system's fixed-width
    // one; bold is set afterwards so that it applies to both.
    const QString courier = QStringLiteral("Courier New");
    if (QFontDatabase::families().contains(courier))
        f.setFamily(courier);
    else
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setBold(true);
    FindLabel->setFont(f);
    // The label keeps its room while it blinks.
    QSizePolicy keep = FindLabel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    FindLabel->setSizePolicy(keep);
    FindLabel->setVisible(false);
    v->addWidget(FindLabel);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(12);
    ProgressBar1->setRange(0, 0);
    v->addWidget(ProgressBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kBlinkMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    connect(SampleEdit, &QLineEdit::textChanged, this, [this] { SampleEditChange(); });
    connect(SelectColumnCombo, &QComboBox::currentIndexChanged, this, [this] { UpdateFindButton(); });
    connect(FindButton, &QPushButton::clicked, this, [this] { FindButtonClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // 310 x 152 client pixels, or what the texts of the language need.
    resize(std::max(310, sizeHint().width()), std::max(152, sizeHint().height()));
    SampleEdit->setFocus();
}

// Each control's present text is the key, so this is meant for the untranslated texts; a second
// call would look up translations. The window can grow here for longer texts but does not shrink.
void TFindForm::translate()
{
    setWindowTitle(TranslateText(QStringLiteral("Find")));
    for (QLabel* l : findChildren<QLabel*>())
        l->setText(TranslateText(l->text()));
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setText(TranslateText(b->text()));
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setText(TranslateText(c->text()));
    resize(std::max(width(), sizeHint().width()), std::max(height(), sizeHint().height()));
}

void TFindForm::Bind(QTreeWidget* list)
{
    m_list = list;
    // A window shown modally blocks every other window but its own: the
    // dialog goes with the window whose list it searches.
    if (list && list->window() != parentWidget()) {
        // setParent() hides a window, and without the flags it would turn the dialog into a plain
        // child widget. Hence the flags are passed on and a dialog that was visible is shown
        // again.
        const Qt::WindowFlags flags = windowFlags();
        const bool shown = isVisible();
        setParent(list->window(), flags);
        if (shown)
            show();
    }
    {
        // Clearing and filling would emit index changes and run UpdateFindButton on a half-filled
        // box; it is called once at the end instead.
        const QSignalBlocker block(SelectColumnCombo);
        SelectColumnCombo->clear();
        if (list) {
            const QTreeWidgetItem* header = list->headerItem();
            for (int c = 0; c < list->columnCount(); ++c) {
                // The column index travels as item data because the box skips columns: with
                // columns 1 and 3 on offer, the second entry has index 1 but data 3.
                if (header && header->data(c, FindColumnTagRole).toInt() != 0 && !list->isColumnHidden(c))
                    SelectColumnCombo->addItem(header->text(c), c);
            }
        }
        SelectColumnCombo->setCurrentIndex(SelectColumnCombo->count() > 0 ? 0 : -1);
    }
    m_position = 0;
    setProgress();
    UpdateFindButton();
}

// Does nothing unless the dialog belongs to this window. Giving up the parent matters, because Qt
// deletes child widgets together with their parent.
void TFindForm::Release(QWidget* window)
{
    if (!window || parentWidget() != window)
        return;
    Timer1->stop();
    hide();
    const Qt::WindowFlags flags = windowFlags();
    setParent(nullptr, flags);
    m_list = nullptr;
}

void TFindForm::setProgress()
{
    const int rows = m_list ? m_list->topLevelItemCount() : 0;
    // The maximum is at least 1, since a range of 0 to 0 makes Qt show a busy indicator. An empty
    // list thus gives 0 of 1, and position 5 in 20 rows gives 5 of 20.
    ProgressBar1->setRange(0, std::max(rows, 1));
    ProgressBar1->setValue(std::clamp(m_position, 0, std::max(rows, 1)));
}

void TFindForm::UpdateFindButton()
{
    FindButton->setEnabled(!SampleEdit->text().isEmpty() && SelectColumnCombo->currentIndex() >= 0 && m_list);
}

void TFindForm::setResult(const QString& text, const QColor& colour)
{
    FindLabel->setText(text);
    QPalette pal = FindLabel->palette();
    pal.setColor(QPalette::WindowText, colour);
    FindLabel->setPalette(pal);
}

void TFindForm::FindButtonClick()
{
    // The pointer turns null by itself when the list is deleted, with no signal that would disable
    // the button, so the conditions are tested again here.
    QTreeWidget* list = m_list;
    if (!list || SelectColumnCombo->currentIndex() < 0 || SampleEdit->text().isEmpty())
        return;
    const int column = SelectColumnCombo->currentData().toInt();
    // The cells are read anew at each click, so rows added, removed or changed in between are
    // taken into account.
    QStringList cells;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        cells << list->topLevelItem(i)->text(column);
    // Failure is set beforehand and overwritten when a row is found.
    setResult(TranslateText("Line is not found!"), Qt::red);
    const FindSearch::TStep step =
        FindSearch::Step(cells, m_position, SampleEdit->text(), WholeWord->isChecked(), UseCapt->isChecked());
    m_position = step.Position;
    if (step.Found >= 0) {
        QTreeWidgetItem* item = list->topLevelItem(step.Found);
        // As a click on the row: the list's selection handler shows its page.
        list->clearSelection();
        // The selection was cleared first so that choosing a row already selected still counts as
        // a change for the list's handlers.
        list->setCurrentItem(item);
        list->scrollToItem(item);
        list->setFocus();
        setResult(TranslateText("Line is found!"), palette().color(QPalette::Highlight));
    }
    setProgress();
    // The result blinks.
    BlinkCount = 0;
    FindLabel->setVisible(true);
    // Starting a running timer restarts its interval, so a new result is visible for a full one
    // before it first hides.
    Timer1->start();
}

void TFindForm::Timer1Timer()
{
    ++BlinkCount;
    // The label starts visible, so odd ticks hide it and even ones show it; the ninth would leave
    // it hidden, hence the final setVisible(true). isHidden() gives the label's own state,
    // whatever that of the dialog.
    FindLabel->setVisible(FindLabel->isHidden());
    FindLabel->repaint();
    if (BlinkCount >= kBlinks) {
        Timer1->stop();
        BlinkCount = 0;
        FindLabel->setVisible(true);
    }
}

void TFindForm::SampleEditChange()
{
    // The old result no longer fits the new sample and goes away. The position stays, so the next
    // search continues from there rather than from the first row.
    UpdateFindButton();
    FindLabel->setVisible(false);
    Timer1->stop();
    BlinkCount = 0;
}

void TFindForm::Button2Click()
{
    close();
}

void TFindForm::FormDeactivate()
{
    if (isVisible())
        close();
}

void TFindForm::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // This event comes both on gaining and on losing activation, and isActiveWindow() tells them
    // apart. The visibility test ends the chain when hiding the dialog itself causes another such
    // event.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        FormDeactivate();
}

void TFindForm::closeEvent(QCloseEvent* e)
{
    // Hidden, never destroyed.
    Timer1->stop();
    BlinkCount = 0;
    hide();
    e->ignore();
}

void TFindForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centred on the window it searches for.
    const QWidget* over = parentWidget();
    if (over && over != this)
        move(over->frameGeometry().center() - rect().center());
    else if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    SampleEdit->setFocus();
    SampleEdit->selectAll();
}
