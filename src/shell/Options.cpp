/*
 * Shows the program's settings on three pages and turns clicks into calls on TOptionsData, which
 * holds the values and the settings file. Control events change the pending fields of that base
 * (selected port, style, scan mode, colours); the base answers most changes with StateChanged,
 * which redraws the controls from the fields while m_syncing keeps the handlers quiet. OK writes
 * the pending values into the settings before the dialog closes. Each way of closing ends in
 * done(), which loads the settings again, so whatever was not written by then is dropped.
 */
#include "shell/Options.h"

#include "platform/DialogButtons.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The constructor leaves this pointer alone; whoever creates the form sets it, and the destructor
// clears it.
TOptionsForm* OptionsForm = nullptr;

namespace {

// The colour keeps red in the low byte and blue in the high one: Maroon, 0x000080, is red 128,
// while Navy, 0x800000, is blue 128. showColorInBox compares these values exactly.
struct StandardColor {
    const char* name;
    TColor color;
};
// The sixteen standard colours of the colour box, in their usual order.
constexpr StandardColor StandardColors[] = {
    {"Black", 0x000000}, {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},  {"Purple", 0x800080}, {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},   {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},  {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
};

// The black frame keeps a white or very light swatch visible on a light list. A one pixel pen
// draws a rectangle one pixel wider and higher than its size, hence the minus one: 15 by 11 covers
// the whole 16 by 12 picture.
QIcon swatch(TColor c)
{
    QPixmap pm(16, 12);
    pm.fill(ColorText::toQColor(c));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

// Marks a control whose items the dialog fills itself (already translated).
void noTranslate(QObject* o)
{
    o->setProperty("tarvelNoTranslate", true);
}

} // namespace

// The base constructor has already loaded the settings, but its StateChanged calls could not reach
// this class, since a virtual call in a base constructor stays in the base. The controls are
// therefore built here first and filled by the explicit StateChanged at the end.
TOptionsForm::TOptionsForm(QWidget* owner, const QString& iniFileName,
                           std::function<QStringList()> portLister)
    : QDialog(owner), TOptionsData(iniFileName, std::move(portLister))
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    // A cancelled Qt colour dialog returns an invalid colour; it becomes an empty optional here,
    // so that callers can tell a cancel from a choice of black.
    ColorChooser = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this, QString());
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    buildControls();
    // Setting the index from code does not emit activated, so LangChange does not run and the
    // language is not switched again. With another language the box stays on its first entry,
    // English.
    const QString lang = LanguageName();
    if (lang == QLatin1String("ru_RU") || lang == QLatin1String("ru"))
        Lang->setCurrentIndex(1);
    else if (lang == QLatin1String("en_US") || lang == QLatin1String("en"))
        Lang->setCurrentIndex(0);
    TranslateForm(this);
    // Comes after TranslateForm because it puts its own translated texts into the port and colour
    // lists.
    StateChanged();
}

TOptionsForm::~TOptionsForm()
{
    // Whatever the other windows put into the settings before this point
    // reaches the disk now.
    UpdateSettingsFile();
    // The comparison matters when a second form exists: destroying that one must not clear the
    // pointer to the first.
    if (OptionsForm == this)
        OptionsForm = nullptr;
}

