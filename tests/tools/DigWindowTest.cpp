// The two digital measurement windows over the emulator: the real device
// thread, identified by a stand-in main window, is handed to the window as
// the main window's command does (idle request taken, request slot emptied,
// the window's completion and link-lost handlers installed), and the window
// measures the emulator's channels. Field faults: the meter going silent
// with the port open, garbled answers, a refused start of the COFDM
// demodulator, the user closing the window in the middle. Pictures of both
// windows, locked, in Russian and English go to TARVEL_SCREENSHOT_DIR.
#include "tools/ConstDiagramm.h"
#include "tools/DigGauge.h"
#include "tools/DigHolder.h"
#include "tools/DigHolder2.h"
#include "tools/DigServices.h"

#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqDigital.h"
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "common/TestSupport.h"

#include "device/DeviceGlobals.h"
#include "displays/ChannelTable.h"
#include "platform/GlobalTexts.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"
#include "platform/Language.h"
#include "shell/DigWindowServices.h"
#include "shell/MainFrm.h"
#include "shell/Painting.h"
#include "shell/Transl.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace {

TNotebookFreqPlan010Point point(int mhz, bool digital, int modulation, uint16_t params, const char* name)
{
    TNotebookFreqPlan010Point p;
    p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(mhz * 8, digital);
    p.Band = 64;
    p.setNameText(QString::fromLatin1(name));
    p.Tuning.Modulation = uint8_t(modulation);
    p.Tuning.Params = params;
    return p;
}

TNotebookFreqPlan010 plan(const char* name, std::vector<TNotebookFreqPlan010Point> points)
{
    TNotebookFreqPlan010 p;
    p.setNameText(QString::fromLatin1(name));
    p.Points = std::move(points);
    p.PointCount = uint8_t(p.Points.size());
    return p;
}

