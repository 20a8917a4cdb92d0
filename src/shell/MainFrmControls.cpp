// The main window's controls: the actions and their handlers, the
// components, the tool panel, the status bar, the menus and their look.
#include "shell/MainFrm.h"

#include "device/DeviceGlobals.h"
#include "displays/GraphScreen.h"
#include "platform/GlobalTexts.h"
#include "platform/StatusLine.h"
#include "shell/Painting.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using ColorText::toQColor;

// Builds the window's actions, panels, status bar and menus, and paints the menu bar's titles.
// buildActions has to run first, because the tool panel, the status bar and the menus all place
// its actions on their buttons and items. buildComponents then lays out the window and itself
// calls buildToolPanel and buildStatusBar, while buildMenus keeps two menu pointers that
// bindDisplayMenus needs once there is a spectrum display. A click on a button or menu item
// reaches its action, whose OnExecute lambda calls the matching handler method, usually through
// guarded. TMainMenuStyle draws each title with the text that MenuTitleCaption makes.
QString MenuTitleCaption(const QString& caption)
{
    // Everything from the first parenthesis on is dropped, then every ampersand: "&File(&F)"
    // becomes "File". A space before the parenthesis stays, and a caption without one only loses
    // its ampersands.
    const qsizetype paren = caption.indexOf(u'(');
    QString text = paren >= 0 ? caption.left(paren) : caption;
    text.remove(u'&');
    return text;
}

namespace {

// The menu bar's own look: each title on the window colour, the selected one
// white on blue, the text 10 pixels in from the left; the last title ("?")
// fills the rest of the bar with the window colour.
class TMainMenuStyle : public QProxyStyle {
public:
    // The form is only borrowed. Its colour, font and width are read anew at each paint, so it
    // must outlive the style.
    explicit TMainMenuStyle(TForm1* form) : m_form(form) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuBarEmptyArea) {
            p->fillRect(option->rect, toQColor(m_form->WindowColor()));
            return;
        }
        // The cast gives null when the option is of another type; such calls, and elements other
        // than menu bar titles, go on to the base style unchanged.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuBarItem || !item) {
            QProxyStyle::drawControl(element, option, p, widget);
            return;
        }
        constexpr int margin = 10;
        QRect r = item->rect;
        const auto* bar = qobject_cast<const QMenuBar*>(widget);
        // The option does not say which action it belongs to, so the title is recognised by
        // comparing its rectangle with the bar's geometry. The isEmpty() test must come before
        // lastVisible(), which takes the last element of the list.
        const bool last = bar && !bar->actions().isEmpty() && item->rect == bar->actionGeometry(lastVisible(bar));
        if (last) {
            // The band is measured in the form's width, not the title's: on a form 800 wide, a
            // title starting at 300 gets a band of 504 pixels.
            QRect band(r.left(), r.top(), m_form->width() + 4 - r.left(), r.height());
            p->fillRect(band, toQColor(m_form->WindowColor()));
        }
        // A selected but disabled title keeps the plain colours. A sunken one, whose menu is open,
        // turns blue whatever its other states.
        const bool selected = (item->state & State_Selected) && (item->state & State_Enabled);
        const bool sunken = item->state & State_Sunken;
        const QColor blue(49, 106, 197);
        QColor back = toQColor(m_form->WindowColor());
        QColor text = Qt::black;
        if (selected || sunken) {
            back = blue;
            text = Qt::white;
        }
        // The first title keeps its left edge and gains 5 pixels on the right; the others move 5
        // pixels right as a whole. With titles starting at 0 and 60, the fill starts at 0 and 65.
        if (bar && !bar->actions().isEmpty() && item->rect == bar->actionGeometry(bar->actions().first()))
            r.setRight(r.right() + margin / 2);
        else
            r.translate(margin / 2, 0);
        p->fillRect(r, back);
        p->setPen(text);
        // The painter and the metrics below must use the same font, or the vertical centring would
        // be worked out for another text height.
        p->setFont(m_form->font());
        const QString caption = MenuTitleCaption(item->text);
        const QFontMetrics fm(m_form->font());
        // Text is placed from item->rect, not from the shifted r, so it starts 10 pixels into
        // every title alike. In a title 22 high with a font 16 high, it begins 3 pixels below the
        // top.
        const int y = item->rect.top() + (item->rect.height() - fm.height()) / 2;
        p->drawText(QRect(item->rect.left() + margin, y, item->rect.width() + margin, fm.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        // The base style measures first, and only menu bar titles are widened: 50 pixels become
        // 60. Every other kind of content keeps its size.
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuBarItem)
            s.setWidth(s.width() + 10); // room for the text's left margin
        return s;
    }