// Creates the controls page by page and connects them at the end, so that filling the lists here
// triggers no handler. StateChanged tests PortNameCombo alone to see whether the form is built;
// nothing in here may call it, because the controls of the later pages are still null.
void TOptionsForm::buildControls()
{
    auto* main = new QHBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Every page caption stays readable: the dialog grows instead.
    PageControl1->tabBar()->setUsesScrollButtons(false);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    main->addWidget(PageControl1, 1);

    // Page "Common".
    auto* common = new QWidget(PageControl1);
    common->setObjectName(QStringLiteral("TabSheet1"));
    auto* commonLayout = new QVBoxLayout(common);
    auto* portLabel = new QLabel(QStringLiteral("Communication port"), common);
    portLabel->setObjectName(QStringLiteral("Label1"));
    PortNameCombo = new QComboBox(common);
    PortNameCombo->setObjectName(QStringLiteral("PortNameCombo"));
    // The width follows a fixed 16 characters instead of the longest entry, so a long device name
    // does not widen the dialog.
    PortNameCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    PortNameCombo->setMinimumContentsLength(16);
    noTranslate(PortNameCombo);
    portLabel->setBuddy(PortNameCombo);
    Lang = new QComboBox(common);
    Lang->setObjectName(QStringLiteral("Lang"));
    Lang->addItems({QStringLiteral("English"), QStringLiteral("Russian")});
    // The box stays hidden, yet its index and its activated signal still work for code that holds
    // the pointer.
    Lang->hide();
    commonLayout->addWidget(portLabel);
    commonLayout->addWidget(PortNameCombo);
    commonLayout->addWidget(Lang);
    commonLayout->addStretch();
    PageControl1->addTab(common, QStringLiteral("Common"));

    // Page "Scan modes".
    auto* scan = new QWidget(PageControl1);
    scan->setObjectName(QStringLiteral("TabSheet2"));
    auto* scanLayout = new QVBoxLayout(scan);
    RadioGroup1 = new QGroupBox(scan);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setProperty("tarvelRadioGroup", true);
    RadioGroup1Buttons = new QButtonGroup(RadioGroup1);
    auto* radioLayout = new QVBoxLayout(RadioGroup1);
    // The order is part of the settings: the position becomes the button id and is stored as
    // ScanMode, so "Only channels" is 1.
    const char* modes[] = {"Channels and spectrum", "Only channels", "Only a spectrum"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(modes[i]), RadioGroup1);
        b->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        RadioGroup1Buttons->addButton(b, i);
        radioLayout->addWidget(b);
    }
    scanLayout->addWidget(RadioGroup1);
    scanLayout->addStretch();
    PageControl1->addTab(scan, QStringLiteral("Scan modes"));

    // Page "Colors".
    auto* colors = new QWidget(PageControl1);
    colors->setObjectName(QStringLiteral("TabSheet3"));
    auto* colorsLayout = new QVBoxLayout(colors);
    auto* styleLabel = new QLabel(QStringLiteral("Style of design:"), colors);
    styleLabel->setObjectName(QStringLiteral("Label2"));
    StylesCombo = new QComboBox(colors);
    StylesCombo->setObjectName(QStringLiteral("StylesCombo"));
    noTranslate(StylesCombo);
    styleLabel->setBuddy(StylesCombo);
    ColorsListBox = new QListWidget(colors);
    ColorsListBox->setObjectName(QStringLiteral("ColorsListBox"));
    noTranslate(ColorsListBox);
    // The rows follow ColorTable, so a row number is also the index into FColors.
    for (const ColorEntryDef& def : ColorTable)
        ColorsListBox->addItem(TranslateText(def.rowText));
    // Leaves room for six rows. The list must already hold a row, since the height is taken from
    // the first one.
    ColorsListBox->setMinimumHeight(ColorsListBox->sizeHintForRow(0) * 6);
    auto* pick = new QHBoxLayout;
    ColorComboBox1 = new QComboBox(colors);
    ColorComboBox1->setObjectName(QStringLiteral("ColorComboBox1"));
    // Entry 0 carries a colour of its own in its item data, black at first; showColorInBox
    // replaces it with a colour that is not in the standard list. The sixteen standard colours
    // follow at 1 to 16.
    ColorComboBox1->addItem(swatch(0), QStringLiteral("Custom..."), QVariant::fromValue<uint>(0));
    for (const StandardColor& sc : StandardColors)
        ColorComboBox1->addItem(swatch(sc.color), QString::fromLatin1(sc.name), QVariant::fromValue<uint>(sc.color));
    SpeedButton1 = new QToolButton(colors);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Selecting other color"));
    pick->addWidget(ColorComboBox1, 1);
    pick->addWidget(SpeedButton1);
    colorsLayout->addWidget(styleLabel);
    colorsLayout->addWidget(StylesCombo);
    colorsLayout->addWidget(ColorsListBox, 1);
    colorsLayout->addLayout(pick);
    PageControl1->addTab(colors, QStringLiteral("Colors"));

    // Buttons on the right.
    const OkCancelButtons buttons = MakeOkCancelButtons(this, QStringLiteral("Button1"), QStringLiteral("Button2"),
                                                        EnterOnCancel::PressesCancel, Qt::Vertical);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;
    main->addLayout(buttons.layout);
    setMinimumSize(300, 205);

    connect(Button1, &QPushButton::clicked, this, &TOptionsForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TOptionsForm::Button2Click);
    connect(PortNameCombo, &QComboBox::activated, this, [this](int index) {
        if (!m_syncing)
            PortNameComboClick(index);
    });
    connect(StylesCombo, &QComboBox::activated, this, [this](int index) {
        if (m_syncing)
            return;
        // StylesComboClick takes no argument and reads StyleIndex, so the index has to be set
        // first.
        StyleIndex = index;
        StylesComboClick();
    });
    // A click changes the pending mode alone; FScanMode follows when WriteOptions runs.
    connect(RadioGroup1Buttons, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_syncing)
            ScanModeIndex = id;
    });
    // This signal also comes when code moves the current row, not just on a click, so the guard is
    // needed here.
    connect(ColorsListBox, &QListWidget::currentRowChanged, this, [this](int) {
        if (!m_syncing)
            ColorsListBoxClick();
    });
    connect(ColorComboBox1, &QComboBox::activated, this, &TOptionsForm::ColorComboBox1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TOptionsForm::SpeedButton1Click);
    connect(Lang, &QComboBox::activated, this, &TOptionsForm::LangChange);
}