// Typing as the keyboard does: a press and a release per character.
void typeKeys(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

struct Shown {
    QString text;
    bool error = false;
};

class DigWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        DigMeasure2Statics().Reset();
        SetLanguageTable(QString(), nullptr);
        // The program's services, and its default colour style.
        InstallDigitalWindowServices();
        savedTheme = {ThemeFormColor, ThemeHue, ThemeLightness, ThemeSaturation};
        ThemeFormColor = 0xD6D7CE;
        RGBToHLS(ThemeFormColor, ThemeHue, ThemeLightness, ThemeSaturation);
        savedMessage = TDigServices::ShowMessage;
        TDigServices::ShowMessage = [this](QWidget*, const QString& text, bool error) {
            shown.push_back({text, error});
        };
        savedBeep = TDigServices::Beep;
        TDigServices::Beep = [this] { ++beeps; };
        UIFontName = QStringLiteral("DejaVu Sans");
        FreqAndChannTable().LoadFile(TvSystemFileName(testsupport::binDir() + QStringLiteral("/TvSystems"), 0));
        ASSERT_GT(FreqAndChannTable().FChanCount(), 10);
    }
    void TearDown() override
    {
        Close();
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
            EXPECT_FALSE(owner->offUiThread);
        }
        owner.reset();
        device.reset();
        TDigServices::ShowMessage = savedMessage;
        TDigServices::Beep = savedBeep;
        TDigServices::TranslateWindow = nullptr;
        TDigServices::PaintBackground = nullptr;
        TDigServices::ThemeColor = nullptr;
        ThemeFormColor = TColor(savedTheme[0]);
        ThemeHue = savedTheme[1];
        ThemeLightness = savedTheme[2];
        ThemeSaturation = savedTheme[3];
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
    }

    // A meter of that type identified by the stand-in main window.
    void Identify(uint8_t type, int readConstantMs = 2000)
    {
        cofdm = type == 136 || type == 146;
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(type));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        digital = std::make_unique<emu::DigitalResponder>(emulator, cofdm);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(readConstantMs));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.stablePath();
        owner->Start();
        // The whole identification sequence: the device state is read after
        // the plans and their tuning, which the tests then replace.
        ASSERT_TRUE(owner->WaitUntil([&] {
            return owner->identified >= 1 && owner->statuses.contains("Reading of device data is complete");
        }));
        ASSERT_EQ(device->FDeviceType, type);
    }

    // The main window's command up to the modal run: the instrument is
    // lent to a new window of the device's kind.
    void Open()
    {
        owner->WaitRequestTaken(emu::kEventDeadlineMs);
        ASSERT_EQ(device->FRequest.Code.load(), 0);
        device->OnNeedRequest = nullptr;
        emulator.clearRecords();
        if (cofdm) {
            auto* w = new TDigMeasureForm2(nullptr, device.get());
            // The tuning phase in steps of a few milliseconds.
            w->Timer3->setInterval(5);
            window = w;
        } else {
            window = new TDigMeasureForm(nullptr, device.get());
        }
        QPointer<TDigWindowBase> w = window;
        device->OnJobDone = [w](int item) {
            if (w)
                w->OnRequestDone(item);
        };
        device->OnConnectionLost = [w](int zero) {
            if (w)
                w->OnLinkLost(zero);
        };
        // The start a moment after the last change.
        window->Timer2->setInterval(20);
        window->show();
    }

    // The command's end: the window freed, the instrument back with the
    // main window (here: idle).
    void Close()
    {
        if (window) {
            window->close();
            delete window;
            window = nullptr;
        }
        if (device) {
            device->OnNeedRequest = [](TDeviceRequestBlock* b) { b->Code = 0; };
            device->OnJobDone = nullptr;
            device->OnConnectionLost = nullptr;
        }
    }

    bool WaitLocked(int ms = emu::kEventDeadlineMs)
    {
        return owner->WaitUntil(
            [&] {
                return window->View().lampColor == TDigLampColor::Green && !window->MerShow->text().isEmpty()
                       && window->FConstellation->Model().PositionCount() > 0;
            },
            ms);
    }

    // The tuning bytes of the last start frame the emulator received.
    QByteArray LastStartTuning() const
    {
        const auto frames = emulator.frames();
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
            if (it->command == 0x1C)
                return it->params.mid(3, 3);
        return {};
    }

    void Shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            window->grab().save(QDir(dir).filePath(name));
    }

    // No caption or field of the window is cut.
    void ExpectNothingClipped()
    {
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(window) || l->text().isEmpty())
                continue;
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                << l->text().toStdString();
        }
        for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
            if (!e->isVisibleTo(window) || e->isReadOnly() == false)
                continue;
            EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()) + 6, e->width())
                << e->objectName().toStdString() << " " << e->text().toStdString();
        }
        for (QComboBox* c : window->findChildren<QComboBox*>()) {
            if (!c->isVisibleTo(window))
                continue;
            for (int i = 0; i < c->count(); ++i)
                EXPECT_LE(c->fontMetrics().horizontalAdvance(c->itemText(i)), c->width() - 20)
                    << c->objectName().toStdString() << " " << c->itemText(i).toStdString();
        }
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::DigitalResponder> digital;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
    // Closing hides a window; only Close() deletes it.
    TDigWindowBase* window = nullptr;
    bool cofdm = false;
    std::vector<Shown> shown;
    int beeps = 0;
    std::function<void(QWidget*, const QString&, bool)> savedMessage;
    std::function<void()> savedBeep;
    std::array<long long, 4> savedTheme{};
};

