/*
 * Runs the firmware update window: it loads an image, opens a serial port and lets FSession carry
 * on the exchange with the device. ActionProgramExecute begins the run and names the port to
 * FConnector; when that reports it open, StartIOUnit puts a TIOUnit on it. Received bytes go
 * through ReceiveData to the session, and bytes for the device go out through SendToDevice.
 * FinishLoading stops the unit, reports the outcome and releases the port. RunActive() keeps
 * files, serial numbers and starts from changing during a run. In technician mode a serial number
 * can be stamped into a newly built image first.
 */
#include "tools/ProgForm.h"

#include "platform/ActionList.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/PortList.h"
#include "platform/ProgramState.h"
#include "platform/ScreenCursor.h"
#include "platform/ThreadBase.h"
#include "tools/COMConnector.h"
#include "tools/IOUnit.h"
#include "tools/SerialImage.h"
#include "tools/ShowMsg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

const QString kCommon = QStringLiteral("Common");
// TLampShape::toggle compares against this exact colour, so the lamp's starting colour and the
// toggle must both use the constant.
const QColor kLampGreen(0, 128, 0);
const QColor kLampYellow(255, 255, 0);

// "Description|*.ext|..." as a file dialog filter.
QString dialogFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList out;
    // Parts are taken in pairs, so "RQ software|*.bsk" becomes "RQ software (*.bsk)". A last part
    // without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    return out.join(QStringLiteral(";;"));
}

// The picture of the right panel: a meter taking a program from the PC.
QPixmap loaderPicture(const QSize& size)
{
    // Positions are fractions of the requested size, so the picture scales with it; pen widths,
    // corner radii and the small screen margins are fixed pixels.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // The meter.
    const QRectF body(w * 0.18, h * 0.30, w * 0.64, h * 0.62);
    p.setPen(QPen(QColor(40, 50, 70), 2));
    p.setBrush(QColor(215, 220, 228));
    p.drawRoundedRect(body, 10, 10);
    const QRectF screen(body.left() + body.width() * 0.12, body.top() + body.height() * 0.12,
                        body.width() * 0.76, body.height() * 0.42);
    p.setBrush(QColor(30, 70, 60));
    p.drawRoundedRect(screen, 4, 4);
    p.setPen(QPen(QColor(120, 230, 150), 1.5));
    QPainterPath trace;
    for (int i = 0; i <= 40; ++i) {
        const qreal x = screen.left() + 4 + (screen.width() - 8) * i / 40.0;
        // The remainder of i by 8 shapes the trace: 3, 4 and 5 give heights of 0.45, 0.85 and
        // 0.45, the rest stay at 0.12. Over i = 0 to 40 that makes five peaks, at 4, 12, 20, 28
        // and 36.
        const qreal y = screen.bottom() - 6 - (screen.height() - 14) * ((i % 8 == 4) ? 0.85 : (i % 8 == 3 || i % 8 == 5) ? 0.45 : 0.12);
        if (i == 0)
            trace.moveTo(x, y);
        else
            trace.lineTo(x, y);
    }
    p.drawPath(trace);
    p.setPen(QPen(QColor(40, 50, 70), 1));
    for (int i = 0; i < 3; ++i) {
        p.setBrush(i == 0 ? QColor(200, 60, 50) : QColor(90, 100, 120));
        p.drawEllipse(QPointF(body.left() + body.width() * (0.25 + 0.25 * i), body.bottom() - body.height() * 0.2),
                      body.width() * 0.07, body.width() * 0.07);
    }
    // The arrow of the program going into it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 110, 200));
    // The outline runs from the top left corner round to the tip at 0.27 of the height, just above
    // the meter, whose top edge is at 0.30.
    const qreal cx = w * 0.5;
    QPainterPath arrow;
    arrow.moveTo(cx - w * 0.07, h * 0.03);
    arrow.lineTo(cx + w * 0.07, h * 0.03);
    arrow.lineTo(cx + w * 0.07, h * 0.14);
    arrow.lineTo(cx + w * 0.15, h * 0.14);
    arrow.lineTo(cx, h * 0.27);
    arrow.lineTo(cx - w * 0.15, h * 0.14);
    arrow.lineTo(cx - w * 0.07, h * 0.14);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return pm;
}

QIcon stampIcon()
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it is cleared before the shapes are drawn; the
    // corners stay transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 60, 120);
    p.setPen(QPen(ink, 1));
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 2, 8, 5));
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------- small controls

