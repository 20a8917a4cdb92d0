// The TV system editor window without a meter (offscreen): the list and its
// fields, adding with the proposals, editing and deleting with two channels
// on one frequency, a new system, the audio shift's keys, files, the report
// and the rules of its actions.
#include "TvEditorSupport.h"

#include "common/TestSupport.h"
#include "common/ShortcutKeys.h"
#include "device/RQDeviceInterface.h"
#include "platform/ActionList.h"
#include "plans/TvSystemFile.h"
#include "platform/ScreenCursor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace tvtest;

namespace {

// Holds one editor window and the recorder behind its services. The helpers put a system into the
// window, read its rows, answer the channel dialog and send keys, so a test can act as the user
// and then compare the window's fields, its record FTvSys and what the recorder collected. Without
// a call to Open the editor has no device.
class TvEditorWindow : public ::testing::Test {
protected:
    void SetUp() override { Open(nullptr); }
    // Replaces the window and the recorder together. The old editor is destroyed before the new
    // one is made, and anything queued in or read from the earlier recorder is lost, so a test
    // calls this before it sets up answers.
    void Open(TRQDeviceInterface* device)
    {
        w.reset();
        rec = std::make_shared<Recorder>();
        w = std::make_unique<TTVSySEd>(nullptr, device, RecordingServices(rec));
        w->show();
    }
    void Show(const TTvSysInfo& s) { w->ShowTvSystem(s); }
    QStringList Row(int r) const
    {
        const QTreeWidgetItem* i = w->FreqView->topLevelItem(r);
        // A row that does not exist gives an empty list, so a wrong row number fails the
        // comparison instead of reading through a null item.
        return i ? QStringList{i->text(0), i->text(1), i->text(2)} : QStringList{};
    }
    // Runs an action with the channel dialog answered.
    std::vector<QStringList> WithDialog(TAction* action, const DialogAnswer& a)
    {
        // The list is shared with the handler, which adds the three texts the dialog proposed each
        // time it opens, before the answer is applied.
        auto seen = std::make_shared<std::vector<QStringList>>();
        w->OnChannelDialog = Answer(seen, a);
        // Execute returns false for an action that is off, so this also checks that the command
        // was available.
        EXPECT_TRUE(action->Execute());
        // The handler is removed so that a later action cannot be answered with this test step's
        // values.
        w->OnChannelDialog = nullptr;
        return *seen;
    }
    // Sends one key press per character straight to the widget, without needing focus. The key
    // code is 0, so the widget has only the character's text to go by. This passes through the key
    // checks that setText skips.
    void Type(QWidget* target, const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }
    void Key(QWidget* target, int key)
    {
        // Return carries the text "\r" as a real key press does; other keys are sent without text.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(target, &press);
    }

    // Declared first, so the window and then the recorder are destroyed before it.
    Scope scope;
    std::shared_ptr<Recorder> rec;
    std::unique_ptr<TTVSySEd> w;
};

} // namespace