TEST_F(DigWindowTest, QamWindowMeasuresThePlanPointOfTheCurrentPlan)
{
    Identify(145);
    device->FPlans[2] = plan("Cable", {point(306, false, 0, 0, "S21"), point(474, true, 3, 6875, "MUX 1"),
                                       point(482, true, 5, 6900, "MUX 2")});
    device->FCurrentPlan = 2;
    // The demodulator synchronises in four steps, one per status read.
    digital->setLockAfter(4);
    Open();
    auto* w = static_cast<TDigMeasureForm*>(window);
    EXPECT_EQ(w->PlanComboBox->currentText(), "Cable");
    EXPECT_EQ(w->FComboBox->count(), 2);
    EXPECT_EQ(w->CNameComboBox->currentText(), "MUX 1");
    EXPECT_TRUE(w->CNameComboBox->isVisible());
    EXPECT_FALSE(w->ModulComboBox->isEnabled());
    EXPECT_EQ(w->SRateComboBox->currentText(), "6875");
    ASSERT_TRUE(WaitLocked());
    // The start carried the plan point's tuning: QAM 64, 6875 kBaud.
    EXPECT_EQ(LastStartTuning(), QByteArray("\x03\xDB\x1A", 3));
    EXPECT_EQ(device->FDigitalFreq, PackedFreq::Pack(474, 0, false));
    EXPECT_EQ(w->LockPanel->text(), "lock");
    EXPECT_EQ(w->ShowModEdit->text(), "QAM 64");
    EXPECT_EQ(w->ShowSymEdit->text(), "6875");
    EXPECT_EQ(w->TuneErr->text(), QStringLiteral("0") + TextFormat::SystemDecimalSeparator() + "125");
    EXPECT_EQ(w->TuneErrGauge1->value(), 125);
    EXPECT_EQ(w->MERGauge->value(), emu::DigitalResponder::kMer);
    EXPECT_EQ(w->BerShow->text(), QStringLiteral("2") + TextFormat::SystemDecimalSeparator() + "5E-5");
    EXPECT_EQ(w->ErrGauge->value(), 285);
    EXPECT_FALSE(w->SyncCGauge->isVisible());
    // The cycle: status, samples, data, status again.
    const auto frames = emulator.frames();
    std::vector<uint8_t> commands;
    for (const auto& f : frames)
        if (commands.empty() || commands.back() != f.command)
            commands.push_back(f.command);
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(commands.begin(), commands.begin() + 4),
              (std::vector<uint8_t>{0x1C, 0x21, 0x1E, 0x1D}));
    // Lock after the fourth status read of the last start.
    int polls = 0;
    for (const auto& f : frames) {
        if (f.command == 0x1C)
            polls = 0;
        else if (f.command == 0x21 && polls >= 0)
            ++polls;
        else if (f.command == 0x1E && polls > 0)
            break;
    }
    EXPECT_EQ(polls, 4);
    // Choosing the other point starts again with its tuning.
    const int starts = digital->state().starts;
    w->FComboBoxClick(1);
    EXPECT_TRUE(w->MerShow->text().isEmpty());
    ASSERT_TRUE(owner->WaitUntil([&] { return digital->state().starts > starts; }));
    EXPECT_EQ(LastStartTuning(), QByteArray("\x05\xF4\x1A", 3));
    ASSERT_TRUE(WaitLocked());
    EXPECT_EQ(w->ShowModEdit->text(), "QAM 256");
}

TEST_F(DigWindowTest, CofdmWindowTunesThenMeasures)
{
    Identify(146);
    device->FPlans[1] = plan("DVB-T", {point(506, true, 8, 0x4405, "MUX A"), point(514, true, 0, 0, "")});
    device->FCurrentPlan = 1;
    Open();
    auto* w = static_cast<TDigMeasureForm2*>(window);
    EXPECT_EQ(w->ModSetComboBox->currentText(), "COFDM-QAM64");
    // The selection waits while the demodulator is tuned.
    ASSERT_TRUE(owner->WaitUntil([&] { return w->DemodulMessagePanel->isVisible(); }));
    EXPECT_FALSE(w->Panel8->isEnabled());
    EXPECT_FALSE(w->PlanComboBox->isEnabled());
    Shot(QStringLiteral("DigMeasureForm2-tuning.png"));
    ASSERT_TRUE(owner->WaitUntil([&] { return !w->CofdmModel().TuningPhase(); }));
    EXPECT_FALSE(w->DemodulMessagePanel->isVisible());
    EXPECT_TRUE(w->PlanComboBox->isEnabled());
    ASSERT_TRUE(WaitLocked());
    EXPECT_EQ(LastStartTuning(), QByteArray("\x08\x05\x44", 3));
    EXPECT_EQ(w->ShowModEdit->text(), "COFDM-QAM64");
    EXPECT_EQ(w->CarriersEdit->text(), "8k");
    EXPECT_EQ(w->IntervalEdit->text(), "1/16");
    EXPECT_EQ(w->ChWidthEdit->text(), "8");
    EXPECT_EQ(w->CodeRateHPEdit->text(), "2/3");
    EXPECT_EQ(w->CodeRateLPEdit->text(), "-");
    EXPECT_EQ(w->FConstellation->Model().Range(), 256);
    EXPECT_EQ(w->FConstellation->Model().Modulation(), 8);
    // Both ratios: pre-BER from bytes 5-6, post-BER from bytes 3-4.
    const QChar sep = TextFormat::SystemDecimalSeparator();
    EXPECT_EQ(w->BerShow->text(), QStringLiteral("1") + sep + "2E-3");
    EXPECT_EQ(w->BerShow2->text(), QStringLiteral("2") + sep + "5E-5");
    EXPECT_EQ(w->ErrGauge2->value(), 285);
    // The COFDM sample command, one set between status and data.
    bool samples = false;
    for (const auto& f : emulator.frames())
        samples = samples || f.command == 0x26;
    EXPECT_TRUE(samples);
    // The automatic point: all lists say "Auto" and the tuning is 0, 0, 0.
    const int starts = digital->state().starts;
    w->FComboBoxClick(1);
    EXPECT_EQ(w->CarriersSetComboBox->currentIndex(), -1);
    EXPECT_EQ(w->CarriersSetComboBox->placeholderText(), "Auto");
    ASSERT_TRUE(owner->WaitUntil([&] { return digital->state().starts > starts; }));
    EXPECT_EQ(LastStartTuning(), QByteArray("\x00\x00\x00", 3));
}