TLampShape::TLampShape(QWidget* parent)
    : QWidget(parent)
    , m_color(kLampGreen)
{
    setFixedSize(16, 16);
}

void TLampShape::setBrushColor(const QColor& c)
{
    m_color = c;
    update();
}

// Any colour other than green turns green, so after setBrushColor with a third colour the first
// toggle gives green.
void TLampShape::toggle()
{
    setBrushColor(m_color == kLampGreen ? kLampYellow : kLampGreen);
}

void TLampShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_color);
    // The inset keeps the whole outline inside the widget, where it would otherwise be clipped at
    // the edges.
    p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

// The callback runs before the list opens, so entries it refills are the ones the user sees.
void TPortCombo::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

// ---------------------------------------------------------------- the window

TFormProgFrm::TFormProgFrm(QWidget* owner, TFirmwareLoaderServices services)
    : QDialog(owner)
    , FSession(*this)
    , m_services(std::move(services))
{
    // The controls come first because the rest of the constructor writes into them. The settings
    // pointer may be null; each value then takes its default.
    setObjectName(QStringLiteral("FormProgFrm"));
    buildControls();

    // The connector, idle until Start names the port.
    FConnector = new TComConnector(this);
    // Both callbacks are set before Resume so that no report from the connector is missed. OnClose
    // is left unset until a run has really got its port.
    FConnector->OnOpen = [this](TComConnector*) { OnConnectorOpen(); };
    FConnector->OnError = [this](TComConnector*) { OnConnectorError(); };
    FConnector->Resume();

    setWindowTitle(ApplicationTitle);
    FillPortList();
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);

    const MemIniFile* ini = m_services.settings;
    const int portIndex = ini ? ini->readInteger(kCommon, QStringLiteral("PortIndex"), 0) : 0;
    // A remembered row counts only from 0 to 3 and only if the list is that long: a stored 5 is
    // ignored even with eight ports, and row 0 stays selected. The main window's port, selected
    // further down, overrides this choice.
    if (portIndex >= 0 && portIndex <= 3 && portIndex < ComboBox1->count())
        ComboBox1->setCurrentIndex(portIndex);

    QString file = ini ? ini->readString(kCommon, QStringLiteral("FileName"), QString()) : QString();
    // A remembered file that no longer exists gives way to the default name in the program folder.
    // Whether that one exists is checked when a run starts.
    if (file.isEmpty() || !QFileInfo::exists(file))
        file = QDir(programFolder()).filePath(QStringLiteral("rq32.bsk"));
    FImagePath = file;
    FileNameEdit->setText(FImagePath);

    setWindowTitle(ini ? ini->readString(kCommon, QStringLiteral("Title"), TranslateText("Software Update"))
                       : TranslateText("Software Update"));

    SerialOffset = kDefaultSerialOffset;
    // Serial numbers are kept as text because their leading zeros count: "000001" as a number
    // would shrink to 1.
    FSerial6 = ini ? ini->readString(kCommon, QStringLiteral("SN6"), QStringLiteral("000001")) : QStringLiteral("000001");
    FSerial8 = ini ? ini->readString(kCommon, QStringLiteral("SN8"), QStringLiteral("00000001"))
                   : QStringLiteral("00000001");
    const int typeSN = ini ? ini->readInteger(kCommon, QStringLiteral("TypeSN"), 1) : 1;
    // Setting the row in code does not emit activated, so TypeSNSelect does not run and SN is not
    // filled here.
    if (typeSN >= 0 && typeSN < TypeSN->count())
        TypeSN->setCurrentIndex(typeSN);

    FSession.FTechMode = TechFirmwareMode;
    TechPanel->setVisible(TechFirmwareMode);
    if (TechFirmwareMode) {
        TechSourceFile = ImageToolSourceFile(programFolder());
        // An explicitly given technician file replaces the default source only if it exists.
        if (!TechFirmwareFile.isEmpty() && QFileInfo::exists(TechFirmwareFile))
            TechSourceFile = TechFirmwareFile;
        if (QFileInfo::exists(TechSourceFile)) {
            // The marker found in the source file decides whether the six or the eight digit
            // number is offered. With an unknown marker SN stays empty.
            switch (SerialMarkerOf(ReadSerialField(TechSourceFile, SerialOffset))) {
            case SerialMarker::SixDigits: SN->setText(FSerial6); break;
            case SerialMarker::EightDigits: SN->setText(FSerial8); break;
            case SerialMarker::Unknown: break;
            }
        }
    }
    selectPort(m_services.mainPortName);

    if (m_services.translateWindow)
        m_services.translateWindow(this);
    // The button is excluded from translation, so its caption is copied again now that the
    // action's text may have been translated.
    BitBtn1->setText(BitBtn1Action->text());
}

