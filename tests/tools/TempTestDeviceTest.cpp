// The tests window against the meter emulator through the real device
// thread and serial code: its handlers installed in the device thread's
// slots as the main window's commands install them, the temperature test
// adding a row for every new maximum while the emulator's temperature
// rises, the two stored tables read once, a meter that stays silent, and
// the window closed while the thread keeps reading.
#include "TempTestSupport.h"
#include "common/TestSupport.h"

#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "RqTables.h"
#include "device/RQDeviceInterface.h"
#include "EventDeadline.h"

#include <QComboBox>
#include <QLineEdit>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

enum class Mode { TemperatureTest, TemperatureTable, DynamicTable };

class TempTestDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        tables = std::make_unique<emu::TablesResponder>(emulator);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(400));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.portPath();
        owner->Start();
        ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1 && owner->count("data") >= 1; }))
            << owner->events.join(' ').toStdString();
    }
    void TearDown() override
    {
        closeWindow();
        EXPECT_TRUE(owner->Shutdown());
        EXPECT_FALSE(owner->offUiThread);
        owner.reset();
        device.reset();
    }

    // What the command does before the modal run.
    void openWindow(Mode mode)
    {
        owner->WaitRequestTaken(emu::kEventDeadlineMs);
        form = std::make_unique<TTemptForm>(nullptr, mode != Mode::DynamicTable);
        TTemptForm* f = form.get();
        switch (mode) {
        case Mode::TemperatureTest:
            device->OnTemperatureMaximum = [f](const uint8_t* t, const uint8_t* l) { f->OnTemperatureRow(t, l); };
            device->OnNeedRequest = [f](TDeviceRequestBlock* b) { f->OnNextRequest(b); };
            device->FTemperatureMax = -100;
            form->FOnReset = [this] { device->FTemperatureMax = -100; };
            break;
        case Mode::TemperatureTable:
            device->OnTestTableRead = [f](const uint8_t* t, int n) { f->OnTempTable(t, n); };
            device->OnNeedRequest = [f](TDeviceRequestBlock* b) { f->OnTempTableRequest(b); };
            form->Panel2->hide();
            break;
        case Mode::DynamicTable:
            device->OnTestTableRead = [f](const uint8_t* t, int n) { f->OnDynamicTable(t, n); };
            device->OnNeedRequest = [f](TDeviceRequestBlock* b) { f->OnDynamicTableRequest(b); };
            form->Panel2->hide();
            break;
        }
        form->show();
    }
    // What the command does after it: the window's handlers out of the
    // slots (the main window's request handler stays idle after these
    // commands), then the window freed.
    void closeWindow()
    {
        if (!form)
            return;
        device->OnNeedRequest = [](TDeviceRequestBlock* b) { b->Code = drIdle; };
        device->OnTemperatureMaximum = nullptr;
        device->OnTestTableRead = nullptr;
        form.reset();
    }
    QStringList rows() const
    {
        QStringList out;
        for (int r = 1; r < form->RowCount(); ++r)
            out << form->Cell(0, r) + u'|' + form->Cell(1, r);
        return out;
    }
    int dataRows() const { return int(form->Grid().rows.size()); }
    // Waits for three rows at a level; before them at most the one row of a
    // reading that was on its way; the temperatures rise a degree a row.
    void expectRowsAt(const QString& level)
    {
        const auto atLevel = [&] {
            QStringList r = rows();
            if (!r.isEmpty() && !r.first().endsWith(u'|' + level))
                r.removeFirst();
            return r;
        };
        ASSERT_TRUE(owner->WaitUntil([&] { return atLevel().size() >= 3; }));
        const QStringList r = atLevel();
        for (int i = 0; i < r.size(); ++i) {
            EXPECT_TRUE(r[i].endsWith(u'|' + level)) << r[i].toStdString();
            if (i > 0) {
                EXPECT_EQ(r[i].section(u'|', 0, 0).toInt(), r[i - 1].section(u'|', 0, 0).toInt() + 1)
                    << r.join(' ').toStdString();
            }
        }
    }
    QString levelText(int mhz, int khz, int att) const
    {
        const int l = emu::TablesResponder::levelAt(mhz, khz, att);
        return QString::number(l / 10) + u'.' + QString::number(std::abs(l % 10));
    }

    temptest::LanguageScope language;
    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::TablesResponder> tables;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
    std::unique_ptr<TTemptForm> form;
};

