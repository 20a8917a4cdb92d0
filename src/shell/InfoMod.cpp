/*
 * Builds a fixed-size dialog with three groups of read-only edits and fills them from copies of
 * the device's identity. The edits themselves hold the shown text: each refresh reads them into a
 * TInfoFields, lets a DeviceInfo function change that copy and writes the differences back. While
 * the device thread works, OnNextRequest hands it the next code from m_cycle, and OnRequestDone
 * passes the finished code back to m_cycle to learn which group to refresh. Placement is separate:
 * m_layout says which groups show and where, and placeControls turns that into geometry once the
 * captions have their final text.
 */
#include "shell/InfoMod.h"

#include "device/RQDeviceInterface.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <exception>

TInfoForm* InfoForm = nullptr;

namespace {

// The design of the window: groups 257 wide at x = 8, labels right-aligned
// in a column of 118, edits 113 wide at x = 133, rows 24 apart from y = 18.
constexpr int kGroupLeft = 8;
constexpr int kGroupWidth = 257;
constexpr int kLabelLeft = 8;
constexpr int kLabelWidth = 118;
// Labels end at 8 + 118 = 126, which leaves 7 pixels before the edits; the edits end at 133 + 113
// = 246, inside the group's 257.
constexpr int kEditLeft = 133;
constexpr int kEditWidth = 113;
constexpr int kEditHeight = 21;
constexpr int kFirstRow = 18;
constexpr int kRowStep = 24;
constexpr int kClientWidth = 352;
// Four rows: the last starts at 18 + 3 * 24 = 90 and ends at 111, leaving 10 pixels below it.
// kGroupHeight is the same sum for three rows: 18 + 2 * 24 + 21 + 10 = 97.
constexpr int kBaseHeight = 121;
constexpr int kGroupHeight = 97;

// The parent widget owns the edit and deletes it, so callers keep plain pointers. The same holds
// for label() and group().
QLineEdit* field(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    // What the instrument says is shown as it is, in every language.
    e->setProperty("tarvelNoTranslate", true);
    return e;
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QGroupBox* group(QWidget* parent, const char* name, const char* caption)
{
    auto* g = new QGroupBox(QString::fromUtf8(caption), parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

} // namespace

// The order matters: controls are made, then translated, then filled, then placed, because
// placeControls measures the label texts and needs every pointer set. With a null device the Show
// calls work on a default identity.
TInfoForm::TInfoForm(QWidget* owner, TRQDeviceInterface* device) : QDialog(owner), FDevice(device)
{
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(QStringLiteral("Information about device"));
    GroupBox1 = group(this, "GroupBox1", "Base module ");
    BaseMod = field(GroupBox1, "BaseMod");
    Label1 = label(GroupBox1, "Label1", "Modifycation:");
    BaseSer = field(GroupBox1, "BaseSer");
    Label2 = label(GroupBox1, "Label2", "Serial number:");
    BaseSoft = field(GroupBox1, "BaseSoft");
    Label3 = label(GroupBox1, "Label3", "Soft. version:");
    GroupBox3 = group(this, "GroupBox3", "Module DW ");
    Label4 = label(GroupBox3, "Label4", "Modifycation:");
    Label5 = label(GroupBox3, "Label5", "Serial number:");
    ChMod = field(GroupBox3, "ChMod");
    ChSerial = field(GroupBox3, "ChSerial");
    GroupBox2 = group(this, "GroupBox2", "Settings ");
    Label6 = label(GroupBox2, "Label6", "Channel plan:");
    Label7 = label(GroupBox2, "Label7", "TV system:");
    FPlan = field(GroupBox2, "FPlan");
    TVSys = field(GroupBox2, "TVSys");
    Label8 = label(GroupBox2, "Label8", "Audio carrier:");
    AudioEd = field(GroupBox2, "AudioEd");
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Label9 = label(GroupBox3, "Label9", "Type :");
    ChType = field(GroupBox3, "ChType");
    Edit4 = field(GroupBox1, "Edit4", QStringLiteral("TZ-31"));
    Label10 = label(GroupBox1, "Label10", "Type :");

    FormCreate();
    // Edit4 carries the no-translate property that field() sets, so its fixed text goes through
    // TranslateText here.
    Edit4->setText(TranslateText("TZ-31"));
    GroupBox1->setTitle(TranslateText("Base module ") + u' ');
    // The window opens with what the thread already holds (it idles now);
    // the arrangement for the device is made from the same copy.
    m_opening = identity();
    // Each Show call takes a copy of its own through identity(). m_opening is kept for
    // ArrangeForDevice, so answers that arrive later do not change the arrangement.
    ShowDeviceSettings();
    ShowModuleData();
    ShowBaseModule();
    // A default layout serves until ArrangeForDevice replaces it.
    m_layout = DeviceInfo::TInfoLayout{};
    placeControls();
}

void TInfoForm::FormCreate()
{
    TranslateForm(this);
}

void TInfoForm::FormShow()
{
    Button1->setFocus();
}

// Runs at every showing, not just the first, so the focus goes back to the OK button each time.
void TInfoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TInfoForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintFormBackground(this, p);
}

TDeviceIdentity TInfoForm::identity() const
{
    return FDevice ? TDeviceIdentity::Of(*FDevice) : TDeviceIdentity{};
}

// Takes all ten texts, so that a refresh of one group can write the whole set back without losing
// what the other groups show.
TInfoFields TInfoForm::fields() const
{
    TInfoFields f;
    f.Edit4 = Edit4->text();
    f.BaseMod = BaseMod->text();
    f.BaseSer = BaseSer->text();
    f.BaseSoft = BaseSoft->text();
    f.ChType = ChType->text();
    f.ChMod = ChMod->text();
    f.ChSerial = ChSerial->text();
    f.FPlan = FPlan->text();
    f.TVSys = TVSys->text();
    f.AudioEd = AudioEd->text();
    return f;
}

void TInfoForm::setFields(const TInfoFields& f)
{
    const std::pair<QLineEdit*, const QString*> all[] = {
        {Edit4, &f.Edit4},   {BaseMod, &f.BaseMod}, {BaseSer, &f.BaseSer}, {BaseSoft, &f.BaseSoft},
        {ChType, &f.ChType}, {ChMod, &f.ChMod},     {ChSerial, &f.ChSerial}, {FPlan, &f.FPlan},
        {TVSys, &f.TVSys},   {AudioEd, &f.AudioEd}};
    for (const auto& [edit, text] : all) {
        // An unchanged edit is left alone, because setText would drop the user's selection and
        // cursor position on every refresh.
        if (edit->text() != *text) {
            edit->setText(*text);
            // setText leaves the cursor at the end; moving it to 0 shows the start of a text
            // longer than the edit.
            edit->setCursorPosition(0);
        }
    }
}

// The identity is copied inside the try, so a failure there is handled like one in the formatting:
// the three module fields go blank rather than stay half updated. A blank ChType also changes what
// OnNextRequest tells m_cycle.
void TInfoForm::ShowModuleData()
{
    TInfoFields f = fields();
    try {
        DeviceInfo::ShowModuleData(f, identity());
    } catch (const std::exception&) {
        f.ChType.clear();
        f.ChMod.clear();
        f.ChSerial.clear();
    }
    setFields(f);
}

void TInfoForm::ShowBaseModule()
{
    TInfoFields f = fields();
    try {
        DeviceInfo::ShowBaseModule(f, identity());
    } catch (const std::exception&) {
        f.BaseMod.clear();
        f.BaseSer.clear();
        f.BaseSoft.clear();
    }
    setFields(f);
}

void TInfoForm::ShowDeviceSettings()
{
    TInfoFields f = fields();
    try {
        // The decimal separator is asked for at each refresh, not stored.
        DeviceInfo::ShowDeviceSettings(f, identity(), TextFormat::SystemDecimalSeparator());
    } catch (const std::exception&) {
        f.AudioEd.clear();
        f.TVSys.clear();
        f.FPlan.clear();
    }
    setFields(f);
}

// Fills in the code of the thread's next request. Whether ChType holds text is read from the edit
// itself, so the choice depends on the result of the last ShowModuleData.
void TInfoForm::OnNextRequest(TDeviceRequestBlock* block)
{
    const DeviceInfo::TInfoCycle::Handout h = m_cycle.Next(!ChType->text().isEmpty());
    block->Code = h.code;
    // Everything has been asked: the thread idles without asking until the
    // main window's handler is back.
    if (h.clearSlot && FDevice)
        FDevice->OnNeedRequest = nullptr;
}

// The argument is not used: the finished request is identified by the code still standing in the
// device's FRequest. A result of Done that matches no case leaves the window as it is.
void TInfoForm::OnRequestDone(int)
{
    if (!FDevice)
        return;
    switch (m_cycle.Done(FDevice->FRequest.Code.load(), FDevice->FUnsupported)) {
    case DeviceInfo::TInfoCycle::Refresh::Module:
        ShowModuleData();
        break;
    case DeviceInfo::TInfoCycle::Refresh::Base:
        ShowBaseModule();
        break;
    case DeviceInfo::TInfoCycle::Refresh::Settings:
        ShowDeviceSettings();
        break;
    }
}

// Works from the identity saved in the constructor, then places everything anew, since visibility,
// tops and client height all come from m_layout.
void TInfoForm::ArrangeForDevice()
{
    m_layout = DeviceInfo::ArrangeForDevice(m_opening.deviceType, m_opening.unsupported);
    GroupBox1->setTitle(TranslateText(m_layout.baseCaption) + u' ');
    placeControls();
}

// Keeps the design's margins while sizes grow. With a font 20 high, edits become 26, the row step
// 29 and the first row 24; the base group gains 6 + 3 * 5 + 5 = 26 and is 147 high, still 10
// pixels below its last edit.
void TInfoForm::placeControls()
{
    const QFontMetrics fm(font());
    // The design's measures, grown where the font or a translation needs more.
    const int editHeight = std::max(kEditHeight, fm.height() + 6);
    const int rowStep = editHeight + (kRowStep - kEditHeight);
    const int firstRow = std::max(kFirstRow, fm.height() + 4);
    // One width serves all three groups, so the edits stay in one column; labels of hidden groups
    // count too. A widest text of 134 gives 140, so dx is 22 and the edits move from 133 to 155.
    int labelWidth = kLabelWidth;
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10})
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(l->text()) + 6);
    const int dx = labelWidth - kLabelWidth;
    const int groupWidth = kGroupWidth + dx;

    struct Group {
        QGroupBox* box;
        bool visible;
        int designTop;
        int designHeight;
        std::vector<std::pair<QLabel*, QLineEdit*>> rows;
    };
    std::vector<Group> groups = {
        {GroupBox1, m_layout.baseVisible, m_layout.baseTop, kBaseHeight,
         {{Label10, Edit4}, {Label1, BaseMod}, {Label2, BaseSer}, {Label3, BaseSoft}}},
        {GroupBox3, m_layout.moduleVisible, m_layout.moduleTop, kGroupHeight,
         {{Label9, ChType}, {Label4, ChMod}, {Label5, ChSerial}}},
        {GroupBox2, m_layout.settingsVisible, m_layout.settingsTop, kGroupHeight,
         {{Label6, FPlan}, {Label7, TVSys}, {Label8, AudioEd}}},
    };
    // The shift below adds up the growth of the groups above, so they must be handled from top to
    // bottom, whatever order the layout puts them in.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.designTop < b.designTop; });
    int shift = 0;
    for (Group& g : groups) {
        const int rows = int(g.rows.size());
        const int extra = (firstRow - kFirstRow) + (rows - 1) * (rowStep - kRowStep) + (editHeight - kEditHeight);
        g.box->setVisible(g.visible);
        g.box->setGeometry(kGroupLeft, g.designTop + shift, groupWidth, g.designHeight + extra);
        for (int i = 0; i < rows; ++i) {
            const int y = firstRow + i * rowStep;
            g.rows[std::size_t(i)].first->setGeometry(kLabelLeft, y, labelWidth, editHeight);
            g.rows[std::size_t(i)].second->setGeometry(kEditLeft + dx, y, kEditWidth, editHeight);
        }
        // A hidden group takes no room and pushes nothing down. If the two upper groups grow by 26
        // and 21, the third starts 47 lower.
        if (g.visible)
            shift += extra;
    }
    const int buttonWidth = std::max(73, fm.horizontalAdvance(Button1->text()) + 20);
    Button1->setGeometry(kGroupLeft + groupWidth + 8, 14, buttonWidth, std::max(25, fm.height() + 10));
    // right() is the last pixel inside the button, so with the design's sizes 273 + 73 - 1 + 7
    // gives exactly 352.
    const int width = std::max(kClientWidth + dx, Button1->geometry().right() + 7);
    setFixedSize(width, m_layout.clientHeight + shift);
}
