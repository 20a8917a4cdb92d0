/*
 * Lets the user pick a channel template, either a listed table or a file, and reports the choice
 * through the dialog's result code. ChooseChannelTemplate builds the dialog, fills the list with
 * SetTables, runs it and translates the code for its caller. The two paths differ in effect: a
 * file is loaded into the device before the dialog closes, while a listed table is merely returned
 * by number and left to the caller. The radio buttons decide which path OK takes.
 */
#include "plans/SelectTV.h"

#include "device/RQDeviceInterface.h"
#include "platform/DialogButtons.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "plans/TvsTemplate.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

TSelectTVsys::TSelectTVsys(QWidget* owner, TRQDeviceInterface* device, TTvWindowServices services)
    : QDialog(owner)
    , FDevice(device)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("SelectTVsys"));
    setWindowTitle(QStringLiteral("Tarvel"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The controls must exist before FormCreate, which translates them and sets the state of the
    // OK button.
    buildControls();
    FormCreate();
}

void TSelectTVsys::buildControls()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    Label1 = new QLabel(QStringLiteral("Select channel template for working with channel plans manager."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    v->addWidget(Label1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    RadioButton1 = new QRadioButton(this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // This start state matches what RadioButton1Click sets: the list enabled, the file box and its
    // button disabled.
    RadioButton1->setChecked(true);
    Label2 = new QLabel(QStringLiteral("Standart:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(RadioButton1);
    ComboTVsystem = new QComboBox(this);
    ComboTVsystem->setObjectName(QStringLiteral("ComboTVsystem"));
    ComboTVsystem->setEditable(false);
    // Table names come from their files: no texts to translate.
    ComboTVsystem->setProperty("tarvelNoTranslate", true);
    RadioButton2 = new QRadioButton(this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Label3 = new QLabel(QStringLiteral("From file:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setBuddy(RadioButton2);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setEnabled(false);
    Edit1->setProperty("tarvelNoTranslate", true);
    Button3 = new QPushButton(QStringLiteral("..."), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setToolTip(QStringLiteral("Load TV system from file"));
    Button3->setEnabled(false);
    // Push buttons in a dialog are auto-default otherwise, and Enter could then open the file
    // choice.
    Button3->setAutoDefault(false);
    Button3->setFixedWidth(Button3->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 20);
    grid->addWidget(RadioButton1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(ComboTVsystem, 0, 2, 1, 2);
    grid->addWidget(RadioButton2, 1, 0);
    grid->addWidget(Label3, 1, 1);
    grid->addWidget(Edit1, 1, 2);
    grid->addWidget(Button3, 1, 3);
    grid->setColumnStretch(2, 1);
    v->addLayout(grid);

    const OkCancelButtons buttons =
        MakeOkCancelButtons(this, QStringLiteral("Button1"), QStringLiteral("Button2"), EnterOnCancel::PressesOk);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;
    v->addLayout(buttons.layout);

    // The clicked signal comes from the user or click(), not from setChecked, so code that
    // switches a radio button must also call the matching handler to update the enabled controls.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(ResultCancel); });
}

void TSelectTVsys::FormCreate()
{
    TvWindow::Translate(m_services, this);
    setMinimumWidth(420);
    updateOk();
}

void TSelectTVsys::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TSelectTVsys::FormShow()
{
    // SetTables already selects the first entry; this covers a filled list that has no selection
    // when the dialog appears.
    if (ComboTVsystem->count() > 0 && ComboTVsystem->currentIndex() < 0)
        ComboTVsystem->setCurrentIndex(0);
    updateOk();
}

void TSelectTVsys::paintEvent(QPaintEvent*)
{
    TvWindow::PaintBackground(m_services, this);
}

// Escape and the window's close button arrive here, so they end with the same code as the Cancel
// button.
void TSelectTVsys::reject()
{
    done(ResultCancel);
}

// Pairs names with numbers up to the shorter list: three names and two numbers give two entries.
// The number travels as item data, so it need not match the entry's position.
void TSelectTVsys::SetTables(const QStringList& names, const QList<int>& numbers)
{
    ComboTVsystem->clear();
    for (qsizetype i = 0; i < names.size() && i < numbers.size(); ++i)
        ComboTVsystem->addItem(names[i], numbers[i]);
    if (ComboTVsystem->count() > 0)
        ComboTVsystem->setCurrentIndex(0);
    updateOk();
}

// Gives the table number stored with the entry, or nothing when no entry is selected.
std::optional<int> TSelectTVsys::SelectedTable() const
{
    const int i = ComboTVsystem->currentIndex();
    if (i < 0)
        return std::nullopt;
    return ComboTVsystem->itemData(i).toInt();
}

void TSelectTVsys::updateOk()
{
    // "Standart:" from an empty list has nothing to give.
    Button1->setEnabled(RadioButton2->isChecked() || ComboTVsystem->count() > 0);
}

void TSelectTVsys::RadioButton1Click()
{
    ComboTVsystem->setEnabled(true);
    Edit1->setEnabled(false);
    Button3->setEnabled(false);
    updateOk();
}

void TSelectTVsys::RadioButton2Click()
{
    ComboTVsystem->setEnabled(false);
    Edit1->setEnabled(true);
    Button3->setEnabled(true);
    updateOk();
}

// Only records the path; the file is read when OK is pressed. A cancelled choice keeps the path
// chosen before.
void TSelectTVsys::Button3Click()
{
    if (!m_services.ChooseFile)
        return;
    TTvFileRequest r;
    r.title = TranslateText("Open");
    r.filter = TranslateText("TV systems files (*.tvs)|*.tvs");
    r.save = false;
    const std::optional<QString> file = m_services.ChooseFile(this, r);
    if (!file || file->isEmpty())
        return;
    Edit1->setText(*file);
}

// A file that fails to load leaves the dialog open, so the user can pick another one or switch to
// the list.
void TSelectTVsys::Button1Click()
{
    if (RadioButton2->isChecked()) {
        if (LoadTvsTemplate(Edit1->text()))
            done(ResultFile);
        return;
    }
    if (!SelectedTable())
        return;
    done(ResultStandard);
}

bool TSelectTVsys::LoadTvsTemplate(const QString& fileName)
{
    // Loading works on a copy that reaches the device only after success, so a bad file cannot
    // leave the device with a partly read system. Without a device it starts from an empty one.
    TTvSysInfo system = FDevice ? FDevice->TvSystemCopy() : TTvSysInfo{};
    // The leading :: selects the free function; without it the name would find this member.
    const TvsTemplateResult r = ::LoadTvsTemplate(fileName, system);
    if (!r.ok()) {
        TvWindow::ShowError(m_services, this, r.message);
        return false;
    }
    if (FDevice)
        FDevice->SetTvSystem(system);
    return true;
}

// Returns the chosen table's number, -1 when a file has already been loaded into the device, or
// nothing on cancel. With numbers 4 and 7, picking the second entry gives 7.
std::optional<int> ChooseChannelTemplate(QWidget* owner, TRQDeviceInterface* device, const TTvWindowServices& services,
                                         const QString& prompt, const QStringList& names, const QList<int>& numbers,
                                         const std::function<void(TSelectTVsys&)>& onShown)
{
    TSelectTVsys dialog(owner, device, services);
    // Set after the constructor has run its translation, so the caller's text is shown as passed.
    if (!prompt.isEmpty())
        dialog.Label1->setText(prompt);
    dialog.SetTables(names, numbers);
    // Queued now but run by the event loop inside exec, when the dialog is already shown.
    // Capturing by reference works because exec does not return before the dialog ends, and the
    // dialog as context drops the call if it is destroyed first.
    if (onShown)
        QTimer::singleShot(0, &dialog, [&dialog, &onShown] { onShown(dialog); });
    switch (dialog.exec()) {
    case TSelectTVsys::ResultStandard:
        return dialog.SelectedTable().value_or(-1);
    case TSelectTVsys::ResultFile:
        return -1;
    default:
        return std::nullopt;
    }
}