TEST_F(TvEditorWindow, AFreshEditorIsEmptyAndOffersOnlyWhatAnEmptySystemAllows)
{
    EXPECT_EQ(w->windowTitle(), "TV system editor");
    EXPECT_EQ(w->FRequest(), 0);
    EXPECT_EQ(w->FreqView->topLevelItemCount(), 0);
    EXPECT_EQ(w->NameEdit->text(), "");
    EXPECT_EQ(w->ShiftEdit->text(), "0.000");
    EXPECT_EQ(w->NumFreqs->text(), "0");
    EXPECT_TRUE(w->OfflineLabel->isVisible());
    EXPECT_EQ(w->OfflineLabel->text(), "Offline mode");
    EXPECT_FALSE(w->Panel3->isVisible());
    // These need something that an empty editor without a device lacks: channels, a link or a
    // selected row.
    for (TAction* a : {w->ActionSaveTVsys, w->ActionShowReport, w->ActionSaveToDevice, w->ActionLoadFromDevice,
                       w->ActionDelChan, w->ActionFirstChan, w->ActionNextChan})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // ActionEditChan is on although there is no row to edit.
    for (TAction* a : {w->ActionAddChan, w->ActionNew, w->ActionLoadTVSys, w->ActionEditChan})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // The hints the tool bar shows.
    EXPECT_EQ(w->ActionSaveToDevice->toolTip(), "Send to device");
    EXPECT_EQ(w->ActionNew->toolTip(), "Create new TV system");
    EXPECT_EQ(w->ActionDelChan->toolTip(), "Delete channel");
    EXPECT_EQ(w->ActionShowReport->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(w->FreqView->headerItem()->text(0), "F signal, MHz");
    // 90 and 140 pixels, or what the caption needs.
    EXPECT_GE(w->FreqView->columnWidth(0), 90);
    EXPECT_GE(w->FreqView->columnWidth(1), 140);

    // "Add new channel" proposes the first channel of a system.
    const std::vector<QStringList> seen = WithDialog(w->ActionAddChan, {"49.750", "8.000", "1", true});
    ASSERT_EQ(seen.size(), 1u);
    // These are the dialog's own proposals, recorded before the answer; the answer happens to
    // repeat them.
    EXPECT_EQ(seen[0], (QStringList{"49.750", "8.000", "1"}));
    EXPECT_EQ(Row(0), (QStringList{"49.750", "8.000", "1"}));
    EXPECT_EQ(w->NumFreqs->text(), "1");
    EXPECT_EQ(w->SelectedRow(), 0);
    // A channel made in the editor has a zero spare byte.
    EXPECT_EQ(w->FTvSys.Channels[0].Reserved, 0);
}

TEST_F(TvEditorWindow, TheListShowsTheSystemAscendingWithItsFields)
{
    TTvSysInfo s = System(3, "B/G");
    // Puts the highest channel first, so the rows below can be ascending only if the editor sorts.
    std::swap(s.Channels[0], s.Channels[2]);
    Show(s);
    EXPECT_EQ(w->NameEdit->text(), "B/G");
    EXPECT_EQ(w->ShiftEdit->text(), "6.500");
    EXPECT_EQ(w->NumFreqs->text(), "3");
    EXPECT_EQ(Row(0), (QStringList{"49.750", "8.000", "1"}));
    EXPECT_EQ(Row(2), (QStringList{"65.750", "8.000", "3"}));
    // Showing a system selects no row, and the navigation actions stay off until one is selected.
    EXPECT_EQ(w->SelectedRow(), -1);
    // Navigation needs a selected row.
    EXPECT_FALSE(w->ActionLastChan->Execute());
    w->SelectRow(0);
    w->ActionLastChan->Execute();
    EXPECT_EQ(w->SelectedRow(), 2);
    EXPECT_FALSE(w->ActionNextChan->isEnabled());
    w->ActionPrevChan->Execute();
    EXPECT_EQ(w->SelectedRow(), 1);
    w->ActionFirstChan->Execute();
    EXPECT_EQ(w->SelectedRow(), 0);
    EXPECT_FALSE(w->ActionPrevChan->isEnabled());
    w->ActionNextChan->Execute();
    EXPECT_EQ(w->SelectedRow(), 1);
}

TEST_F(TvEditorWindow, AddingProposesTheChannelAfterTheSelectedOne)
{
    struct Case {
        // In eighths of a MHz, like the width. The proposal is the sum of both: 3770 + 64 = 3834,
        // which is 479.250 MHz, and 1794 + 56 = 1850, which is 231.250 MHz.
        int freq;
        int band;
        // The number at the end is counted up with its leading zeros kept, so "021" gives "022".
        // When all its digits are nines it starts again at 1, so "S99" gives "S1". A name that
        // does not end in a digit gives no proposal.
        const char* name;
        QStringList proposed;
    } const cases[] = {
        {3770, 64, "021", {"479.250", "8.000", "022"}},
        {3770, 64, "999", {"479.250", "8.000", "1"}},
        {1794, 56, "S07", {"231.250", "7.000", "S08"}},
        {1794, 56, "S99", {"231.250", "7.000", "S1"}},
        {1794, 56, "1S", {"231.250", "7.000", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTvSysInfo s = System(0);
        s.Channels.push_back(Channel(c.freq, c.band, c.name));
        Show(s);
        w->SelectRow(0);
        // An empty optional leaves the proposed text in its field, and the closing false presses
        // Cancel.
        const std::vector<QStringList> seen = WithDialog(w->ActionAddChan, {std::nullopt, std::nullopt, std::nullopt, false});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.proposed);
        // Cancel adds nothing.
        EXPECT_EQ(w->FTvSys.Channels.size(), 1u);
    }
}

TEST_F(TvEditorWindow, AddIsOffAt112RowsAndOneMoreFitsAt111)
{
    TTvSysInfo s;
    // Channels start 60 eighths apart and are 56 wide, so none overlap. The last starts at 6700,
    // which is 837.5 MHz, and ends at 844.5 MHz, which leaves room for the one added at 890 MHz.
    for (int i = 0; i < 111; ++i)
        s.Channels.push_back(Channel(100 + 60 * i, 56, QByteArray::number(i).constData()));
    Show(s);
    EXPECT_TRUE(w->ActionAddChan->isEnabled());
    WithDialog(w->ActionAddChan, {"890", "7", "999", true});
    EXPECT_EQ(w->FreqView->topLevelItemCount(), 112);
    EXPECT_FALSE(w->ActionAddChan->isEnabled());
    // The limit holds for a direct call too, not just for the button.
    EXPECT_FALSE(w->ActionAddChan->Execute());
}

// Two channels on one frequency (a file or a meter can hold them): the
// selected row's channel is the one edited or deleted.
TEST_F(TvEditorWindow, EditAndDeleteHitTheSelectedChannelOfTwoOnOneFrequency)
{
    TTvSysInfo s = System(0);
    // The last argument is the spare byte. It differs for each channel, so the two on 462 can be
    // told apart even after a rename.
    s.Channels = {Channel(462, 64, "B1", 1), Channel(398, 64, "A", 2), Channel(462, 64, "B2", 3)};
    Show(s);
    // Channels on the same frequency keep the order they came in, so B2 must be the last row
    // before the test may select it as row 2.
    ASSERT_EQ(Row(1)[2], "B1");
    ASSERT_EQ(Row(2)[2], "B2");
    w->SelectRow(2);
    const std::vector<QStringList> seen = WithDialog(w->ActionEditChan, {"65.75", std::nullopt, "C", true});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (QStringList{"57.750", "8.000", "B2"}));
    // B2 moved up to 65.75 MHz; B1 stayed; the edited channel is selected.
    EXPECT_EQ(Row(1), (QStringList{"57.750", "8.000", "B1"}));
    EXPECT_EQ(Row(2), (QStringList{"65.750", "8.000", "C"}));
    EXPECT_EQ(w->SelectedRow(), 2);
    // Looks a channel up by name and gives -1 if it is gone, a value that no spare byte can have.
    const auto reserved = [&](const char* name) {
        for (const TSysChannel& c : w->FTvSys.Channels)
            if (c.nameText() == name)
                return int(c.Reserved);
        return -1;
    };
    EXPECT_EQ(reserved("C"), 3);  // the spare byte stays with its channel
    EXPECT_EQ(reserved("B1"), 1);

    // Deleting the second of two on one frequency.
    s.Channels = {Channel(462, 64, "B1"), Channel(398, 64, "A"), Channel(462, 64, "B2")};
    Show(s);
    w->SelectRow(2);
    w->ActionDelChan->Execute();
    ASSERT_EQ(w->FreqView->topLevelItemCount(), 2);
    EXPECT_EQ(Row(1)[2], "B1");
    // The deleted row was the last, so the selection moves to the row above it.
    EXPECT_EQ(w->SelectedRow(), 1);
    EXPECT_EQ(w->NumFreqs->text(), "2");
}

TEST_F(TvEditorWindow, DeletingTheOnlyChannelLeavesNothingSelected)
{
    Show(System(1));
    w->SelectRow(0);
    w->ActionDelChan->Execute();
    EXPECT_EQ(w->FreqView->topLevelItemCount(), 0);
    EXPECT_EQ(w->NumFreqs->text(), "0");
    // With no row left the selection becomes -1, which in turn switches the delete action off.
    EXPECT_EQ(w->SelectedRow(), -1);
    EXPECT_FALSE(w->ActionDelChan->isEnabled());
}

TEST_F(TvEditorWindow, ANewSystemKeepsTheParametersAndTheFieldTexts)
{
    const TTvSysInfo s = System(4, "Old");
    Show(s);
    w->NameEdit->setText("Typed");
    // The recorder's reply to the confirmation question; with a no the channels must stay.
    rec->answer = false;
    w->ActionNew->Execute();
    EXPECT_EQ(w->FTvSys.Channels.size(), 4u);
    rec->answer = true;
    w->ActionNew->Execute();
    ASSERT_EQ(rec->questions.size(), 2);
    EXPECT_EQ(rec->questions[0], "Delete all channels and create new empty TV system?");
    EXPECT_TRUE(w->FTvSys.Channels.empty());
    // Only the record is cleared. The name and shift fields keep their texts, so window and record
    // differ from here until a check takes the fields over again.
    EXPECT_EQ(w->FTvSys.AudioShift, 0);
    EXPECT_EQ(w->FTvSys.nameText(), "");
    EXPECT_EQ(w->FTvSys.Params, s.Params);
    EXPECT_EQ(w->NameEdit->text(), "Typed");
    EXPECT_EQ(w->ShiftEdit->text(), "6.500");
    EXPECT_EQ(w->NumFreqs->text(), "0");
}

TEST_F(TvEditorWindow, TheAudioShiftTakesTypedKeysAndEnter)
{
    Show(System(2, "Sys"));
    // A comma becomes the separator; a second one and letters are refused.
    w->ShiftEdit->clear();
    // The first comma is turned into a point. The second comma and the "x" are dropped with a beep
    // each, and the final 5 is accepted, which leaves "6.55".
    Type(w->ShiftEdit, "6,5,x5");
    EXPECT_EQ(w->ShiftEdit->text(), "6.55");
    EXPECT_EQ(rec->beeps, 2);
    // Two whole digits at most.
    w->ShiftEdit->clear();
    Type(w->ShiftEdit, "123");
    EXPECT_EQ(w->ShiftEdit->text(), "12");

    struct Case {
        const char* name;
        const char* shift;
        // An empty text means no error. The errors are joined for the comparison, so a second
        // message in the same case would fail too.
        const char* error;
        // A shift out of range is set to the nearest limit, 1 or 20, even when the name is what
        // gets reported. A valid shift is rewritten with three decimals only if the name passes.
        const char* after;
        // The record's value in eighths: 6.55 * 8 = 52.4 is stored as 52, and 5.5 gives 44. A
        // corrected shift is not stored by the same key press, so 52 stays after "25" and "0.5".
        int audio;
    } const cases[] = {
        {"Sys", "6.55", "", "6.550", 52},
        {"", "6.55", "Check TV system name!", "6.55", 52},
        {"Sys", "25", "Check audio shift!", "20.000", 52},
        {"", "25", "Check TV system name!", "20.000", 52},
        {"Sys", "0.5", "Check audio shift!", "1.000", 52},
        {"Sys", "5.5", "", "5.500", 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.shift);
        rec->errors.clear();
        // Set back to 52 each time so that no case sees the value stored by the one before.
        w->FTvSys.AudioShift = 52;
        w->NameEdit->setText(QString::fromLatin1(c.name));
        w->ShiftEdit->setText(QString::fromLatin1(c.shift));
        Key(w->ShiftEdit, Qt::Key_Return);
        EXPECT_EQ(rec->errors.join('|'), QString::fromLatin1(c.error));
        EXPECT_EQ(w->ShiftEdit->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(w->FTvSys.AudioShift, c.audio);
    }
    // A text that is no number.
    rec->errors.clear();
    // setText gets past the key check, which would have refused the second point.
    w->ShiftEdit->setText("6.5.");
    Key(w->ShiftEdit, Qt::Key_Return);
    EXPECT_EQ(rec->errors, QStringList{"'6.5.' is not a valid floating point value"});
}

TEST_F(TvEditorWindow, AFailedCheckStopsSaveSendAndReportAndSelectsTheBadChannel)
{
    TTvSysInfo s = System(3);
    s.Channels[2].Band = 65; // 0.125 MHz into nothing: fine
    // 65 eighths are 8.125 MHz. From 57.75 MHz the channel now ends at 65.875, just above the
    // third channel's start at 65.75.
    s.Channels[1].Band = 65; // into the third channel
    Show(s);
    // An answer is ready for the file dialog, so the empty request list shows that the check stops
    // the command before any file is asked for.
    rec->files.push_back(QStringLiteral("/never/written.tvs"));
    w->ActionSaveTVsys->Execute();
    EXPECT_EQ(rec->errors, QStringList{"The frequency range of the channel crosses a range previous!"});
    EXPECT_TRUE(rec->requests.empty());
    // Of the two channels that cross, the upper one is selected.
    EXPECT_EQ(w->SelectedRow(), 2);
    w->ActionShowReport->Execute();
    EXPECT_TRUE(rec->reports.empty());
    // An empty name stops it before the channels.
    rec->errors.clear();
    // A name of blanks counts as empty. The channels still cross, but only the name is reported,
    // because it is checked first.
    w->NameEdit->setText(" ");
    w->ActionShowReport->Execute();
    EXPECT_EQ(rec->errors, QStringList{"Check TV system name!"});
}

TEST_F(TvEditorWindow, FilesAreSavedAndLoadedThroughTheFileDialog)
{
    QTemporaryDir dir;
    TTvSysInfo s = System(5, "Saved");
    // Stored descending, so the order found on disk must come from the editor.
    std::reverse(s.Channels.begin(), s.Channels.end());
    Show(s);
    const QString path = dir.filePath("a.tvs");
    rec->files.push_back(path);
    w->ActionSaveTVsys->Execute();
    ASSERT_TRUE(rec->errors.isEmpty()) << rec->errors.join('|').toStdString();
    ASSERT_EQ(rec->requests.size(), 1u);
    EXPECT_TRUE(rec->requests[0].save);
    EXPECT_EQ(rec->requests[0].title, "Save");
    EXPECT_EQ(rec->requests[0].filter, "TV systems files (*.tvs)|*.tvs");
    TTvSysInfo onDisk;
    // Reads the file without the window, so the saved bytes are judged apart from what the editor
    // shows.
    ASSERT_TRUE(LoadTvsFile(path, onDisk));
    EXPECT_EQ(onDisk.ChanCount, 5);
    EXPECT_EQ(onDisk.Params, s.Params);
    EXPECT_TRUE(std::is_sorted(onDisk.Channels.begin(), onDisk.Channels.end(), CompareSysChannels));

    // Loading shows the file's system; a damaged file changes nothing.
    Show(System(1, "Other"));
    rec->files.push_back(path);
    w->ActionLoadTVSys->Execute();
    EXPECT_EQ(w->NameEdit->text(), "Saved");
    EXPECT_EQ(w->FreqView->topLevelItemCount(), 5);
    EXPECT_EQ(w->FTvSys, onDisk);
    const QString bad = dir.filePath("bad.tvs");
    // Keeps the magic, the header and 12 bytes: one whole channel of 8 bytes and half of the next.
    ASSERT_TRUE(testsupport::writeFile(bad, testsupport::readFile(path).left(9 + 64 + 12)));
    rec->files.push_back(bad);
    w->ActionLoadTVSys->Execute();
    ASSERT_EQ(rec->errors.size(), 1);
    EXPECT_TRUE(rec->errors[0].startsWith("It was not possible to open the file:")) << rec->errors[0].toStdString();
    EXPECT_EQ(w->FTvSys, onDisk);
    // A file that cannot be opened is reported too.
    rec->files.push_back(dir.filePath("missing.tvs"));
    w->ActionLoadTVSys->Execute();
    EXPECT_EQ(rec->errors.size(), 2);
    EXPECT_EQ(w->FTvSys, onDisk);
    // Cancelled dialogs do nothing.
    w->ActionLoadTVSys->Execute();
    EXPECT_EQ(rec->errors.size(), 2);
}

TEST_F(TvEditorWindow, TheReportGetsTheCheckedSystem)
{
    TTvSysInfo s = System(3, "Rep");
    std::reverse(s.Channels.begin(), s.Channels.end());
    Show(s);
    // The text is set without pressing Enter, so the report has to take it from the field itself:
    // 6.55 * 8 = 52.4, stored as 52.
    w->ShiftEdit->setText("6.55");
    w->ActionShowReport->Execute();
    ASSERT_EQ(rec->reports.size(), 1u);
    const TTvSysInfo& r = rec->reports[0];
    EXPECT_EQ(r.ChanCount, 3);
    EXPECT_EQ(r.AudioShift, 52);
    EXPECT_EQ(r.nameText(), "Rep");
    EXPECT_TRUE(std::is_sorted(r.Channels.begin(), r.Channels.end(), CompareSysChannels));
    // Without a report window nothing happens.
    TTvWindowServices none = RecordingServices(rec);
    // The copied services still write to the same recorder, so a report from the second window
    // would raise the count above one.
    none.ShowReport = nullptr;
    TTVSySEd bare(nullptr, nullptr, none);
    bare.ShowTvSystem(s);
    bare.ActionShowReport->Execute();
    EXPECT_EQ(rec->reports.size(), 1u);
    EXPECT_TRUE(rec->notes.isEmpty());
}

TEST_F(TvEditorWindow, OfflineItNeitherReadsNorSendsAndALostLinkLeavesItOpen)
{
    TRQDeviceInterface device;
    Open(&device);
    Show(System(3));
    // The device exists but its link is down, so opening the editor asks for no read.
    EXPECT_EQ(w->FRequest(), 0);
    EXPECT_TRUE(w->OfflineLabel->isVisible());
    EXPECT_FALSE(w->ActionSaveToDevice->isEnabled());
    EXPECT_FALSE(w->ActionLoadFromDevice->isEnabled());
    EXPECT_FALSE(w->ActionSaveToDevice->Execute());
    w->InstallDeviceHandlers();
    TDeviceRequestBlock block;
    // A marker value: if it is still there after the call, the handler left the block alone.
    block.Code = 15;
    w->OnTvSysRequest(&block);
    EXPECT_EQ(block.Code, 15); // nothing happens
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->ClosedByLostLink());
    // Destroyed while the local device still exists, so its two slots can be looked at afterwards.
    w.reset();
    // The editor that went left the slots empty.
    EXPECT_FALSE(device.OnNeedRequest);
    EXPECT_FALSE(device.OnJobDone);
}

TEST_F(TvEditorWindow, WithALinkTheReadIsPendingAndSendAndReadWaitForIt)
{
    TRQDeviceInterface device;
    // Must be set before the window opens, because the read is asked for while it opens.
    LinkAlive = true;
    Open(&device);
    EXPECT_EQ(w->FRequest(), 30);
    EXPECT_FALSE(w->OfflineLabel->isVisible());
    Show(System(3));
    // A read pending: the record is about to be replaced, so nothing is sent
    // and no second read is asked for.
    EXPECT_FALSE(w->ActionSaveToDevice->isEnabled());
    EXPECT_FALSE(w->ActionLoadFromDevice->isEnabled());
    w->InstallDeviceHandlers();
    TDeviceRequestBlock block;
    // The test plays the device thread here: it calls the handler to fetch the pending request,
    // and the block receives code 30.
    w->OnTvSysRequest(&block);
    EXPECT_EQ(block.Code, 30);
    // The read ends (the device thread has put the meter's system in its copy).
    device.SetTvSystem(System(7, "Meter"));
    device.FRequest.Code = 0;
    w->OnTvSysDone(1);
    EXPECT_EQ(w->FRequest(), 0);
    EXPECT_EQ(w->NameEdit->text(), "Meter");
    EXPECT_EQ(w->FreqView->topLevelItemCount(), 7);
    EXPECT_TRUE(w->ActionSaveToDevice->isEnabled());
    EXPECT_TRUE(w->ActionLoadFromDevice->isEnabled());
    // The next request is idle and the request slot empties.
    w->OnTvSysRequest(&device.FRequest);
    EXPECT_EQ(device.FRequest.Code.load(), 0);
    EXPECT_FALSE(device.OnNeedRequest);
    EXPECT_TRUE(device.OnJobDone);

    // The link goes: the editor gives the meter back and closes.
    int gaveBack = 0;
    w->FGiveBackInstrument = [&] { ++gaveBack; };
    LinkAlive = false;
    // Unlike in the offline test the marker must be overwritten with 0 here: this editor had a
    // link and lost it, so it also hands the instrument back once and closes.
    block.Code = 15;
    w->OnTvSysRequest(&block);
    EXPECT_EQ(block.Code, 0);
    EXPECT_EQ(gaveBack, 1);
    EXPECT_TRUE(w->ClosedByLostLink());
    EXPECT_FALSE(w->isVisible());
}

// Ctrl+P reaches the report command whatever its button showed last.
TEST_F(TvEditorWindow, EveryShortcutRunsItsCommand)
{
    // The whole joined text is compared, so the report command must be the only entry in it.
    EXPECT_EQ(testsupport::ExpectShortcutsRunTheirCommands(w.get()).join(", ").toStdString(),
              "ActionShowReport Ctrl+P");
}
