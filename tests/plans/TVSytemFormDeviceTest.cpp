// The TV system editor with the real device thread on the emulator, its
// handlers installed as the "TV systems" command installs them: the meter's
// system read at once, a channel added and one edited, the system sent and
// read back equal; a failure retried in the middle of the write; a meter
// that goes silent and a cable pulled in the middle of the write (the editor
// says so and closes, nothing hangs); the window closed in the middle of a
// read and of a write.
#include "TvEditorSupport.h"

#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqPlans.h"
#include "RqProfiles.h"

#include "device/DeviceFrame.h"
#include "device/RQDeviceInterface.h"
#include "platform/ActionList.h"
#include "platform/ScreenCursor.h"
#include "EventDeadline.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

#include <gtest/gtest.h>

using namespace tvtest;

namespace {

constexpr std::uint8_t kRead = 0x19;
constexpr std::uint8_t kAsk = 0x1A;
constexpr std::uint8_t kWrite = 0x1B;

TTvSysInfo FromImage(const emu::TvSystemImage& image)
{
    TTvSysInfo s;
    s.readHeader(reinterpret_cast<const std::uint8_t*>(image.header.constData()));
    for (const QByteArray& c : image.channels)
        s.Channels.push_back(TSysChannel::readFrom(reinterpret_cast<const std::uint8_t*>(c.constData())));
    return s;
}

// The channel of the highest vision carrier.
TSysChannel Highest(const TTvSysInfo& s)
{
    return *std::max_element(s.Channels.begin(), s.Channels.end(), CompareSysChannels);
}

bool HoldsName(const TTvSysInfo& s, const QString& name)
{
    return std::any_of(s.Channels.begin(), s.Channels.end(),
                       [&](const TSysChannel& c) { return c.nameText().trimmed() == name; });
}

QString MHz(int eighths)
{
    return QString::number(eighths / 8.0, 'f', 3);
}

// The channel added after the last one, and the new name and width of the
// first one: names the meter's system does not hold, a width it does not
// have there.
const QString kAddedName = QStringLiteral("NEW");
const QString kEditedName = QStringLiteral("S01");
constexpr int kEditedBand = 48; // 6 MHz

class TvEditorDevice : public ::testing::Test {
protected:
    void Start(int readConstantMs = 2000)
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(145));
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(readConstantMs));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.stablePath();
        owner->Start();
        ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1 && owner->actionsEnabled; }));
    }
    void TearDown() override
    {
        w.reset();
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
        }
        owner.reset();
        device.reset();
    }
    // What the "TV systems" command does up to showing the editor.
    void OpenEditor(bool show = true)
    {
        owner->WaitRequestTaken(emu::kEventDeadlineMs);
        ASSERT_EQ(device->FRequest.Code.load(), 0);
        rec = std::make_shared<Recorder>();
        w = std::make_unique<TTVSySEd>(nullptr, device.get(), RecordingServices(rec));
        w->FGiveBackInstrument = [this] {
            ++gaveBack;
            GiveBack();
        };
        w->InstallDeviceHandlers();
        w->ShowTvSystem(device->TvSystemCopy());
        if (show)
            w->show();
    }
    // The owner's handlers back in the slots: it asks for nothing.
    void GiveBack()
    {
        device->OnNeedRequest = [this](TDeviceRequestBlock* b) {
            ++ownerRequests;
            b->Code = drIdle;
        };
        device->OnJobDone = [this](int) { ++ownerDone; };
    }
    bool WaitIdle()
    {
        return owner->WaitUntil([&] { return w->FRequest() == 0 && !device->OnNeedRequest; }, 30000);
    }
    bool WaitWritten()
    {
        return owner->WaitUntil([&] { return !w->WriteInProgress(); }, 30000);
    }
    int Count(std::uint8_t command) const
    {
        int n = 0;
        for (const emu::ReceivedFrame& f : emulator.frames())
            n += f.command == command;
        return n;
    }
    // Shows the editor modally; script runs inside its modal loop. Gives
    // up (result -1) if the editor does not close within a minute.
    int RunModal(const std::function<void()>& script)
    {
        w->hide();
        QTimer::singleShot(0, w.get(), script);
        QTimer::singleShot(60000, w.get(), [this] { w->done(-1); });
        return w->ShowModal();
    }
    // A channel added after the last row and the first row edited, on the
    // system the meter holds (which the editor has read).
    void AddAndEdit()
    {
        meters = FromImage(profile->plans().tvSystem());
        ASSERT_FALSE(meters.Channels.empty());
        ASSERT_FALSE(HoldsName(meters, kAddedName));
        ASSERT_FALSE(HoldsName(meters, kEditedName));
        ASSERT_NE(std::min_element(meters.Channels.begin(), meters.Channels.end(), CompareSysChannels)->Band,
                  kEditedBand);
        const int rows = w->FreqView->topLevelItemCount();
        ASSERT_EQ(rows, int(meters.Channels.size()));
        w->SelectRow(rows - 1);
        auto seen = std::make_shared<std::vector<QStringList>>();
        w->OnChannelDialog = Answer(seen, {std::nullopt, std::nullopt, kAddedName, true});
        ASSERT_TRUE(w->ActionAddChan->Execute());
        w->SelectRow(0);
        w->OnChannelDialog = Answer(seen, {std::nullopt, MHz(kEditedBand), kEditedName, true});
        ASSERT_TRUE(w->ActionEditChan->Execute());
        w->OnChannelDialog = nullptr;
        ASSERT_EQ(seen->size(), 2u);
        // The proposal follows the meter's last channel: its carrier plus its
        // width, and the same width.
        const TSysChannel last = Highest(meters);
        EXPECT_EQ((*seen)[0][0], MHz(last.Freq + last.Band));
        EXPECT_EQ((*seen)[0][1], MHz(last.Band));
        EXPECT_EQ(w->FreqView->topLevelItemCount(), rows + 1);
        EXPECT_TRUE(rec->errors.isEmpty()) << rec->errors.join('|').toStdString();
    }

    Scope scope;
    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
    std::shared_ptr<Recorder> rec;
    std::unique_ptr<TTVSySEd> w;
    TTvSysInfo meters; // what the meter held before the edit
    int gaveBack = 0;
    int ownerRequests = 0;
    int ownerDone = 0;
};

} // namespace

