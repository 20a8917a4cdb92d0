// The main window's "TV systems" command end to end against the emulator
// (offscreen): the editor opens modally on the meter's TV system, a channel
// is added and one edited, the system is sent and read back equal, the
// report window shows it, and after closing the channel table follows the
// system written and scanning goes on; a meter that goes silent in the
// middle of the write closes the editor with its message; without a meter
// the editor opens offline. Pictures of the editor, its channel dialog and
// the template choice in Russian and English.
#include "shell/MainFrm.h"

#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqPlans.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "common/TestSupport.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/ChannelTable.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ScreenCursor.h"
#include "platform/ThreadBase.h"
#include "plans/SelectTV.h"
#include "plans/TChanUnit.h"
#include "plans/TVSytemForm.h"
#include "reports/Reports.h"
#include "shell/ShellTestSupport.h"
#include "shell/TvSystemsWindowLink.h"
#include "EventDeadline.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Runs script once a modal window of type T is the active one.
template <class T>
void WhenShown(std::function<void(T&)> script)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, script] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d)
            return;
        timer->stop();
        timer->deleteLater();
        script(*d);
    });
    timer->start();
}

TTvSysInfo FromImage(const emu::TvSystemImage& image)
{
    TTvSysInfo s;
    s.readHeader(reinterpret_cast<const std::uint8_t*>(image.header.constData()));
    for (const QByteArray& c : image.channels)
        s.Channels.push_back(TSysChannel::readFrom(reinterpret_cast<const std::uint8_t*>(c.constData())));
    return s;
}

class MainWindowTvSystems : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        LinkAlive = false;
        savedInfo = TForm1::ShowInfoMessage;
        savedError = TForm1::ShowErrorMessage;
        savedQuestion = TvSystemQuestion;
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& t) { messages << t; };
        TForm1::ShowErrorMessage = [this](QWidget*, const QString& t) { errors << t; };
        TvSystemQuestion = [](QWidget*, const QString&) { return true; };
    }
    void TearDown() override
    {
        w.reset();
        reports.reset();
        RepForm = nullptr;
        TForm1::ShowInfoMessage = savedInfo;
        TForm1::ShowErrorMessage = savedError;
        TvSystemQuestion = savedQuestion;
        SetScreenCursor(TScreenCursor::Default);
        shelltest::WorkFolderTest::TearDown();
    }
    void Open(int readConstantMs = 2000, bool meter = true)
    {
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(145));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        const QString port = meter ? emulator.stablePath() : QDir(tmp.path()).filePath("no-such-port");
        writeIni(QString("[Settings]\r\nPortName=%1\r\n").arg(port));
        TForm1::Parts parts;
        parts.makeDevice = [readConstantMs] { return new TRQDeviceInterface(emu::FastTiming(readConstantMs)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        TForm1::InstallReportWindowServices();
        reports = std::make_unique<TRepForm>();
        RepForm = reports.get();
        w->ConnectReportWindow(reports.get());
        w->show();
        if (meter) {
            ASSERT_TRUE(PumpedWait([&] { return !w->TypePanel->text().isEmpty(); }, emu::kEventDeadlineMs));
            ASSERT_TRUE(PumpedWait([&] { return w->FRequestQueue.empty() && w->ActionTVSystems->isEnabled(); },
                                   emu::kEventDeadlineMs));
        }
    }
    int Count(std::uint8_t command) const
    {
        int n = 0;
        for (const emu::ReceivedFrame& f : emulator.frames())
            n += f.command == command;
        return n;
    }
    static bool Idle(TTVSySEd& ed) { return ed.FRequest() == 0 && ed.FDevice && !ed.FDevice->OnNeedRequest; }
    // A channel after the last row, the first one edited, a new name: the
    // channels' names are ones the meter's system does not hold, the first
    // one's width one it does not have there.
    void AddAndEdit(TTVSySEd& ed)
    {
        const std::vector<emu::TvChannel> held = emu::tvChannelsOf(profile->plans().tvSystem());
        for (const char* name : {"NEW", "S01"}) {
            EXPECT_TRUE(std::none_of(held.begin(), held.end(), [&](const emu::TvChannel& c) { return c.name == name; }))
                << name;
        }
        EXPECT_FALSE(held.empty());
        if (!held.empty()) {
            EXPECT_NE(std::min_element(held.begin(), held.end(), [](const auto& a, const auto& b) {
                          return a.visionIndex < b.visionIndex;
                      })->width, 48);
        }
        ed.SelectRow(ed.FreqView->topLevelItemCount() - 1);
        ed.OnChannelDialog = [](TChanEdForm& d) {
            d.NameEdit->setText("NEW");
            d.CheckButtonClick();
        };
        ed.ActionAddChan->Execute();
        ed.SelectRow(0);
        ed.OnChannelDialog = [](TChanEdForm& d) {
            d.BandwEdit->setText("6");
            d.NameEdit->setText("S01");
            d.CheckButtonClick();
        };
        ed.ActionEditChan->Execute();
        ed.OnChannelDialog = nullptr;
        ed.NameEdit->setText("EDITED");
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TForm1> w;
    std::unique_ptr<TRepForm> reports;
    QStringList messages;
    QStringList errors;
    std::function<void(QWidget*, const QString&)> savedInfo;
    std::function<void(QWidget*, const QString&)> savedError;
    std::function<bool(QWidget*, const QString&)> savedQuestion;
};

} // namespace