TEST_F(DigWindowTest, BothWindowsLockedInBothLanguages)
{
    struct Case {
        uint8_t type;
        const char* lang;
        const char* title;
        const char* lock;
    };
    const Case cases[] = {
        {145, "ru", "Окно цифровых измерений", "захват"},
        {145, "en", "Digital measuring window", "lock"},
        {146, "ru", "Окно цифровых измерений", "захват"},
        {146, "en", "Digital measuring window", "lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.type));
        if (!device || device->FDeviceType != c.type) {
            Close();
            if (owner) {
                EXPECT_TRUE(owner->Shutdown());
            }
            owner.reset();
            device.reset();
            Identify(c.type);
        }
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QString::fromLatin1(c.lang));
        TranslateGlobalTexts();
        // The meter's current plan and its first digital point.
        device->FPlans[4] = c.type == 146 ? plan("DVB-T", {point(498, true, 8, 0x4405, "MUX 2")})
                                          : plan("Kabel", {point(474, true, 3, 6900, "MUX 1")});
        device->FCurrentPlan = 4;
        Open();
        if (c.type == 146) {
            auto* w = static_cast<TDigMeasureForm2*>(window);
            ASSERT_TRUE(owner->WaitUntil([&] { return !w->CofdmModel().TuningPhase(); }));
        }
        ASSERT_TRUE(WaitLocked());
        // A full picture: the window of samples half filled at least.
        const std::size_t half = std::size_t(ConstellModel::WindowSize(c.type == 146 ? 8 : 3) / 2);
        ASSERT_TRUE(owner->WaitUntil([&] { return window->FConstellation->Model().Samples().size() >= half; }));
        // The next data read fills the counter and the period as well.
        const QString errors = window->ErrorsCounter->text();
        ASSERT_TRUE(owner->WaitUntil([&] { return window->ErrorsCounter->text() != errors; }));
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window->LockPanel->text(), QString::fromUtf8(c.lock));
        EXPECT_EQ(window->PlanComboBox->itemText(0), TranslateText("All TV channels"));
        // The meter's plan 4, wherever the list has it.
        EXPECT_EQ(window->PlanComboBox->currentText(), QString::fromLatin1(c.type == 146 ? "DVB-T" : "Kabel"));
        const std::vector<int>& keys = window->Model().PlanKeyTable();
        EXPECT_EQ(keys[std::size_t(window->PlanComboBox->currentIndex())], 4);
        ExpectNothingClipped();
        Shot(QStringLiteral("DigMeasureForm%1-%2.png").arg(c.type == 146 ? "2" : "").arg(c.lang));
        Close();
    }
}

TEST_F(DigWindowTest, AMeterGoingSilentClosesTheWindowWithConnectLoss)
{
    Identify(145, 600);
    Open();
    static_cast<TDigMeasureForm*>(window)->ModulComboBoxClick(3);
    ASSERT_TRUE(WaitLocked());
    emu::Fault silent;
    silent.kind = emu::FaultKind::NoAnswer;
    silent.times = -1;
    for (uint8_t command : {uint8_t(0x1C), uint8_t(0x21), uint8_t(0x1D), uint8_t(0x1E)})
        emulator.setFault(command, silent);
    ASSERT_TRUE(owner->WaitUntil([&] { return !window || !window->isVisible(); }, 30000));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text, "Connect loss");
    EXPECT_FALSE(shown.front().error);
    EXPECT_EQ(window->FRequestCode(), 0);
    EXPECT_FALSE(LinkAlive);
}