TEST_F(TvEditorDevice, OpensOnTheThreadsCopyAndReadsTheMetersSystemAtOnce)
{
    Start();
    // What the identification read; then the meter's system changes: fewer
    // channels, another audio carrier and a longer name.
    const TTvSysInfo identified = FromImage(profile->plans().tvSystem());
    ASSERT_EQ(device->TvSystemCopy(), identified);
    emu::TvSystemImage changed = profile->plans().tvSystem();
    ASSERT_GT(changed.channels.size(), 50u);
    ASSERT_NE(changed.header[1], char(52));
    changed.channels.resize(50);
    changed.header[0] = char(50);
    changed.header[1] = char(52);
    changed.header.replace(47, 9, QByteArray("CHANGED/K", 9));
    profile->plans().setTvSystem(changed);
    const int reads = Count(kRead);

    OpenEditor();
    EXPECT_EQ(w->FRequest(), 30);
    EXPECT_FALSE(w->OfflineLabel->isVisible());
    EXPECT_EQ(w->NameEdit->text(), identified.nameText());
    EXPECT_EQ(w->FreqView->topLevelItemCount(), int(identified.Channels.size()));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Count(kRead), reads + 1);
    EXPECT_EQ(w->FTvSys, FromImage(changed));
    EXPECT_EQ(w->NameEdit->text(), "CHANGED/K");
    EXPECT_EQ(w->ShiftEdit->text(), "6.500");
    EXPECT_EQ(w->NumFreqs->text(), "50");
    EXPECT_TRUE(w->ActionSaveToDevice->isEnabled());
    EXPECT_TRUE(w->ActionLoadFromDevice->isEnabled());
    EXPECT_EQ(ScreenCursor(), TScreenCursor::Default);
}