QString TOptionsForm::ShownPortName() const
{
    // The item text may be shortened or marked as unavailable; the item data holds the full port
    // name. An empty list gives an empty string.
    return PortNameCombo->currentData().toString();
}

// Redraws the controls from the base's fields. It may run inside a handler of one of these
// controls, for example after a port is chosen, so refilling must not start the handlers again:
// m_syncing stops those that test it, and the blockers silence the two boxes while they are
// cleared.
void TOptionsForm::StateChanged()
{
    if (!PortNameCombo)
        return; // still being built
    m_syncing = true;
    {
        const QSignalBlocker b1(PortNameCombo);
        PortNameCombo->clear();
        // The order matches ShownPortIndex and PortNameComboClick, which both count in ShownPorts.
        // Sorting or filtering the entries here would select the wrong port.
        const QStringList shown = ShownPorts();
        for (const QString& port : shown) {
            // Stable by-id names are long paths: the list shows their last
            // part; another device path shows what follows "/dev/" ("pts/3").
            QString text = port;
            if (port.startsWith(QLatin1String("/dev/serial/")))
                text = QFileInfo(port).fileName();
            else if (port.startsWith(QLatin1String("/dev/")))
                text = port.mid(5);
            if (!PortShownAvailable(port))
                text += QStringLiteral(" (") + TranslateText("unavailable") + u')';
            PortNameCombo->addItem(text, port);
            PortNameCombo->setItemData(PortNameCombo->count() - 1, port, Qt::ToolTipRole);
        }
        // The index is -1 when no port is selected, which leaves the box without a choice.
        PortNameCombo->setCurrentIndex(ShownPortIndex());
    }
    {
        const QSignalBlocker b2(StylesCombo);
        StylesCombo->clear();
        StylesCombo->addItems(StyleNames);
        StylesCombo->setCurrentIndex(StyleIndex);
    }
    // setChecked does not emit idClicked, so this does not count as a choice by the user.
    if (ScanModeIndex >= 0 && ScanModeIndex < 3)
        RadioGroup1Buttons->button(ScanModeIndex)->setChecked(true);
    for (int i = 0; i < ColorCount && i < ColorsListBox->count(); ++i) {
        ColorsListBox->item(i)->setIcon(swatch(FColors[size_t(i)].Color));
        // The texts are translated anew at each refresh, so they follow the language in force at
        // that moment.
        ColorsListBox->item(i)->setText(TranslateText(ColorTable[size_t(i)].rowText));
    }
    const int row = ColorsListBox->currentRow();
    if (row >= 0 && row < ColorCount)
        showColorInBox(FColors[size_t(row)].Color);
    m_syncing = false;
}