TEST_F(MainWindowTvSystems, EditSendReadBackAndTheChannelTableFollows)
{
    Open();
    const int reads = Count(0x19);
    bool ran = false;
    QString openedOn;
    int rowsRead = 0;
    TTvSysInfo sent, readBack;
    int reportRows = 0;
    bool reportModal = false;
    WhenShown<TTVSySEd>([&](TTVSySEd& ed) {
        ran = true;
        openedOn = ed.NameEdit->text();
        EXPECT_EQ(ScreenCursor(), TScreenCursor::Default);
        EXPECT_FALSE(ed.OfflineLabel->isVisible());
        // The meter's system is read at once.
        EXPECT_TRUE(PumpedWait([&] { return Idle(ed); }, emu::kEventDeadlineMs));
        rowsRead = ed.FreqView->topLevelItemCount();
        AddAndEdit(ed);
        EXPECT_TRUE(ed.ActionSaveToDevice->Execute());
        EXPECT_TRUE(PumpedWait([&] { return !ed.WriteInProgress(); }, emu::kEventDeadlineMs));
        sent = ed.FTvSys;
        // The report of the system, in the report window over the editor.
        WhenShown<TRepForm>([&](TRepForm& r) {
            reportModal = true;
            reportRows = r.Prepared() ? r.Prepared()->pageCount() : 0;
            r.close();
        });
        ed.ActionShowReport->Execute();
        // Read back.
        EXPECT_TRUE(PumpedWait([&] { return Idle(ed); }, emu::kEventDeadlineMs));
        ed.ShowTvSystem(TTvSysInfo{});
        EXPECT_TRUE(ed.ActionLoadFromDevice->Execute());
        EXPECT_TRUE(PumpedWait([&] { return Idle(ed); }, emu::kEventDeadlineMs));
        readBack = ed.FTvSys;
        ed.reject();
    });
    // What the meter holds when the editor opens.
    const TTvSysInfo meters = FromImage(profile->plans().tvSystem());
    ASSERT_FALSE(meters.Channels.empty());
    const int levels = scan->asked().levelRequests;
    w->ActionTVSystems->Execute();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(openedOn, meters.nameText());
    EXPECT_EQ(rowsRead, int(meters.Channels.size()));
    EXPECT_EQ(Count(0x19), reads + 2);
    EXPECT_EQ(Count(0x1B), 1);
    ASSERT_EQ(sent.Channels.size(), meters.Channels.size() + 1);
    EXPECT_EQ(sent.Channels.front().nameText(), "S01");
    EXPECT_EQ(sent.Channels.front().Band, 48);
    EXPECT_EQ(sent.Channels.back().nameText(), "NEW");
    EXPECT_EQ(readBack, sent);
    EXPECT_EQ(FromImage(profile->plans().tvSystem()), sent);
    EXPECT_TRUE(reportModal);
    EXPECT_GE(reportRows, 1);
    EXPECT_FALSE(reports->isVisible());
    EXPECT_EQ(reports->windowModality(), Qt::NonModal);

    // The channel table is the system written, and the main window shows it.
    EXPECT_EQ(ChanalsDisplay->FTVSystemNo, -1);
    EXPECT_EQ(FreqAndChannTable().FChanCount(), int(sent.Channels.size()));
    EXPECT_EQ(w->Panel1->text(), "EDITED");
    EXPECT_EQ(w->FDevice->TvSystemCopy(), sent);
    // The instrument is back with the main window: scanning goes on.
    ASSERT_TRUE(PumpedWait([&] { return scan->asked().levelRequests > levels; }, emu::kEventDeadlineMs));
    EXPECT_EQ(ScreenCursor(), TScreenCursor::Default);
}