TEST_F(TvEditorDevice, AddEditSendAndReadBackEqual)
{
    Start();
    OpenEditor();
    ASSERT_TRUE(WaitIdle());
    AddAndEdit();

    ASSERT_TRUE(w->ActionSaveToDevice->Execute());
    EXPECT_TRUE(w->WriteInProgress());
    EXPECT_TRUE(w->Panel3->isVisible());
    EXPECT_FALSE(w->NameEdit->isEnabled());
    EXPECT_FALSE(w->FreqView->isEnabled());
    EXPECT_FALSE(w->ActionNew->isEnabled());
    EXPECT_FALSE(w->ActionLoadTVSys->isEnabled());
    EXPECT_FALSE(w->ActionAddChan->isEnabled());
    const TTvSysInfo sent = w->FTvSys;
    EXPECT_EQ(sent.ChanCount, meters.Channels.size() + 1);
    ASSERT_TRUE(WaitWritten());
    // The end of the write ends the progress and gives the controls back.
    EXPECT_EQ(w->ProgressBar1->value(), 100);
    EXPECT_FALSE(w->Panel3->isVisible());
    EXPECT_TRUE(w->NameEdit->isEnabled());
    EXPECT_TRUE(w->FreqView->isEnabled());
    EXPECT_EQ(rec->planNames, 1);
    EXPECT_EQ(ScreenCursor(), TScreenCursor::Default);
    // The meter holds the system, ascending, its count byte the channels
    // sent, the parameters unchanged; it was sent once.
    const TTvSysInfo held = FromImage(profile->plans().tvSystem());
    EXPECT_EQ(held, sent);
    EXPECT_TRUE(std::is_sorted(held.Channels.begin(), held.Channels.end(), CompareSysChannels));
    ASSERT_EQ(held.Channels.size(), meters.Channels.size() + 1);
    EXPECT_EQ(held.ChanCount, held.Channels.size());
    EXPECT_EQ(held.Params, meters.Params);
    EXPECT_EQ(held.AudioShift, meters.AudioShift);
    EXPECT_EQ(held.Channels[0].nameText(), kEditedName);
    EXPECT_EQ(held.Channels[0].Band, kEditedBand);
    EXPECT_EQ(held.Channels.back().nameText(), kAddedName);
    EXPECT_EQ(Count(kAsk), 1);
    EXPECT_EQ(Count(kWrite), 1);
    EXPECT_EQ(device->TvSystemCopy(), sent);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Count(kWrite), 1);

    // Read back: the same system.
    w->ShowTvSystem(TTvSysInfo{});
    ASSERT_TRUE(w->ActionLoadFromDevice->Execute());
    EXPECT_EQ(ScreenCursor(), TScreenCursor::Hourglass);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w->FTvSys, sent);
    EXPECT_EQ(w->FreqView->topLevelItemCount(), int(sent.Channels.size()));
    EXPECT_EQ(ScreenCursor(), TScreenCursor::Default);
}