TEST_F(DigWindowTest, GarbledAnswersAreRidden)
{
    Identify(136);
    Open();
    auto* w = static_cast<TDigMeasureForm2*>(window);
    ASSERT_TRUE(owner->WaitUntil([&] { return !w->CofdmModel().TuningPhase(); }));
    w->ModulComboBoxClick(3);
    ASSERT_TRUE(WaitLocked());
    // Two bad sample answers and a short status: each a failure, none a
    // loss.
    emu::Fault bad;
    bad.kind = emu::FaultKind::BadCheck;
    bad.times = 2;
    emulator.setFault(0x26, bad);
    emu::Fault cut;
    cut.kind = emu::FaultKind::CutData;
    cut.bytes = 4;
    emulator.setFault(0x21, cut);
    const int reads = digital->state().sampleReads;
    ASSERT_TRUE(owner->WaitUntil([&] { return digital->state().sampleReads > reads + 4; }));
    // Then every other sample answer claims 200 samples and holds 20.
    auto calls = std::make_shared<std::atomic<int>>(0);
    emulator.setHandler(0x26, [calls](const emu::Request&) -> std::optional<emu::Answer> {
        const int n = (*calls)++;
        const bool lying = n % 2 == 1;
        emu::Answer a;
        a.status = 0x26;
        a.payload.append(char(0));
        a.payload.append(char(lying ? 100 : 15));
        a.payload.append(char(lying ? 100 : 5));
        for (int k = 0; k < 20; ++k) {
            const auto [i, q] = emu::DigitalResponder::samplePoint(8, 20 * n + k);
            a.payload.append(char(i));
            a.payload.append(char(q));
        }
        return a;
    });
    ASSERT_TRUE(owner->WaitUntil([&] { return calls->load() > 8; }));
    ASSERT_TRUE(owner->WaitUntil([&] { return window->View().lampColor == TDigLampColor::Green; }));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->View().lampColor, TDigLampColor::Green);
    EXPECT_GT(w->FConstellation->Model().PositionCount(), 0u);
    EXPECT_TRUE(LinkAlive);
}

// A meter whose sample answers hold no usable pair (the COFDM counts stand
// for pairs that never come, the QAM answer brings its head only): the
// window goes on reading the error figures, and the constellation says in
// its place that the samples do not come, until they come again.
TEST_F(DigWindowTest, SamplesThatKeepFailingGiveWayToTheErrorFiguresAndAreTold)
{
    for (const uint8_t type : {uint8_t(146), uint8_t(145)}) {
        SCOPED_TRACE(int(type));
        if (owner) {
            Close();
            EXPECT_TRUE(owner->Shutdown());
            owner.reset();
            device.reset();
        }
        Identify(type);
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QStringLiteral("ru"));
        TranslateGlobalTexts();
        device->FPlans[4] = type == 146 ? plan("DVB-T", {point(498, true, 8, 0x4405, "MUX 2")})
                                        : plan("Kabel", {point(474, true, 3, 6900, "MUX 1")});
        device->FCurrentPlan = 4;
        Open();
        if (type == 146) {
            auto* w = static_cast<TDigMeasureForm2*>(window);
            ASSERT_TRUE(owner->WaitUntil([&] { return !w->CofdmModel().TuningPhase(); }));
        }
        ASSERT_TRUE(WaitLocked());
        EXPECT_TRUE(window->FConstellation->Notice().isEmpty());

        digital->setSamplePairs(0);
        ASSERT_TRUE(owner->WaitUntil([&] { return !window->FConstellation->Notice().isEmpty(); }, 20000));
        EXPECT_EQ(window->FConstellation->Notice(), QStringLiteral("Прибор не передаёт отсчёты созвездия"));
        const std::vector<std::pair<int8_t, int8_t>> kept = window->FConstellation->Model().Samples();
        // The error figures keep coming: the counter grows read by read.
        for (int reads = 0; reads < 2; ++reads) {
            const QString errors = window->ErrorsCounter->text();
            ASSERT_TRUE(owner->WaitUntil([&] { return window->ErrorsCounter->text() != errors; }, 20000))
                << errors.toStdString();
        }
        EXPECT_FALSE(window->MerShow->text().isEmpty());
        EXPECT_EQ(window->View().lampColor, TDigLampColor::Green);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(LinkAlive);
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(window->FConstellation->Model().Samples(), kept);
        Shot(QStringLiteral("DigMeasureForm%1-no-samples-ru.png").arg(type == 146 ? "2" : ""));

        digital->setSamplePairs(std::nullopt);
        ASSERT_TRUE(owner->WaitUntil([&] {
            return window->FConstellation->Notice().isEmpty() && window->FConstellation->Model().Samples() != kept;
        }));
        SetLanguageTable(QString(), nullptr);
        TranslateGlobalTexts();
    }
}