TEST_F(TempTestDevice, TemperatureTestAddsARowForEveryNewMaximum)
{
    tables->setTemperature(20);
    openWindow(Mode::TemperatureTest);
    ASSERT_TRUE(owner->WaitUntil([&] { return dataRows() >= 5; }));
    const QStringList first = rows();
    // The emulator's temperature rises by a degree at every reading, each a
    // new maximum, at the level of 100 MHz behind 0 dB.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first[i], QString::number(20 + i) + u'|' + levelText(100, 0, 0)) << i;
    EXPECT_EQ(tables->asked().lastAttIndex, 0);
    EXPECT_EQ(tables->asked().lastMHz, 100);

    // 20 dB: the rows start again and the watch with them, at the new
    // level. (A reading already on its way when the attenuator changed may
    // come first, at 0 dB.)
    form->ComboBox1->setCurrentIndex(1);
    form->ComboBox1Click();
    EXPECT_EQ(dataRows(), 0);
    EXPECT_EQ(device->FTemperatureMax, -100);
    expectRowsAt(levelText(100, 0, 1));
    EXPECT_EQ(tables->asked().lastAttIndex, 1);

    // A typed frequency: 433.3 MHz is asked for as 433 MHz 250 kHz, and the
    // rows start again.
    form->Edit1->setText(QStringLiteral("433.3"));
    temptest::Key(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(form->Edit1->text(), "433.250");
    EXPECT_EQ(dataRows(), 0);
    EXPECT_EQ(device->FTemperatureMax, -100);
    expectRowsAt(levelText(433, 250, 1));
    EXPECT_EQ(tables->asked().lastMHz, 433);
    EXPECT_EQ(tables->asked().lastKHz, 250);
}

TEST_F(TempTestDevice, TablesAreReadOnce)
{
    struct Case {
        Mode mode;
        std::vector<int8_t> values;
        int first;
        int step;
    };
    const Case cases[] = {
        {Mode::TemperatureTable, emu::TablesResponder::temperatureTable(), -10, 1},
        {Mode::DynamicTable, emu::TablesResponder::dynamicTable(), 95, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == Mode::DynamicTable ? "dynamic" : "temperature");
        const auto before = tables->asked();
        openWindow(c.mode);
        ASSERT_TRUE(owner->WaitUntil([&] { return form->FTableArrived == 1; }));
        const QStringList r = rows();
        ASSERT_EQ(r.size(), int(c.values.size()));
        for (int i = 0; i < r.size(); ++i) {
            const int v = c.values[std::size_t(i)];
            const QString value = (v < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(v) / 10) + u'.' +
                                  QString::number(std::abs(v) % 10);
            ASSERT_EQ(r[i], QString::number(c.first + c.step * i) + u'|' + value) << i;
        }
        // Idle afterwards: a while later the table has not been asked again.
        const std::size_t frames = emulator.frames().size();
        testsupport::WatchFor(100);
        const auto after = tables->asked();
        EXPECT_EQ(after.temperatureTables + after.dynamicTables, before.temperatureTables + before.dynamicTables + 1);
        EXPECT_EQ(emulator.frames().size(), frames);
        closeWindow();
    }
}

// A meter that stays silent while the port is open: no rows, the table is
// asked for again and again; once it answers, the table arrives.
TEST_F(TempTestDevice, SilentMeterGivesNoRowsUntilItAnswers)
{
    emu::Fault silent;
    silent.kind = emu::FaultKind::NoAnswer;
    silent.times = -1;
    emulator.setFault(0x0E, silent);
    openWindow(Mode::DynamicTable);
    ASSERT_TRUE(owner->WaitUntil([&] {
        std::size_t asked = 0;
        for (const emu::ReceivedFrame& f : emulator.frames())
            asked += f.command == 0x0E ? 1 : 0;
        return asked >= 3;
    }));
    EXPECT_EQ(form->FTableArrived, 0);
    EXPECT_EQ(form->RowCount(), 2);
    EXPECT_TRUE(form->Grid().rows.empty());
    emulator.clearFaults();
    ASSERT_TRUE(owner->WaitUntil([&] { return form->FTableArrived == 1; }, emu::kEventDeadlineMs));
    EXPECT_EQ(dataRows(), int(emu::TablesResponder::dynamicTable().size()));
}

// The window closed while the device thread keeps reading: the main
// window's handlers are back before the window goes, and the thread goes on
// without calling into it.
TEST_F(TempTestDevice, WindowClosedWhileTheThreadReads)
{
    openWindow(Mode::TemperatureTest);
    ASSERT_TRUE(owner->WaitUntil([&] { return dataRows() >= 1; }));
    const int readings = tables->asked().temperatureReadings;
    closeWindow();
    EXPECT_EQ(TemptForm, nullptr);
    // At most the reading already asked for follows; then the thread idles,
    // and it takes up the main window's link again when asked.
    testsupport::WatchFor(100);
    EXPECT_LE(tables->asked().temperatureReadings, readings + 1);
    const int identified = owner->identified;
    owner->ResetDeviceLink();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified > identified; }));
}

} // namespace