TEST_F(TvEditorDevice, AFailureRetriedInTheWriteStillEndsTheProgress)
{
    Start();
    OpenEditor();
    ASSERT_TRUE(WaitIdle());
    AddAndEdit();
    // The first answer of the data block is garbled; the thread writes again.
    emulator.setFault(kWrite, emu::Fault{emu::FaultKind::BadCheck, 0, 0, 0xFFFF, 1});
    ASSERT_TRUE(w->ActionSaveToDevice->Execute());
    const TTvSysInfo sent = w->FTvSys;
    ASSERT_TRUE(WaitWritten());
    EXPECT_EQ(Count(kWrite), 2);
    EXPECT_EQ(device->FFailCount.load(), 0);
    EXPECT_EQ(w->ProgressBar1->value(), 100);
    EXPECT_TRUE(w->ActionSaveToDevice->isEnabled());
    EXPECT_EQ(FromImage(profile->plans().tvSystem()), sent);
    // The window closes at once now.
    w->reject();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(TvEditorDevice, AMeterThatGoesSilentInTheMiddleOfTheWriteClosesTheEditor)
{
    Start(400);
    OpenEditor(false);
    emulator.setFault(kWrite, emu::Fault{emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    const int result = RunModal([&] {
        ASSERT_TRUE(WaitIdle());
        AddAndEdit();
        ASSERT_TRUE(w->ActionSaveToDevice->Execute());
    });
    EXPECT_NE(result, -1) << "the editor stayed open";
    EXPECT_TRUE(w->ClosedByLostLink());
    EXPECT_EQ(rec->notes, QStringList{"Connect loss TV system"});
    EXPECT_EQ(gaveBack, 1);
    EXPECT_FALSE(w->WriteInProgress());
    EXPECT_GE(owner->linkLost, 1);
    EXPECT_GE(Count(kWrite), 3);
    // The owner has the meter again and is asked for its requests.
    const int asked = ownerRequests;
    emulator.clearFaults();
    ASSERT_TRUE(owner->WaitUntil([&] { return ownerRequests > asked + 2; }));
    EXPECT_EQ(ScreenCursor(), TScreenCursor::Default);
}

TEST_F(TvEditorDevice, ACablePulledInTheMiddleOfTheWriteClosesTheEditor)
{
    Start(400);
    OpenEditor(false);
    // The owner that gets the meter back rebuilds its link, as the main
    // window's handlers do when the port has gone.
    w->FGiveBackInstrument = [this] {
        ++gaveBack;
        owner->ResetDeviceLink();
    };
    emulator.setFault(kWrite, emu::Fault{emu::FaultKind::HangUp, 0, 0, 0xFFFF, 1});
    const int result = RunModal([&] {
        ASSERT_TRUE(WaitIdle());
        AddAndEdit();
        ASSERT_TRUE(w->ActionSaveToDevice->Execute());
    });
    EXPECT_NE(result, -1) << "the editor stayed open";
    EXPECT_TRUE(w->ClosedByLostLink());
    EXPECT_EQ(rec->notes, QStringList{"Connect loss TV system"});
    EXPECT_FALSE(w->WriteInProgress());
    // The meter comes back and the owner identifies it again.
    const int identified = owner->identified;
    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified > identified; }, 30000));
}

TEST_F(TvEditorDevice, ClosingInTheMiddleOfAReadClosesAtOnce)
{
    Start();
    // The answer to the read comes only after a while.
    emulator.setFault(kRead, emu::Fault{emu::FaultKind::PauseMidAnswer, 10, 300, 0xFFFF, 1});
    const int reads = Count(kRead);
    OpenEditor();
    ASSERT_TRUE(owner->WaitUntil([&] { return Count(kRead) > reads; }));
    w->reject();
    EXPECT_FALSE(w->isVisible());
    w.reset();
    GiveBack();
    // The thread finishes the read on its own and the owner's handler is
    // then asked again.
    ASSERT_TRUE(owner->WaitUntil([&] { return ownerRequests > 0; }));
}

TEST_F(TvEditorDevice, ClosingInTheMiddleOfAWriteWaitsForItsEnd)
{
    Start();
    OpenEditor();
    ASSERT_TRUE(WaitIdle());
    AddAndEdit();
    emulator.setFault(kWrite, emu::Fault{emu::FaultKind::PauseMidAnswer, 2, 300, 0xFFFF, 1});
    ASSERT_TRUE(w->ActionSaveToDevice->Execute());
    const TTvSysInfo sent = w->FTvSys;
    ASSERT_TRUE(w->WriteInProgress());
    w->reject();
    // The close returned after the write had ended, and the meter holds it.
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->WriteInProgress());
    EXPECT_EQ(FromImage(profile->plans().tvSystem()), sent);
    EXPECT_EQ(ScreenCursor(), TScreenCursor::Default);
}