// The clean-up reads the port list and the file field. That works here because child widgets are
// deleted later, by the base class destructor.
TFormProgFrm::~TFormProgFrm()
{
    FormDestroy();
}

// The actions are made first, since the button takes its caption and its first action from them.
// The handlers look members up when they run, not when they are connected.
void TFormProgFrm::buildControls()
{
    setFixedSize(512, 340);
    ActionList1 = new TActionList(this);
    ActionOpen = ActionList1->add(QStringLiteral("ActionOpen"), QStringLiteral("Open"));
    ActionOpen->OnUpdate = [this](TAction* a) { a->setEnabled(!RunActive()); };
    ActionOpen->OnExecute = [this](TAction*) { ActionOpenExecute(); };
    ActionStart = ActionList1->add(QStringLiteral("ActionStart"), QStringLiteral("Start"));
    ActionStart->OnUpdate = [this](TAction* a) { a->setEnabled(!RunActive()); };
    ActionStart->OnExecute = [this](TAction*) { ActionProgramExecute(); };
    ActionStop = ActionList1->add(QStringLiteral("ActionStop"), QStringLiteral("Stop"));
    // Enabled while the connector exists, that is the window's whole life.
    ActionStop->OnUpdate = [this](TAction* a) { a->setEnabled(FConnector != nullptr); };
    ActionStop->OnExecute = [this](TAction*) { ActionProgramStop(); };

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(10);

    // ---- left panel
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    Label11 = new QLabel(QStringLiteral("Port:"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    ComboBox1 = new TPortCombo(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setToolTip(QStringLiteral("Communication port"));
    ComboBox1->OnDropDown = [this] { ComboBox1DropDown(); };
    PortNameCombo = new QComboBox(this);
    PortNameCombo->setObjectName(QStringLiteral("PortNameCombo"));
    PortNameCombo->setVisible(false);
    PortNameCombo->setProperty("tarvelNoTranslate", true);
    grid->addWidget(Label11, 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 2);
    Label3 = new QLabel(QStringLiteral("File:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setReadOnly(true);
    FileNameEdit->setToolTip(QStringLiteral("File of update"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Selecting of update file"));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ActionOpen->Execute(); });
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(FileNameEdit, 1, 1);
    grid->addWidget(SpeedButton1, 1, 2);
    grid->setColumnStretch(1, 1);
    left->addLayout(grid);
    left->addSpacing(4);

    const auto redLabel = [this](const char* name) {
        auto* l = new QLabel(QStringLiteral("Version check is cancelled"), this);
        l->setObjectName(QString::fromLatin1(name));
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        l->setPalette(pal);
        l->setVisible(false);
        return l;
    };
    const auto listBox = [this](const char* name) {
        auto* list = new QListWidget(this);
        list->setObjectName(QString::fromLatin1(name));
        // Entries are ordered by their text, whatever order the image lists them in.
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        list->setProperty("tarvelNoTranslate", true);
        return list;
    };
    Label5 = new QLabel(QStringLiteral("Compatible hardware versions:"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label4 = redLabel("Label4");
    CLMemo = listBox("CLMemo");
    Label6 = new QLabel(QStringLiteral("Compatible software versions:"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label8 = redLabel("Label8");
    SCLMemo = listBox("SCLMemo");
    left->addWidget(Label5);
    left->addWidget(CLMemo, 1);
    left->addWidget(Label4);
    left->addWidget(Label6);
    left->addWidget(SCLMemo, 1);
    left->addWidget(Label8);
    left->addSpacing(2);

    auto* progressRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Update Progress:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Shape1 = new TLampShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    progressRow->addWidget(Label1);
    progressRow->addStretch();
    progressRow->addWidget(Shape1);
    left->addLayout(progressRow);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setToolTip(QStringLiteral("Progress of updating"));
    // A range of 0 to 0 would turn the bar into a moving busy indicator, so an empty bar uses 0 to
    // 1.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    left->addWidget(ProgressBar1);
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setMinimumSize(110, 26);
    // Its caption is the caption of the action it carries.
    BitBtn1->setProperty("tarvelNoTranslate", true);
    BitBtn1Action = ActionStart;
    BitBtn1->setText(ActionStart->text());
    // The action is looked up at the moment of the click, so one connection serves both Start and
    // Stop; showRunButton only swaps the pointer.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Action->Execute(); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(BitBtn1);
    buttonRow->addStretch();
    left->addSpacing(4);
    left->addLayout(buttonRow);
    outer->addLayout(left, 3);

    // ---- right panel
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    TechPanel = new QFrame(this);
    TechPanel->setObjectName(QStringLiteral("TechPanel"));
    TechPanel->setFrameShape(QFrame::StyledPanel);
    auto* tech = new QGridLayout(TechPanel);
    tech->setContentsMargins(6, 6, 6, 6);
    SN = new QLineEdit(TechPanel);
    SN->setObjectName(QStringLiteral("SN"));
    SN->setMaxLength(8);
    // The validator limits what the user types to digits. Text set by the program does not pass
    // through it, though the maximum length of 8 still applies.
    SN->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), SN));
    SN->setProperty("tarvelNoTranslate", true);
    Label2 = new QLabel(QStringLiteral("Serial number:"), TechPanel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setVisible(false);
    TypeSN = new QComboBox(TechPanel);
    TypeSN->setObjectName(QStringLiteral("TypeSN"));
    // The order matters: TypeSNSelect and the stored TypeSN setting take row 0 as six digits and
    // row 1 as eight.
    TypeSN->addItems({QStringLiteral("6 значный"), QStringLiteral("8 значный")});
    TypeSN->setVisible(false);
    connect(TypeSN, &QComboBox::activated, this, [this](int i) { TypeSNSelect(i); });
    SpeedButton2 = new QToolButton(TechPanel);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("+1"));
    SpeedButton2->setToolTip(QStringLiteral("Увеличить серийный номер на 1 и создать bsk файл"));
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    SpeedButton3 = new QToolButton(TechPanel);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setIcon(stampIcon());
    SpeedButton3->setToolTip(QStringLiteral("Создать bsk файл с заданным серийным номером"));
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    tech->addWidget(Label2, 0, 0, 1, 3);
    tech->addWidget(TypeSN, 1, 0, 1, 3);
    tech->addWidget(SN, 2, 0);
    tech->addWidget(SpeedButton2, 2, 1);
    tech->addWidget(SpeedButton3, 2, 2);
    tech->setColumnStretch(0, 1);
    right->addWidget(TechPanel);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(loaderPicture(QSize(170, 190)));
    right->addWidget(Image1, 1);
    outer->addLayout(right, 2);
}

// ---------------------------------------------------------------- settings, ports

QString TFormProgFrm::programFolder() const
{
    return m_services.programFolder.isEmpty() ? ProgramDataFolder() : m_services.programFolder;
}

// The box gets no parent while the window is hidden, as happens when FormDestroy reports a failed
// save after closing.
void TFormProgFrm::message(const QString& text)
{
    if (m_services.showMessage)
        m_services.showMessage(text);
    else
        QMessageBox::information(isVisible() ? this : nullptr, ApplicationTitle, text);
}

// Without a service, any answer other than Yes counts as no, including closing the box.
bool TFormProgFrm::askYesNo(const QString& text)
{
    if (m_services.askYesNo)
        return m_services.askYesNo(text);
    return QMessageBox::question(isVisible() ? this : nullptr, ApplicationTitle, text,
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void TFormProgFrm::FillPortList()
{
    // The selection is kept by name because a port's row can change when the list is read again.
    const QString selected = ComboBox1->currentText();
    QStringList ports = m_services.portLister ? m_services.portLister() : SerialPortNames();
    // The main window's port may be one the system does not list (a
    // pseudo-terminal, an adapter named by its path).
    if (!m_services.mainPortName.isEmpty() && !ports.contains(m_services.mainPortName))
        ports << m_services.mainPortName;
    ComboBox1->clear();
    ComboBox1->addItems(ports);
    PortNameCombo->clear();
    PortNameCombo->addItems(ports);
    // If the selected port has gone, findText gives -1 and nothing is selected, so a run cannot
    // quietly start on a different port. With no earlier selection the first entry stays current.
    if (!selected.isEmpty())
        ComboBox1->setCurrentIndex(ComboBox1->findText(selected));
}

// An empty name leaves the selection alone; a name that is not in the list clears it.
void TFormProgFrm::selectPort(const QString& name)
{
    if (name.isEmpty())
        return;
    ComboBox1->setCurrentIndex(ComboBox1->findText(name));
}

QString TFormProgFrm::SelectedPort() const
{
    return ComboBox1->currentIndex() < 0 ? QString() : ComboBox1->currentText();
}

void TFormProgFrm::FormShow()
{
    selectPort(m_services.mainPortName);
    SetScreenCursor(TScreenCursor::Default);
}

// Reading the ports again at each opening lets an adapter plugged in meanwhile appear.
void TFormProgFrm::ComboBox1DropDown()
{
    FillPortList();
}

void TFormProgFrm::FormDestroy()
{
    // The I/O unit first: it lets go of the port, which then really closes.
    if (FIOUnit) {
        // The handler is removed before the stop so that no more received bytes reach a window
        // that is being taken down.
        FIOUnit->OnReceive = nullptr;
        FIOUnit->Stop();
    }
    if (FConnector) {
        // With the callbacks cleared, closing the port cannot call back into this window. The
        // emptied name gives up the port, and then the connector itself is stopped.
        FConnector->OnClose = nullptr;
        FConnector->OnOpen = nullptr;
        FConnector->OnError = nullptr;
        FConnector->SetPortName(QString());
        FConnector->Stop();
    }
    closePrompt();
    if (MemIniFile* ini = m_services.settings) {
        // With nothing selected this stores -1, which the constructor ignores on the next start.
        ini->writeInteger(kCommon, QStringLiteral("PortIndex"), ComboBox1->currentIndex());
        ini->writeString(kCommon, QStringLiteral("FileName"), FileNameEdit->text());
        QString error;
        if (m_services.saveSettings && !m_services.saveSettings(error))
            message(error);
    }
}

// ---------------------------------------------------------------- image

bool TFormProgFrm::ActionOpenExecute()
{
    // Returns true only when a file was chosen and loaded. A cancelled dialog changes nothing.
    if (RunActive())
        return false;
    const QString title = TranslateText("Open");
    const QString filter = TranslateText("RQ software|*.bsk");
    std::optional<QString> chosen;
    if (m_services.chooseImageFile) {
        chosen = m_services.chooseImageFile(title, filter);
    } else {
        const QString path = QFileDialog::getOpenFileName(this, title, QFileInfo(FImagePath).absolutePath(),
                                                          dialogFilter(filter));
        if (!path.isEmpty())
            chosen = path;
    }
    if (!chosen || chosen->isEmpty())
        return false;
    // The new path is kept even if loading then fails, so the next start tries this file first.
    FImagePath = *chosen;
    const bool loaded = LoadBootFile();
    // Both check-off settings are cleared for a newly picked file, also when it could not be
    // loaded.
    SetSoftwareCheckOff(false);
    SetHardwareCheckOff(false);
    return loaded;
}

bool TFormProgFrm::LoadBootFile()
{
    setWindowTitle(TranslateText("Software Update") + QStringLiteral(" - '") + QFileInfo(FImagePath).fileName()
                   + u'\'');
    // The file is read into a local image, so an exception leaves the session with the one it had.
    // The lists, the file field and the progress bar are changed only after the read has
    // succeeded.
    TBootImage image;
    try {
        image = ReadBootImage(FImagePath);
    } catch (const std::exception& e) {
        // The image loaded before stays; only the caption has changed.
        message(QString::fromStdString(e.what()));
        return false;
    }
    FileNameEdit->setText(FImagePath);
    CLMemo->clear();
    for (std::uint16_t h : image.FHardwareVersions)
        CLMemo->addItem(HardwareVersionText(image.FHardwareVariant, image.FHardwareId, h));
    SCLMemo->clear();
    for (std::uint16_t v : image.FSoftwareVersions)
        SCLMemo->addItem(SoftwareVersionText(v));
    // The maximum is one step per page, but at least 1, so an image without pages does not switch
    // the bar to its busy display.
    ProgressBar1->setRange(0, std::max(1, image.PageCount()));
    ProgressBar1->setValue(0);
    // The move comes last because the lines above still read the versions and the page count from
    // image.
    FSession.SetImage(std::move(image));
    return true;
}

// ---------------------------------------------------------------- a run

void TFormProgFrm::showRunButton(bool running)
{
    // Call this after the session's state has changed: the two Update() calls work out again from
    // RunActive() whether Start and Open are enabled. Called too early, they would keep the old
    // state.
    BitBtn1Action = running ? ActionStop : ActionStart;
    BitBtn1->setText(BitBtn1Action->text());
    ActionStart->Update();
    ActionOpen->Update();
    SpeedButton1->setEnabled(!running);
    SpeedButton2->setEnabled(!running);
    SpeedButton3->setEnabled(!running);
}

// The prompt does not exist until the first port has opened, so a null pointer is normal here.
void TFormProgFrm::closePrompt()
{
    if (ShowMsgFrm)
        ShowMsgFrm->close();
}

void TFormProgFrm::ActionProgramExecute()
{
    if (RunActive())
        return;
    // An image is needed: the one named, or else one the user picks.
    if (!QFileInfo::exists(FileNameEdit->text()) && !QFileInfo::exists(FImagePath)) {
        // Reached when neither the shown file nor the stored path exists; cancelling the choice or
        // a failed load ends the start here.
        if (!ActionOpenExecute())
            return;
    } else {
        // The stored path comes first, and the name in the field is used only if that file is
        // missing. For a path picked earlier that failed to load, this means it is tried again.
        if (!QFileInfo::exists(FImagePath))
            FImagePath = FileNameEdit->text();
        // The file is read again at each start, so an image rebuilt on disk since the last run is
        // the one that gets sent.
        if (!LoadBootFile())
            return;
    }
    closePrompt();
    // Technician mode skips the question. Answering No leaves the connector without a port and no
    // run begins.
    if (!TechFirmwareMode
        && !askYesNo(TranslateText("Command of software updating is entered. Switch off power supply of the device "
                                   "and check cable connection. After that push the button 'Yes'. Cancellation of "
                                   "updating is made by a depressing the button 'No'."))) {
        FConnector->SetPortName(QString());
        return;
    }
    const QString port = SelectedPort();
    if (port.isEmpty()) {
        FConnector->SetPortName(QString());
        return;
    }
    // The run has to be active before the port is named: OnConnectorOpen gives the port straight
    // back when RunActive() is false.
    FSession.BeginRun();
    Label1->setText(TranslateText("Update Progress:"));
    // An empty name first: the same port is opened afresh.
    FConnector->SetPortName(QString());
    FConnector->SetPortName(port);
    showRunButton(true);
}

// The session is marked as stopped first, so that FinishLoading judges the run with that known. If
// no run was active FinishLoading returns early, and the last call still puts the Start button
// back.
void TFormProgFrm::ActionProgramStop()
{
    FSession.MarkStopped();
    FinishLoading();
    showRunButton(false);
}

void TFormProgFrm::OnConnectorOpen()
{
    // The open report can arrive after the run was stopped, so the state is checked before the
    // port is used.
    if (!RunActive()) {
        // No run wants the port any more.
        FConnector->SetPortName(QString());
        return;
    }
    FConnector->OnClose = [this](TComConnector*) { OnConnectorClose(); };
    // A default palette removes the red that a failed attempt left on the port list.
    ComboBox1->setPalette(QPalette());
    StartIOUnit();
}

// An empty name means that the port was given up on purpose, so nothing is marked. Otherwise the
// list turns red and the run stays active; a later open clears the colour, or the user presses
// Stop.
void TFormProgFrm::OnConnectorError()
{
    if (FConnector->FPortName.isEmpty())
        return;
    QPalette pal = ComboBox1->palette();
    pal.setColor(QPalette::Button, Qt::red);
    pal.setColor(QPalette::Base, Qt::red);
    ComboBox1->setPalette(pal);
}

// The stopped unit is kept as an object. From then on SendToDevice returns false, until the next
// open makes StartIOUnit replace it.
void TFormProgFrm::OnConnectorClose()
{
    FConnector->OnOpen = [this](TComConnector*) { OnConnectorOpen(); };
    FConnector->OnError = [this](TComConnector*) { OnConnectorError(); };
    if (FIOUnit)
        FIOUnit->Stop();
}

void TFormProgFrm::StartIOUnit()
{
    if (FIOUnit) {
        // The old unit is silenced, then stopped, which waits for its thread. deleteLater
        // postpones its destruction until control is back in the event loop, so a call still
        // inside the unit can return first.
        FIOUnit->OnReceive = nullptr;
        FIOUnit->Stop();
        FIOUnit->deleteLater();
        FIOUnit = nullptr;
    }
    // The unit shares ownership of the port with the connector, so the port stays open until both
    // have let go of it.
    FIOUnit = new TIOUnit(FConnector->FPortHandle, this);
    FIOUnit->OnReceive = [this](TIOUnit* sender, std::vector<std::uint8_t>* rx) { ReceiveData(sender, rx); };
    if (!ShowMsgFrm)
        ShowMsgFrm = new TShowMsgFrm(this, m_services.translateWindow, m_services.paintBackground);
    ShowMsgFrm->setWindowTitle(ApplicationTitle);
    ShowMsgFrm->show();
    // Started last, when the receive handler and the prompt are ready. With a null port handle
    // Resume starts no thread, and SendToDevice then refuses data.
    FIOUnit->Resume();
}

void TFormProgFrm::ReceiveData(TIOUnit* sender, std::vector<std::uint8_t>* rx)
{
    // Bytes of an I/O unit that is no longer the run's are not for it.
    if (sender != FIOUnit)
        return;
    FSession.ReceiveData(sender, rx);
}

// True means that the bytes were queued, not that they have gone out; the unit's thread writes
// them later and in order. False means that no unit is running.
bool TFormProgFrm::SendToDevice(const QByteArray& bytes)
{
    if (!FIOUnit || !FIOUnit->Running())
        return false;
    FIOUnit->Write(bytes);
    return true;
}

void TFormProgFrm::ShowProgress(int position)
{
    // QProgressBar ignores a value outside its range, so the position is clamped: with a range of
    // 0 to 40, position 41 shows 40 instead of leaving the bar where it was.
    ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void TFormProgFrm::ToggleLamp()
{
    Shape1->toggle();
}

void TFormProgFrm::ShowProgressCaption(const QString& text)
{
    Label1->setText(text);
}

// Label4 stands under the hardware version list and Label8 under the software version list.
void TFormProgFrm::ShowCheckOff(bool hardware, bool off)
{
    (hardware ? Label4 : Label8)->setVisible(off);
}

void TFormProgFrm::FinishLoading()
{
    // EndRun comes before the messages, which can let other events in while they are open. A
    // second call arriving then ends here, so the user gets one report for each run.
    if (!FSession.EndRun())
        return; // this run has ended already
    // Stopping joins the unit's thread and drops bytes that were not yet delivered or written, so
    // the session gets nothing more from this run.
    if (FIOUnit)
        FIOUnit->Stop();
    closePrompt();
    switch (FSession.RunOutcome()) {
    case TBootSession::Outcome::Incomplete:
        message(TranslateText("Program loading into device is made not completely!") + u' '
                + TranslateText("It is necessary to repeat programming."));
        break;
    case TBootSession::Outcome::CompleteCheckOff:
        // The bar is filled in both completed cases, whatever position was last reported; an
        // incomplete run leaves it where it stopped.
        ProgressBar1->setValue(ProgressBar1->maximum());
        message(TranslateText("Loading is successfully completed! However the loaded") + u' '
                + TranslateText("software has not been completely compatible with") + u' '
                + TranslateText("previous version. Execute check of device operation."));
        break;
    case TBootSession::Outcome::Complete:
        ProgressBar1->setValue(ProgressBar1->maximum());
        message(TranslateText("Loading is successfully completed! Disconnect") + u' '
                + TranslateText("power supply of the instrument for 10-20 seconds,") + u' '
                + TranslateText("then again switch on. Execute check of operation") + u' '
                + TranslateText("of the device."));
        if (TechFirmwareMode && m_services.settings) {
            // Keeps the number just loaded, so that the technician can continue from it the next
            // time the window opens.
            m_services.settings->writeString(kCommon, QStringLiteral("SN8"), SN->text());
            QString error;
            if (m_services.saveSettings && !m_services.saveSettings(error))
                message(error);
        }
        break;
    }
    // The connector gives up the port after the message call has returned, and only then does the
    // button offer Start again.
    FConnector->SetPortName(QString());
    showRunButton(false);
}

// ---------------------------------------------------------------- closing

bool TFormProgFrm::confirmCloseDuringRun()
{
    // Returns true if the window may close: either nothing is running, or the user agreed and the
    // run has been stopped here.
    if (!RunActive())
        return true;
    if (!askYesNo(TranslateText("Software updating is not complete. Stop it and close the window?")))
        return false;
    ActionProgramStop();
    return true;
}

void TFormProgFrm::closeEvent(QCloseEvent* event)
{
    if (!confirmCloseDuringRun()) {
        event->ignore();
        return;
    }
    // The base class turns a close into reject(), which asks again. By then the run has been
    // stopped, so the user sees the question once.
    QDialog::closeEvent(event);
}

// The Escape key arrives here without a close event, so the same question is needed on this path
// too.
void TFormProgFrm::reject()
{
    if (!confirmCloseDuringRun())
        return;
    QDialog::reject();
}

void TFormProgFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormProgFrm::paintEvent(QPaintEvent* event)
{
    if (!m_services.paintBackground) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter p(this);
    m_services.paintBackground(this, p);
}

// ---------------------------------------------------------------- technician mode

void TFormProgFrm::TypeSNSelect(int index)
{
    // Row 0 offers the stored six digit number and row 1 the eight digit one, each cut to its
    // length; another index leaves the field unchanged.
    if (index == 0)
        SN->setText(FSerial6.left(6));
    else if (index == 1)
        SN->setText(FSerial8.left(8));
}

void TFormProgFrm::SpeedButton2Click()
{
    // The number is raised before the image is made, and it stays raised if stamping or building
    // fails. Pressing the other button then tries again with the same number.
    SN->setText(IncrementSerial(SN->text()));
    MakeSerialImage();
}

void TFormProgFrm::SpeedButton3Click()
{
    MakeSerialImage();
}

// Stamps the number into the source file, has the external tool build an image from it, and then
// starts the update. A missing source, a failed stamp or a failed build shows a message and ends
// the work there.
void TFormProgFrm::MakeSerialImage()
{
    if (RunActive())
        return;
    if (!QFileInfo::exists(TechSourceFile)) {
        message(QStringLiteral("Не найден файл программы ") + u'\n' + u'\'' + TechSourceFile + u'\'');
        return;
    }
    {
        // The busy cursor lasts as long as this block, so it is gone again before the update
        // starts.
        const BusyCursor wait;
        const SerialStampResult stamp = StampSerialNumber(TechSourceFile, SerialOffset, SN->text());
        if (!stamp.ok) {
            message(stamp.message);
            return;
        }
        // The image is written to the path chosen last, replacing what is there; the default name
        // serves only when there is no path.
        if (FImagePath.isEmpty())
            FImagePath = QDir(programFolder()).filePath(kDefaultTechImage);
        // Events are processed while the tool works so that the window keeps repainting. User
        // input is held back, so a click cannot start a second build in between.
        const ImageToolResult built =
            BuildImageWithTool(QDir(programFolder()).filePath(kImageToolProgram), FImagePath,
                               [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        if (!built.ok) {
            message(built.message);
            return;
        }
        FileNameEdit->setText(FImagePath);
    }
    // The update starts only if the action, checked again now, is available. ActionProgramExecute
    // then loads the image just built from disk.
    if (ActionStart->Update())
        ActionProgramExecute();
}

// ---------------------------------------------------------------- opening

int RunFirmwareLoader(QWidget* parent, TThreadBase* deviceThread, TFirmwareLoaderServices services)
{
    // The device thread parks with its port closed before the loader opens
    // its own, and goes on only once the loader's port is closed again.
    class PauseDevice {
    public:
        explicit PauseDevice(TThreadBase* d)
            : m_device(d)
        {
            // Without a device thread there is nothing to pause, and both ends of this guard do
            // nothing.
            if (m_device)
                m_device->RequestPause(true, 3000);
        }
        ~PauseDevice()
        {
            if (m_device)
                m_device->ReleasePause();
        }
        // A copy would release the same pause a second time when it was destroyed, so copying is
        // ruled out.
        PauseDevice(const PauseDevice&) = delete;
        PauseDevice& operator=(const PauseDevice&) = delete;

    private:
        TThreadBase* m_device;
    } pause(deviceThread);

    // The guarded pointer becomes null if the parent destroys the form while it is open, and the
    // delete below then does nothing.
    QPointer<TFormProgFrm> form = new TFormProgFrm(parent, std::move(services));
    const int result = form->exec();
    // The form must be gone before the function ends: pause is destroyed on return and lets the
    // device thread go on, which may happen only after the loader has given up its port.
    delete form.data(); // threads stopped, port closed, settings written
    return result;
}