// Selects the standard entry that equals the colour, or else stores the colour in entry 0. The
// search starts at 1 to pass over that entry: 0x0000FF stops at 10, Red, while 0xD6D7CE matches
// nothing and becomes the custom colour.
void TOptionsForm::showColorInBox(TColor c)
{
    const QSignalBlocker block(ColorComboBox1);
    for (int i = 1; i < ColorComboBox1->count(); ++i) {
        if (ColorComboBox1->itemData(i).toUInt() == c) {
            ColorComboBox1->setCurrentIndex(i);
            return;
        }
    }
    ColorComboBox1->setItemData(0, QVariant::fromValue<uint>(c));
    ColorComboBox1->setItemIcon(0, swatch(c));
    ColorComboBox1->setCurrentIndex(0);
}

// The ports are listed before LoadOptions, which proposes the first of them when none is
// configured. Row 0 is then set with signals blocked and its colour shown by a direct call,
// because currentRowChanged would not come if row 0 was already current.
void TOptionsForm::FormShow()
{
    FillPortList();
    LoadOptions();
    {
        const QSignalBlocker block(ColorsListBox);
        ColorsListBox->setCurrentRow(0);
    }
    ColorsListBoxClick();
}

void TOptionsForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TOptionsForm::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The background goes down before the base class paints, so that it lies beneath everything
    // else.
    PaintFormBackground(this, painter);
    QDialog::paintEvent(event);
}

void TOptionsForm::Button1Click()
{
    // The choice in the list becomes the configured port here; WriteOptions stores FPortName, so
    // without this line the old port would be saved again.
    FPortName = FSelectedPort;
    // The dialog opens on the Common page next time.
    PageControl1->setCurrentIndex(0);
    // A failed write is reported by the settings themselves.
    SaveOptions();
    // The dialog closes even after a failed write. accept() ends in done(), which reads back from
    // the same settings object the values were just written to.
    accept();
}

void TOptionsForm::Button2Click()
{
    // Brings back the stored values, including colours already applied to the displays. reject()
    // then passes through done(), which loads them once more.
    LoadOptions();
    reject();
}

void TOptionsForm::done(int result)
{
    // Slots connected to the dialog's finished signal run inside this call, so they still see the
    // fields as they were before the reload.
    QDialog::done(result);
    // The dialog always closes on what the settings hold; so Escape and the
    // close box undo every change like the Cancel button.
    LoadOptions();
}

void TOptionsForm::ColorsListBoxClick()
{
    const int row = ColorsListBox->currentRow();
    if (row >= 0 && row < ColorCount)
        showColorInBox(FColors[size_t(row)].Color);
}

// A colour picked while no row is selected is dropped. The source tells PickColor how far a
// background colour has to be lightened.
void TOptionsForm::applyPickedColor(TColor c, ColorPickSource source)
{
    const int row = ColorsListBox->currentRow();
    if (row < 0 || row >= ColorCount)
        return;
    PickColor(row, c, source);
}

// Entry 0 opens the colour dialog on the colour it carries; the other entries are taken as they
// are. After the pick, StateChanged places the box by value, so an exact red chosen through entry
// 0 for a grid or line colour ends on the entry Red.
void TOptionsForm::ColorComboBox1Click(int index)
{
    if (index < 0)
        return;
    TColor c = ColorComboBox1->itemData(index).toUInt();
    if (index == 0) {
        // The custom entry asks for the colour.
        const std::optional<QColor> chosen = ColorChooser ? ColorChooser(ColorText::toQColor(c)) : std::nullopt;
        if (!chosen) {
            // Choosing entry 0 has already moved the box there, so a cancel has to put it back on
            // the colour of the current row.
            ColorsListBoxClick();
            return;
        }
        c = ColorText::fromQColor(*chosen);
    }
    applyPickedColor(c, ColorPickSource::ColorBox);
}

void TOptionsForm::SpeedButton1Click()
{
    // Starts from the colour the box shows now. This button does not move the box, so a cancel has
    // nothing to restore.
    const TColor shown = ColorComboBox1->currentData().toUInt();
    const std::optional<QColor> chosen = ColorChooser ? ColorChooser(ColorText::toQColor(shown)) : std::nullopt;
    if (!chosen)
        return;
    applyPickedColor(ColorText::fromQColor(*chosen), ColorPickSource::ColorDialog);
}

void TOptionsForm::LangChange(int index)
{
    if (index == 0)
        ChangeLanguage(QStringLiteral("en"));
    else if (index == 1)
        ChangeLanguage(QStringLiteral("ru"));
}