TEST_F(DigWindowTest, ARefusedCofdmStartEndsTheTuningPhaseWithItsMessage)
{
    Identify(146);
    digital->setStartVerdict(1);
    Open();
    auto* w = static_cast<TDigMeasureForm2*>(window);
    // The refusal is a failed command; the test's link-lost slot keeps the
    // window open so that the tuning phase decides.
    device->OnConnectionLost = [](int) {};
    w->Timer3->stop();
    ASSERT_TRUE(owner->WaitUntil([&] { return device->FDigitalStartResult == 1; }));
    for (int tick = 0; tick < 7 && window; ++tick)
        w->Timer3Timer();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Demodulator tuning error! Digital measurement mode can't be used.");
    EXPECT_TRUE(shown[0].error);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DigWindowTest, ClosingTheWindowInTheMiddleGivesTheInstrumentBack)
{
    Identify(24);
    Open();
    static_cast<TDigMeasureForm*>(window)->ModulComboBoxClick(1);
    ASSERT_TRUE(WaitLocked());
    // The user closes the window while samples are read.
    window->close();
    EXPECT_FALSE(window->isVisible());
    Close();
    // The main window's handler asks for nothing: the thread idles, passes
    // of its loop go by and nothing more is sent.
    std::atomic<int> passes{0};
    device->OnNeedRequest = [&passes](TDeviceRequestBlock* b) {
        b->Code = 0;
        ++passes;
    };
    ASSERT_TRUE(owner->WaitUntil([&] { return passes >= 2 && device->FRequest.Code.load() == 0; }));
    const std::size_t frames = emulator.frames().size();
    const int seen = passes;
    ASSERT_TRUE(owner->WaitUntil([&] { return passes >= seen + 5; }));
    EXPECT_EQ(emulator.frames().size(), frames);
    device->OnNeedRequest = [](TDeviceRequestBlock* b) { b->Code = 0; };
    EXPECT_TRUE(LinkAlive);
    EXPECT_TRUE(shown.empty());
}

TEST_F(DigWindowTest, SymbolRateFieldTakesWholeNumbersAndItsLimits)
{
    Identify(145);
    Open();
    auto* w = static_cast<TDigMeasureForm*>(window);
    w->ModulComboBoxClick(2);
    ASSERT_TRUE(w->SRateComboBox->isEnabled());
    QLineEdit* edit = w->SRateComboBox->lineEdit();
    edit->selectAll();
    typeKeys(edit, QStringLiteral("6,9x99"));
    // The comma and the letter are refused with a beep.
    EXPECT_EQ(edit->text(), "6999");
    EXPECT_EQ(beeps, 2);
    edit->selectAll();
    typeKeys(edit, QStringLiteral("999\r"));
    ASSERT_TRUE(owner->WaitUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(edit->text(), "1000");
    EXPECT_EQ(shown[0].text, "TAddFreqForm::MSG10");
    EXPECT_TRUE(shown[0].error);
    EXPECT_EQ(beeps, 3);
    // Leaving the field with a rate beyond the limit.
    edit->selectAll();
    typeKeys(edit, QStringLiteral("7201"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    ASSERT_TRUE(owner->WaitUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(edit->text(), "7200");
    EXPECT_EQ(beeps, 4);
    // A good rate is measured.
    edit->selectAll();
    typeKeys(edit, QStringLiteral("6875\r"));
    ASSERT_TRUE(owner->WaitUntil([&] { return LastStartTuning() == QByteArray("\x02\xDB\x1A", 3); }));
}

} // namespace