TEST_F(MainWindowTvSystems, AMeterSilentInTheMiddleOfTheWriteClosesTheEditorWithItsMessage)
{
    Open(400);
    emulator.setFault(0x1B, emu::Fault{emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    bool ran = false;
    WhenShown<TTVSySEd>([&](TTVSySEd& ed) {
        ran = true;
        EXPECT_TRUE(PumpedWait([&] { return Idle(ed); }, emu::kEventDeadlineMs));
        AddAndEdit(ed);
        EXPECT_TRUE(ed.ActionSaveToDevice->Execute());
        // A minute at most: the editor must close by itself.
        QTimer::singleShot(60000, &ed, [&ed] { ed.done(-1); });
    });
    w->ActionTVSystems->Execute();
    ASSERT_TRUE(ran);
    EXPECT_EQ(messages, QStringList{"Connect loss TV system"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(ScreenCursor(), TScreenCursor::Default);
    // The main window took the instrument back as after a loss of its own:
    // the scan that ran before is not given back.
    EXPECT_EQ(w->FStandingRequest, 0);
    EXPECT_FALSE(w->SpeedButton1->isChecked());
    // The meter answers again: it is identified, and one press scans.
    emulator.clearFaults();
    ASSERT_TRUE(PumpedWait([&] { return w->MeterIdentified(); }, emu::kEventDeadlineMs));
    const int levels = scan->asked().levelRequests;
    const int spectra = scan->asked().spectrumRequests;
    EXPECT_TRUE(w->ActionRepScan->Execute());
    ASSERT_TRUE(PumpedWait([&] {
        return scan->asked().levelRequests > levels || scan->asked().spectrumRequests > spectra;
    }, emu::kEventDeadlineMs));
}

// The adapter pulled out in the middle of the write: the editor hears of it
// as of a silent meter; plugged in again, the meter is identified and the
// main window waits for the user.
TEST_F(MainWindowTvSystems, ACablePulledInTheMiddleOfTheWriteClosesTheEditorWithItsMessage)
{
    Open();
    // Three bytes of the answer's header: the write never hears its verdict.
    emulator.setFault(0x1B, emu::Fault{emu::FaultKind::CutThenHangUp, 3, 0, 0xFFFF, 1});
    bool ran = false;
    WhenShown<TTVSySEd>([&](TTVSySEd& ed) {
        ran = true;
        EXPECT_TRUE(PumpedWait([&] { return Idle(ed); }, emu::kEventDeadlineMs));
        AddAndEdit(ed);
        EXPECT_TRUE(ed.ActionSaveToDevice->Execute());
        // A minute at most: the editor must close by itself.
        QTimer::singleShot(60000, &ed, [&ed] { ed.done(-1); });
    });
    w->ActionTVSystems->Execute();
    ASSERT_TRUE(ran);
    EXPECT_EQ(messages, QStringList{"Connect loss TV system"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(w->FStandingRequest, 0);
    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(PumpedWait([&] { return w->MeterIdentified(); }, emu::kEventDeadlineMs));
    const int levels = scan->asked().levelRequests;
    const int spectra = scan->asked().spectrumRequests;
    EXPECT_TRUE(w->ActionRepScan->Execute());
    ASSERT_TRUE(PumpedWait([&] {
        return scan->asked().levelRequests > levels || scan->asked().spectrumRequests > spectra;
    }, emu::kEventDeadlineMs));
}

TEST_F(MainWindowTvSystems, WithoutAMeterTheEditorOpensOfflineOnTheThreadsCopy)
{
    Open(2000, false);
    // The first failed connection offers the command.
    ASSERT_TRUE(PumpedWait([&] { return w->ActionTVSystems->isEnabled(); }, emu::kEventDeadlineMs));
    ASSERT_FALSE(LinkAlive.load());
    bool ran = false;
    WhenShown<TTVSySEd>([&](TTVSySEd& ed) {
        ran = true;
        EXPECT_TRUE(ed.OfflineLabel->isVisible());
        EXPECT_EQ(ed.FRequest(), 0);
        EXPECT_EQ(ed.FreqView->topLevelItemCount(), 0);
        EXPECT_EQ(ed.NameEdit->text(), "");
        ed.UpdateActions();
        EXPECT_FALSE(ed.ActionSaveToDevice->isEnabled());
        EXPECT_FALSE(ed.ActionLoadFromDevice->isEnabled());
        EXPECT_TRUE(ed.ActionAddChan->isEnabled());
        ed.reject();
    });
    w->ActionTVSystems->Execute();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Count(0x19), 0);
}

// The windows as users see them, in both languages. TARVEL_SCREENSHOT_DIR
// keeps the pictures.
TEST_F(MainWindowTvSystems, PicturesOfTheEditorTheChannelDialogAndTheTemplateChoice)
{
    QTemporaryDir pictures;
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString dir = env.isEmpty() ? pictures.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    const QString font = UIFontName;
    UIFontName = QStringLiteral("DejaVu Sans");
    QApplication::setFont(QFont(UIFontName, 9));
    const QLocale locale;
    // The main window sets the colours every window paints with.
    TForm1::Parts parts;
    parts.deviceThread = false;
    w = std::make_unique<TForm1>(nullptr, parts);

    TTvSysInfo sys;
    sys.AudioShift = 52;
    sys.setNameText(QStringLiteral("CABLE D/K"));
    for (int k = 0; k < 30; ++k) {
        TSysChannel c;
        c.Freq = std::uint16_t(398 + 64 * k);
        c.Band = 64;
        c.setNameText(k < 10 ? QString("S%1").arg(k + 1, 2, 10, QChar('0')) : QString::number(k + 11));
        sys.Channels.push_back(c);
    }
    struct Case {
        const char* lang;
        const char* title;
        const char* offline;
        const char* header;
        const char* dialogTitle;
        const char* standard;
    } const cases[] = {
        {"ru", "Редактор ТВ системы", "Автономный режим", "Несущая, МГц", "Свойства канала", "Стандартный:"},
        {"en", "TV system editor", "Offline mode", "Vision carrier, MHz", "Channel properties", "Standard:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        LoadLanguage(testsupport::binDir() + "/Locale", c.lang);
        TranslateGlobalTexts();
        QLocale::setDefault(QLocale(QString::fromLatin1(c.lang) == u"ru" ? "ru_RU" : "en_US"));
        const TTvWindowServices services = TvSystemWindowServices(nullptr, nullptr);
        const QString lang = QString::fromLatin1(c.lang);

        // The editor offline, with a system and a selected row.
        LinkAlive = false;
        {
            TTVSySEd ed(nullptr, nullptr, services);
            ed.ShowTvSystem(sys);
            ed.show();
            ed.SelectRow(3);
            QApplication::processEvents();
            EXPECT_EQ(ed.windowTitle(), QString::fromUtf8(c.title));
            EXPECT_EQ(ed.OfflineLabel->text(), QString::fromUtf8(c.offline));
            EXPECT_EQ(ed.FreqView->headerItem()->text(0), QString::fromUtf8(c.header));
            EXPECT_EQ(ed.ShiftEdit->text(), lang == "ru" ? "6,500" : "6.500");
            // Every caption shows whole; every action's button is on the bar.
            for (QLabel* l : {ed.Label4, ed.Label3, ed.Label2, ed.OfflineLabel})
                EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->objectName().toStdString();
            for (TAction* a : {ed.ActionFirstChan, ed.ActionShowReport, ed.ActionSaveToDevice})
                EXPECT_TRUE(ed.ToolBar2->widgetForAction(a)->isVisible()) << a->objectName().toStdString();
            for (int col = 0; col < 2; ++col) {
                const int header = ed.FreqView->header()->fontMetrics().horizontalAdvance(
                    ed.FreqView->headerItem()->text(col));
                EXPECT_GE(ed.FreqView->columnWidth(col), header + 8) << col;
            }
            EXPECT_TRUE(ed.grab().save(QDir(dir).filePath(QString("TVSySEd-%1.png").arg(lang))));
        }
        // The editor with a write running (a thread that never takes it).
        {
            TRQDeviceInterface device;
            LinkAlive = true;
            TTVSySEd ed(nullptr, &device, services);
            ed.show();
            // The read at opening ends with the system.
            device.SetTvSystem(sys);
            device.FRequest.Code = 0;
            ed.OnTvSysDone(0);
            ASSERT_TRUE(ed.ActionSaveToDevice->Execute());
            EXPECT_TRUE(ed.Panel3->isVisible());
            QApplication::processEvents();
            ed.ProgressBar1->setValue(40);
            EXPECT_GE(ed.Label1->width(), ed.Label1->fontMetrics().horizontalAdvance(ed.Label1->text()));
            EXPECT_TRUE(ed.grab().save(QDir(dir).filePath(QString("TVSySEd-writing-%1.png").arg(lang))));
            LinkAlive = false;
            SetScreenCursor(TScreenCursor::Default);
        }
        // The channel dialog.
        {
            TChanEdForm d(nullptr, nullptr, nullptr, nullptr, services);
            d.FreqEdit->setText(lang == "ru" ? "479,250" : "479.250");
            d.NameEdit->setText("22");
            d.show();
            QApplication::processEvents();
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.dialogTitle));
            EXPECT_EQ(d.BandwEdit->text(), lang == "ru" ? "8,000" : "8.000");
            for (QLabel* l : {d.Label1, d.Label2, d.NameL})
                EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->objectName().toStdString();
            EXPECT_TRUE(d.grab().save(QDir(dir).filePath(QString("ChanEdForm-%1.png").arg(lang))));
        }
        // The template choice.
        {
            TSelectTVsys d(nullptr, nullptr, services);
            d.Label1->setText(TranslateText("Select channel template for working with autotest manager."));
            d.SetTables({"OIRT D/K", "CCIR B/G", "Cable"}, {0, 1, 2});
            d.show();
            QApplication::processEvents();
            EXPECT_EQ(d.Label2->text(), QString::fromUtf8(c.standard));
            EXPECT_EQ(d.windowTitle(), "Tarvel");
            for (QLabel* l : {d.Label2, d.Label3})
                EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->objectName().toStdString();
            EXPECT_TRUE(d.grab().save(QDir(dir).filePath(QString("SelectTVsys-%1.png").arg(lang))));
            d.RadioButton2->click();
            d.Edit1->setText("/home/user/Documents/ZOKTEV/Tarvel/Save/cable.tvs");
            EXPECT_TRUE(d.grab().save(QDir(dir).filePath(QString("SelectTVsys-file-%1.png").arg(lang))));
        }
    }
    SetLanguageTable(QString(), nullptr);
    ResetGlobalTexts();
    QLocale::setDefault(locale);
    UIFontName = font;
}