private:
    // Searches from the end, so that a hidden menu at the end does not take over the role of last
    // title. With no visible action it falls back to the last in the list, which therefore must
    // not be empty.
    static QAction* lastVisible(const QMenuBar* bar)
    {
        const QList<QAction*> list = bar->actions();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return list.last();
    }
    TForm1* m_form;
};

// A panel of the status bar: a label in a box that is at least its design
// width and never narrower than its text (TStatusPanel).
QLabel* statusPanel(QWidget* parent, const char* name, int minWidth)
{
    // The caller gets the inner label, to set its text and alignment. The box around it, which
    // holds the width rules, is reached again with TStatusPanel::Of(label).
    auto* box = new TStatusPanel(parent, minWidth);
    QLabel* l = box->Label();
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setProperty("tarvelNoTranslate", true);
    return l;
}

QLabel* header(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    // A label does not paint its own background by default; without this the Window colour set
    // below would not show.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128)); // navy
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

// The checkable flag and the text last only for buttons without a default action.
// setDefaultAction() later replaces both with those of the action.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(false);
    b->setMinimumSize(28, 24);
    return b;
}

} // namespace

void TForm1::buildActions()
{
    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    // Takes the member pointer by reference and fills it in. An omitted key is an empty sequence,
    // so no shortcut is set.
    auto add = [this](TAction*& a, const char* name, const char* text, const QKeySequence& key = {}) {
        a = ActionList1->add(QString::fromLatin1(name), QString::fromUtf8(text));
        a->setToolTip(QString::fromUtf8(text));
        if (!key.isEmpty())
            a->setShortcut(key);
        // Adding the action to the window itself keeps its shortcut working even when it sits in
        // no menu or on no button.
        addAction(a);
    };
    add(ActionOpenFile, "ActionOpenFile", "Open", QKeySequence(Qt::CTRL | Qt::Key_O));
    add(ActionSaveFile, "ActionSaveFile", "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    add(ActionSaveAs, "ActionSaveAs", "Save as...");
    add(ActionShowOptions, "ActionShowOptions", "Options", QKeySequence(Qt::CTRL | Qt::Key_N));
    add(ActionExit, "ActionExit", "Exit", QKeySequence(Qt::ALT | Qt::Key_F4));
    add(ActionSelectPlan, "ActionSelectPlan", "Selection of a channel plan", QKeySequence(Qt::Key_F2));
    add(ActionShowChanDiagramm, "ActionShowChanDiagramm", "Chart");
    add(ActionShowChanTable, "ActionShowChanTable", "Table");
    // Visible texts are not unique: "Chart" and "Table" each belong to a channel action and a
    // frequency action. Only the object name tells them apart.
    add(ActionShowFreqDiagramm, "ActionShowFreqDiagramm", "Chart");
    add(ActionShowFreqTable, "ActionShowFreqTable", "Table");
    add(ActionShowLabels, "ActionShowLabels", "Markers panel");
    add(ActionShowFreqLabels, "ActionShowFreqLabels", "Frequency markers");
    add(ActionScan, "ActionScan", "Scanning");
    add(ActionhScan, "ActionhScan", "Scanning");
    add(ActionRepScan, "ActionRepScan", "Continuos scanning");
    add(ActionHRepScan, "ActionHRepScan", "Continuos scanning");
    add(ActionStop, "ActionStop", "Stop");
    add(ActionHStop, "ActionHStop", "Stop");
    add(ActionReload, "ActionReload", "Reload");
    add(ActionChangePlans, "ActionChangePlans", "Channel plans", QKeySequence(Qt::Key_F4));
    add(ActionShowNBList, "ActionShowNBList", "Data Logger", QKeySequence(Qt::Key_F5));
    add(ActionDigitalMeasure, "ActionDigitalMeasure", "Digital measuring", QKeySequence(Qt::Key_F6));
    add(ActionTVSystems, "ActionTVSystems", "TV systems", QKeySequence(Qt::Key_F7));
    add(ActionShowDevInfo, "ActionShowDevInfo", "Information about device");
    add(ActionShowCalibr, "ActionShowCalibr", "Calibration table");
    add(ActionGetDynamicTest, "ActionGetDynamicTest", "Reading results of the dynamic test");
    add(ActionGetTempTable, "ActionGetTempTable", "Show temperature table");
    add(ActionShowTemper, "ActionShowTemper", "Temperature test");
    add(ActionStoreNBList, "ActionStoreNBList", "Store Data Logger pages", QKeySequence(Qt::Key_F8));
    add(ActionContent, "ActionContent", "Contents", QKeySequence(Qt::Key_F1));
    add(ActionAbout, "ActionAbout", "About...");
    add(ActionDvbC, "ActionDvbC", "DVB-C");
    add(ActionDvbT, "ActionDvbT", "DVB-T");

    // Qt flips the mark of a checkable action when the user triggers it, before its handler runs.
    // Each of these seven also has an update handler assigned below.
    for (TAction* a : {ActionRepScan, ActionHRepScan, ActionScan, ActionhScan, ActionStop, ActionHStop,
                       ActionShowLabels})
        a->setCheckable(true);
    // The two repeat-scan actions share their execute and update handlers, so they start in the
    // same state.
    ActionHRepScan->setChecked(true);
    ActionRepScan->setChecked(true);

    // Both helpers copy fn into the stored lambda, so it outlives this method, and drop the action
    // argument. A handler shared by two actions is therefore not told which one called it.
    auto on = [](TAction* a, std::function<void()> fn) { a->OnExecute = [fn](TAction*) { fn(); }; };
    auto upd = [](TAction* a, std::function<void()> fn) { a->OnUpdate = [fn](TAction*) { fn(); }; };
    on(ActionShowOptions, [this] { guarded([this] { ActionShowOptionsExecute(); }); });
    // Exit, the two stop actions and all update handlers are called directly; the other execute
    // handlers go through guarded.
    on(ActionExit, [this] { ActionExitExecute(); });
    on(ActionContent, [this] { guarded([this] { ActionContentExecute(); }); });
    on(ActionAbout, [this] { guarded([this] { ActionAboutExecute(); }); });
    on(ActionShowLabels, [this] { guarded([this] { ActionShowLabelsExecute(); }); });
    upd(ActionShowLabels, [this] { ActionShowLabelsUpdate(); });
    on(ActionShowFreqDiagramm, [this] { guarded([this] { ActionShowFreqDiagrammExecute(); }); });
    on(ActionShowFreqTable, [this] { guarded([this] { ActionShowFreqTableExecute(); }); });
    on(ActionShowChanDiagramm, [this] { guarded([this] { ActionShowChanDiagrammExecute(); }); });
    on(ActionShowChanTable, [this] { guarded([this] { ActionShowChanTableExecute(); }); });
    on(ActionShowFreqLabels, [this] { guarded([this] { ActionShowFreqLabelsExecute(); }); });
    upd(ActionShowFreqLabels, [this] { ActionShowFreqLabelsUpdate(); });
    upd(ActionChangePlans, [this] { ActionChangePlansUpdate(); });
    // This update changes nothing on the action itself. It uses the update round to refresh
    // LinkAlive, which is true as long as TypePanel holds text. TypePanel is made in
    // buildStatusBar, so no update may run before that.
    upd(ActionOpenFile, [this] { LinkAlive = !TypePanel->text().isEmpty(); });
    upd(ActionScan, [this] { ActionScanUpdate(); });
    upd(ActionhScan, [this] { ActionScanUpdate(); });
    upd(ActionRepScan, [this] { ActionRepScanUpdate(); });
    upd(ActionHRepScan, [this] { ActionRepScanUpdate(); });
    upd(ActionStop, [this] { ActionStopUpdate(); });
    upd(ActionHStop, [this] { ActionStopUpdate(); });
    on(ActionStop, [this] { ActionStopExecute(); });
    on(ActionHStop, [this] { ActionStopExecute(); });
    // The scan and stop actions come in pairs, one for the Device menu and one for the tool panel,
    // each pair with the same handlers. A change to one registration belongs in its twin too.
    on(ActionScan, [this] { guarded([this] { ActionScanExecute(); }); });
    on(ActionhScan, [this] { guarded([this] { ActionScanExecute(); }); });
    on(ActionRepScan, [this] { guarded([this] { ActionRepScanExecute(); }); });
    on(ActionHRepScan, [this] { guarded([this] { ActionRepScanExecute(); }); });
    on(ActionReload, [this] { guarded([this] { ActionReloadExecute(); }); });
    on(ActionSelectPlan, [this] { guarded([this] { ActionSelectPlanExecute(); }); });
    on(ActionTVSystems, [this] { guarded([this] { ActionTVSystemsExecute(); }); });
}

void TForm1::buildComponents()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientPanel"));
    setCentralWidget(client);
    auto* v = new QVBoxLayout(client);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(3);

    auto* top = new QWidget(client);
    top->setObjectName(QStringLiteral("ToolPanel"));
    // Puts the actions on its buttons, so buildActions must have run by now.
    buildToolPanel(top);
    v->addWidget(top);

    auto* middle = new QWidget(client);
    middle->setObjectName(QStringLiteral("WorkPanel"));
    auto* h = new QHBoxLayout(middle);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    Splitter1 = new QSplitter(Qt::Vertical, middle);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Otherwise the user could drag the handle until a pane vanished, in spite of the minimum
    // heights of 60 and 120 set below.
    Splitter1->setChildrenCollapsible(false);
    ChanlsPanel = new QWidget(Splitter1);
    ChanlsPanel->setObjectName(QStringLiteral("ChanlsPanel"));
    ChanlsPanel->setMinimumHeight(60);
    auto* cl = new QVBoxLayout(ChanlsPanel);
    cl->setContentsMargins(0, 0, 0, 0);
    Panel3 = new QWidget(Splitter1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setMinimumHeight(120);
    auto* pl = new QVBoxLayout(Panel3);
    pl->setContentsMargins(0, 0, 0, 0);
    Splitter1->addWidget(ChanlsPanel);
    Splitter1->addWidget(Panel3);
    // The indexes follow the order of the two addWidget() calls above. The upper pane keeps its
    // height and the lower one takes the growth: 100 pixels more go to Panel3.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    h->addWidget(Splitter1, 1);
    LabelsPanel = new QWidget(middle);
    LabelsPanel->setObjectName(QStringLiteral("LabelsPanel"));
    LabelsPanel->setFixedWidth(190);
    auto* ll = new QVBoxLayout(LabelsPanel);
    ll->setContentsMargins(0, 0, 0, 0);
    // A hidden widget gets no room in a layout, so the splitter has the full width until this
    // panel is shown and takes its 190 pixels.
    LabelsPanel->hide();
    h->addWidget(LabelsPanel);
    v->addWidget(middle, 1);

    ListBox2 = new QListWidget(client);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setToolTip(QStringLiteral("Transferred"));
    ListBox2->setFixedHeight(110);
    ListBox2->setProperty("tarvelNoTranslate", true);
    {
        QPalette pal = ListBox2->palette();
        pal.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        ListBox2->setPalette(pal);
    }
    connect(ListBox2, &QListWidget::itemClicked, this, [this] { guarded([this] { ListBox2Click(); }); });
    // While hidden, the list leaves its 110 pixels to the work panel, the only row with a stretch
    // factor.
    ListBox2->hide();
    v->addWidget(ListBox2);

    buildStatusBar();

    // Belongs to the window but to no layout, and is hidden. The order of the items fixes their
    // indexes: 0 is the channel table, which is current at the start, and 1 the channel plan.
    ChanSourceList = new QComboBox(this);
    ChanSourceList->setObjectName(QStringLiteral("ChanSourceList"));
    ChanSourceList->addItems({QStringLiteral("Channel table"), QStringLiteral("Channel plan")});
    ChanSourceList->hide();

    // Left stopped and without an interval. Started with the default of 0, it would fire on every
    // pass of the event loop, so an interval has to be set first.
    TermoTimer = new QTimer(this);
    TermoTimer->setObjectName(QStringLiteral("TermoTimer"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Ticks once a second, but the first timeout can only arrive when control is back in the event
    // loop, not while the controls are still being built.
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

void TForm1::buildToolPanel(QWidget* parent)
{
    auto* h = new QHBoxLayout(parent);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);

    // Makes one titled block, header above and an empty row below, and returns both: the box as
    // parent for the controls, the row to line them up in. Blocks stand from left to right in the
    // order of the calls.
    auto group = [parent, h](const char* name, const char* headerName, const char* title) {
        auto* box = new QWidget(parent);
        box->setObjectName(QString::fromLatin1(name));
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(header(box, headerName, title));
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        v->addLayout(row);
        h->addWidget(box);
        return std::pair{box, row};
    };

    auto [scanBox, scanRow] = group("ScanPanel", "ScanHeader", "Scaning");
    SpeedButton2 = toolButton(scanBox, "SpeedButton2", QString(), false);
    SpeedButton1 = toolButton(scanBox, "SpeedButton1", QString(), true);
    SpeedButton3 = toolButton(scanBox, "SpeedButton3", QString(), true);
    // The button takes over the action's text, hint, enabled state and check mark. SpeedButton2
    // was made not checkable, yet becomes so here because ActionhScan is.
    SpeedButton2->setDefaultAction(ActionhScan);
    SpeedButton1->setDefaultAction(ActionRepScan);
    SpeedButton3->setDefaultAction(ActionHStop);
    ActionhScan->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    // The icon is set on the action, not on the button. ActionRepScan is also an item of the
    // Device menu, so its icon belongs to both places.
    ActionRepScan->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ActionHStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    for (QToolButton* b : {SpeedButton2, SpeedButton1, SpeedButton3}) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setMinimumSize(34, 24);
        scanRow->addWidget(b);
    }

    auto [attBox, attRow] = group("AttPanel", "AttHeader", "Attenuation, dB");
    Att0 = toolButton(attBox, "Att0", QStringLiteral("0"), true);
    // Go by the captions, not the member names: Att10 is the 20 dB button and Att20 the 40 dB one.
    Att10 = toolButton(attBox, "Att10", QStringLiteral("20"), true);
    Att20 = toolButton(attBox, "Att20", QStringLiteral("40"), true);
    Att0->setToolTip(QStringLiteral("Attenuator 0 dB"));
    Att10->setToolTip(QStringLiteral("Attenuator 20 dB"));
    Att20->setToolTip(QStringLiteral("Attenuator 40 dB"));
    for (QToolButton* b : {Att0, Att10, Att20}) {
        attRow->addWidget(b);
        // The signal is clicked, not toggled, so the setChecked() below and any other change from
        // code do not call AttClick. The buttons are in no exclusive group: Qt flips only the
        // pressed one, and a second click on it would clear it.
        connect(b, &QToolButton::clicked, this, [this, b] { AttClick(b); });
    }
    Att0->setChecked(true);

    auto [unitBox, unitRow] = group("UnitPanel", "UnitHeader", "Unit");
    dB = new QComboBox(unitBox);
    dB->setObjectName(QStringLiteral("dB"));
    // The order fixes the indexes: 0 for TxtDBuV, 1 for TxtDBmV, 2 for TxtDBm.
    dB->addItems({TxtDBuV.text(), TxtDBmV.text(), TxtDBm.text()});
    dB->setProperty("tarvelNoTranslate", true);
    dB->setMinimumWidth(80);
    dB->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    dB->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    unitRow->addWidget(dB);
    // The activated signal comes only from a choice by the user, even of the same line again.
    // Setting the index from code does not run dBChange.
    connect(dB, &QComboBox::activated, this, [this] { guarded([this] { dBChange(); }); });

    auto [chanBox, chanRow] = group("ChannelPanel", "ChannelHeader", "Channel");
    ChanBox = new QComboBox(chanBox);
    ChanBox->setObjectName(QStringLiteral("ChanBox"));
    ChanBox->setMinimumWidth(130);
    // As wide as its longest line: the tool panel never squeezes it.
    ChanBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ChanBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    ChanBox->setProperty("tarvelNoTranslate", true);
    chanRow->addWidget(ChanBox);

    auto [rangeBox, rangeRow] = group("RangePanel", "RangeHeader", "Frequency range");
    // The init-capture copies the pointer under its own name, since rangeBox is a structured
    // binding, which C++17 does not let a lambda capture directly.
    auto freqBox = [rangeBox = rangeBox](const char* name) {
        auto* c = new QComboBox(rangeBox);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        // Text typed into the box is never added to its list, so the list holds only what the code
        // puts there.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(130);
        // The frequency text and the arrow stay whole.
        c->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        c->setProperty("tarvelNoTranslate", true);
        return c;
    };
    LeftFreqChanger = freqBox("LeftFreqChanger");
    RightFreqChanger = freqBox("RightFreqChanger");
    rangeRow->addWidget(LeftFreqChanger);
    rangeRow->addWidget(RightFreqChanger);
    // Both ends of the range share one handler; the box passed along tells it which end was
    // changed.
    for (QComboBox* c : {LeftFreqChanger, RightFreqChanger})
        connect(c, &QComboBox::activated, this, [this, c] { guarded([this, c] { LeftFreqChangerClick(c); }); });

    auto [tvBox, tvRow] = group("TvSystemPanel", "TvSystemHeader", "TV system");
    Panel1 = new QLabel(tvBox);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumWidth(120);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setProperty("tarvelNoTranslate", true);
    tvRow->addWidget(Panel1);

    // Built by hand instead of with group(), because the member has to keep the box and there is
    // no row of controls below the header.
    Panel20 = new QWidget(parent);
    Panel20->setObjectName(QStringLiteral("Panel20"));
    auto* t = new QVBoxLayout(Panel20);
    t->setContentsMargins(0, 0, 0, 0);
    t->setSpacing(2);
    t->addWidget(header(Panel20, "TestHeader", "Test"));
    h->addWidget(Panel20);
    // Takes all spare width at the right end, so the blocks stay packed on the left at their own
    // widths.
    h->addStretch(1);
}

void TForm1::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusLine = new TStatusLine(this);
    bar->setSizeGripEnabled(true);
    ComNamePan = statusPanel(bar, "ComNamePan", 110);
    // A long port name (a stable /dev/serial/by-id one) does not take the
    // status text's room: its middle is left out, the hint holds it whole.
    TStatusPanel::Of(ComNamePan)->SetMaxWidth(180);
    // The design widths 110, 260, 56, 120, 90 and 150 add up to 786 pixels, before the button and
    // the spacing. Width beyond what the panels need goes to MsgPan, the only one added with a
    // stretch factor.
    MsgPan = statusPanel(bar, "MsgPan", 260);
    AttPan = statusPanel(bar, "AttPan", 56);
    CGauge1 = new TStatusGauge(bar);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    // With this range the value is a percentage.
    CGauge1->setRange(0, 100);
    CGauge1->setValue(0);
    CGauge1->setFixedWidth(120);
    CGauge1->setTextVisible(false);
    TypePanel = statusPanel(bar, "TypePanel", 90);
    TypePanel->setAlignment(Qt::AlignCenter);
    TypePanel->setAutoFillBackground(true);
    SerialN = statusPanel(bar, "SerialN", 150);
    SpeedButton4 = toolButton(bar, "SpeedButton4", QStringLiteral("⟳"), false);
    SpeedButton4->setDefaultAction(ActionReload);
    // Set after setDefaultAction(), yet it still reaches the button, which follows later changes
    // of its default action.
    ActionReload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    SpeedButton4->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // All permanent: a hint of a tool button or menu item shown in the status
    // bar never hides the port, the status text or the progress.
    bar->addPermanentWidget(TStatusPanel::Of(ComNamePan));
    bar->addPermanentWidget(TStatusPanel::Of(MsgPan), 1);
    bar->addPermanentWidget(TStatusPanel::Of(AttPan));
    bar->addPermanentWidget(CGauge1);
    bar->addPermanentWidget(TStatusPanel::Of(TypePanel));
    bar->addPermanentWidget(TStatusPanel::Of(SerialN));
    bar->addPermanentWidget(SpeedButton4);
    // The panels paint the window's background behind them themselves: a
    // new status text repaints its panel alone.
    for (QLabel* l : {ComNamePan, MsgPan, AttPan, TypePanel, SerialN})
        TStatusPanel::Of(l)->SetBackdrop(this, [this](QPainter& p, const QRect& area) {
            PaintFormBackground(this, p, area);
        });
}

void TForm1::buildMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto* style = new TMainMenuStyle(this);
    // setStyle() does not take ownership; as a child of the bar the style is deleted along with
    // it. It applies to the bar alone, so the drop-down menus keep the application's style.
    style->setParent(MainMenu1);
    MainMenu1->setStyle(style);
    // Names both the menu and the action that opens it: "N1" for the menu, "N1Item" for its title
    // in the bar.
    auto menu = [this](const char* name, const char* title) {
        QMenu* m = MainMenu1->addMenu(QString::fromUtf8(title));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
        return m;
    };
    QMenu* file = menu("N1", "File");
    // Menus refer to the same action objects as the buttons do, so a change of enabled state, mark
    // or text shows in each place at once.
    file->addAction(ActionOpenFile);
    file->addAction(ActionSaveFile);
    file->addAction(ActionSaveAs);
    file->addAction(ActionShowOptions);
    file->addSeparator();
    file->addAction(ActionExit);

    QMenu* chans = menu("N4", "Channels");
    chans->addAction(ActionSelectPlan);
    chans->addSeparator();
    QMenu* chanReport = chans->addMenu(QStringLiteral("Report"));
    chanReport->setObjectName(QStringLiteral("N5"));
    chanReport->addAction(ActionShowChanDiagramm);
    chanReport->addAction(ActionShowChanTable);
    chans->addSeparator();
    QAction* chanSave = chans->addAction(QStringLiteral("Save as..."));
    chanSave->setObjectName(QStringLiteral("ChanSaveAs"));

    QMenu* spec = menu("N9", "Spectrum");
    QMenu* specReport = spec->addMenu(QStringLiteral("Report"));
    specReport->setObjectName(QStringLiteral("N10"));
    specReport->addAction(ActionShowFreqDiagramm);
    specReport->addAction(ActionShowFreqTable);
    spec->addSeparator();
    QMenu* markers = spec->addMenu(QStringLiteral("Markers"));
    markers->setObjectName(QStringLiteral("N11"));
    markers->addAction(ActionShowLabels);
    // Nothing follows this separator until bindDisplayMenus adds the marker commands. Until then
    // Qt does not draw it, as menus hide separators at their end.
    markers->addSeparator();
    // Kept for bindDisplayMenus, which extends both menus later.
    m_specMenu = spec;
    m_markersMenu = markers;

    QMenu* dev = menu("N12", "Device");
    dev->addAction(ActionScan);
    dev->addAction(ActionRepScan);
    dev->addAction(ActionStop);
    dev->addSeparator();
    dev->addAction(ActionChangePlans);
    dev->addAction(ActionShowNBList);
    dev->addAction(ActionDigitalMeasure);
    dev->addAction(ActionTVSystems);
    dev->addSeparator();
    // The device information is offered in the menu "?"; its item here stays hidden.
    Loader1 = dev->addAction(QStringLiteral("Loader"));
    Loader1->setObjectName(QStringLiteral("Loader1"));

    TeshnologyMenu = menu("TeshnologyMenu", "Technological menu");
    TeshnologyMenu->addAction(ActionShowCalibr);
    TeshnologyMenu->addAction(ActionGetDynamicTest);
    TeshnologyMenu->addAction(ActionGetTempTable);
    INISetting1 = TeshnologyMenu->addAction(QStringLiteral("INI Options"));
    INISetting1->setObjectName(QStringLiteral("INISetting1"));
    INISetting1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    INISetting1->setVisible(false);
    connect(INISetting1, &QAction::triggered, this, [this] { guarded([this] { INISetting1Click(); }); });
    // The item stays hidden, and a hidden action's shortcut does nothing: the
    // window holds a visible action of its own (in no menu) for Ctrl+Alt+I.
    INISettingKey = new QAction(this);
    INISettingKey->setObjectName(QStringLiteral("INISettingKey"));
    INISettingKey->setShortcut(INISetting1->shortcut());
    INISettingKey->setShortcutContext(Qt::WindowShortcut);
    addAction(INISettingKey);
    // Passes the key press on to the hidden item, so both ways end in the one handler,
    // INISetting1Click.
    connect(INISettingKey, &QAction::triggered, INISetting1, &QAction::trigger);
    QMenu* gsk = TeshnologyMenu->addMenu(QStringLiteral("GSK-512 mode"));
    gsk->setObjectName(QStringLiteral("GSK512Mode"));
    gsk->addAction(ActionDvbC);
    gsk->addAction(ActionDvbT);
    TeshnologyMenu->addAction(ActionShowTemper);

    QMenu* help = menu("N15", "?");
    help->addAction(ActionContent);
    help->addSeparator();
    help->addAction(ActionAbout);
    help->addAction(ActionShowDevInfo);

    // Called last, when the bar already holds all the menus above.
    ActionList1->watchMenuBar(MainMenu1);
}

// Needs the menus from buildMenus, and does nothing without a display. It is meant to run once:
// each further call would insert new separators.
void TForm1::bindDisplayMenus()
{
    // The spectrum display's own commands sit in the Spectrum menu, and the
    // main window's report and marker commands in its pop-up menu.
    if (!FGraphDisplay)
        return;
    // Each insertion lands just before the Markers item, so the menu reads Report, separator,
    // separator, Save as, separator, Markers. Qt draws neighbouring separators as one.
    m_specMenu->insertSeparator(m_markersMenu->menuAction());
    m_specMenu->insertAction(m_markersMenu->menuAction(), FGraphDisplay->ActionSaveAs);
    m_specMenu->insertSeparator(m_markersMenu->menuAction());
    // The menu does not own these actions. When one is deleted, Qt takes it out of the menu by
    // itself.
    m_markersMenu->addAction(FGraphDisplay->ActionAddLabelMode);
    m_markersMenu->addAction(FGraphDisplay->ActionDeleteLabel);
    m_markersMenu->addAction(FGraphDisplay->ActionLoadLabels);
    m_markersMenu->addAction(FGraphDisplay->ActionSaveLabelsAs);
    m_markersMenu->addSeparator();
    m_markersMenu->addAction(ActionShowFreqLabels);
    if (FGraphDisplay->PopupMenu1) {
        // The submenu is looked up by object name at any depth below the pop-up menu. If the
        // pop-up or the submenu does not exist, this step is skipped and the main menu is still
        // complete.
        if (auto* n7 = FGraphDisplay->PopupMenu1->findChild<QMenu*>(QStringLiteral("N7"))) {
            n7->addAction(ActionShowFreqLabels);
            // The pop-up is not part of MainMenu1, the bar handed to watchMenuBar, so this submenu
            // is registered on its own.
            ActionList1->watchMenu(n7);
        }
    }
}
