// The channel template choice: its two choices and their controls, a TV
// system file read into the device thread's copy sorted by frequency, a file
// that cannot be read keeping the dialog open with the copy as it was, OK
// off for an empty list, and the caller's results.
#include "plans/SelectTV.h"

#include "TvEditorSupport.h"

#include "common/TestSupport.h"
#include "device/RQDeviceInterface.h"
#include "plans/TvSystemFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tvtest;

namespace {

// Each test gets its own temporary folder, recorder and device, and builds its dialogs itself. The
// recorder is shared with the services given to a dialog, so what the dialog asked or reported can
// be read after it closes.
class SelectTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        rec = std::make_shared<Recorder>();
        // The device starts with a named system of two channels, so a load that fails but still
        // touches the copy shows up as a difference.
        device.SetTvSystem(System(2, "Held"));
    }
    // Writes the bytes into the test's folder and returns the full path. A failed write is
    // reported but does not stop the test, and a name used twice overwrites the earlier file.
    QString File(const char* name, const QByteArray& bytes)
    {
        const QString p = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(testsupport::writeFile(p, bytes));
        return p;
    }
    // A file of two blocks, 3 and 2 channels, stored descending.
    QByteArray TwoBlocks() const
    {
        // The magic comes once; each block then adds its header and 8 bytes for each of its
        // channels.
        QByteArray b = TvSystemFile::kMagic;
        const auto block = [&b](const TTvSysInfo& s) {
            TTvSysInfo copy = s;
            // The header's count is taken from the list, so it agrees with the channels written
            // after it.
            copy.ChanCount = std::uint8_t(copy.Channels.size());
            b += copy.headerBytes();
            for (const TSysChannel& c : copy.Channels) {
                QByteArray one(8, '\0');
                c.writeTo(reinterpret_cast<std::uint8_t*>(one.data()));
                b += one;
            }
        };
        TTvSysInfo first = System(0, "First");
        // Both blocks together run 900, 800, 700, 600, 500, so only a sort over the whole file,
        // not one inside each block, puts channel "1" first.
        first.Channels = {Channel(900, 64, "5"), Channel(800, 64, "4"), Channel(700, 64, "3")};
        TTvSysInfo second = System(0, "Second");
        // 44 eighths are 5.5 MHz. System gives another shift, so the test can tell which header
        // was kept.
        second.AudioShift = 44;
        second.Channels = {Channel(600, 64, "2"), Channel(500, 64, "1")};
        block(first);
        block(second);
        return b;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    Scope scope;
    QTemporaryDir dir;
    std::shared_ptr<Recorder> rec;
    TRQDeviceInterface device;
};

} // namespace

TEST_F(SelectTemplate, StartsOnTheStandardListWithTheFileControlsOff)
{
    TSelectTVsys d(nullptr, &device, RecordingServices(rec));
    // The second list holds the table number for each row of the first.
    d.SetTables({"OIRT D/K", "CCIR B/G"}, {0, 3});
    d.show();
    EXPECT_EQ(d.windowTitle(), "Tarvel");
    EXPECT_EQ(d.Label1->text(), "Select channel template for working with channel plans manager.");
    EXPECT_EQ(d.Label2->text(), "Standart:");
    EXPECT_EQ(d.Label3->text(), "From file:");
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_TRUE(d.ComboTVsystem->isEnabled());
    EXPECT_FALSE(d.Edit1->isEnabled());
    EXPECT_TRUE(d.Edit1->isReadOnly());
    EXPECT_FALSE(d.Button3->isEnabled());
    EXPECT_EQ(d.Button3->toolTip(), "Load TV system from file");
    EXPECT_TRUE(d.Button1->isEnabled());
    EXPECT_EQ(d.ComboTVsystem->currentIndex(), 0);
    d.ComboTVsystem->setCurrentIndex(1);
    // The result is the number paired with the row: row 1 gives 3.
    EXPECT_EQ(d.SelectedTable(), 3);

    d.RadioButton2->click();
    EXPECT_FALSE(d.ComboTVsystem->isEnabled());
    EXPECT_TRUE(d.Edit1->isEnabled());
    EXPECT_TRUE(d.Button3->isEnabled());
    d.RadioButton1->click();
    EXPECT_TRUE(d.ComboTVsystem->isEnabled());
    EXPECT_FALSE(d.Button3->isEnabled());

    // Each way of closing hides the dialog, so it is shown again before the next one.
    d.Button1Click();
    EXPECT_EQ(d.result(), TSelectTVsys::ResultStandard);
    d.show();
    d.Button2->click();
    EXPECT_EQ(d.result(), TSelectTVsys::ResultCancel);
    d.show();
    d.reject(); // the close box
    EXPECT_EQ(d.result(), TSelectTVsys::ResultCancel);
}

TEST_F(SelectTemplate, OkIsOffForStandardFromAnEmptyList)
{
    TSelectTVsys d(nullptr, &device, RecordingServices(rec));
    d.SetTables({}, {});
    d.show();
    EXPECT_FALSE(d.Button1->isEnabled());
    EXPECT_EQ(d.SelectedTable(), std::nullopt);
    // Calling the handler directly gets past the disabled button, so this checks the handler's own
    // refusal.
    d.Button1Click();
    EXPECT_TRUE(d.isVisible());
    // "From file:" needs no list.
    d.RadioButton2->click();
    EXPECT_TRUE(d.Button1->isEnabled());
    d.RadioButton1->click();
    EXPECT_FALSE(d.Button1->isEnabled());
}

TEST_F(SelectTemplate, AFileGoesIntoTheDevicesCopySortedWithTheLastHeader)
{
    const QString path = File("two.tvs", TwoBlocks());
    TSelectTVsys d(nullptr, &device, RecordingServices(rec));
    d.show();
    d.RadioButton2->click();
    // The file dialog's answer has to be queued before the click, because the click asks for it at
    // once.
    rec->files.push_back(path);
    d.Button3->click();
    ASSERT_EQ(rec->requests.size(), 1u);
    EXPECT_EQ(rec->requests[0].title, "Open");
    EXPECT_FALSE(rec->requests[0].save);
    EXPECT_EQ(rec->requests[0].filter, "TV systems files (*.tvs)|*.tvs");
    EXPECT_EQ(d.Edit1->text(), path);
    d.Button1Click();
    EXPECT_EQ(d.result(), TSelectTVsys::ResultFile);
    EXPECT_TRUE(rec->errors.isEmpty());
    const TTvSysInfo held = device.TvSystemCopy();
    // The channels of both blocks are joined, 3 + 2, while the header fields come from the last
    // block alone. ChanCount is therefore no measure of the list after such a load.
    ASSERT_EQ(held.Channels.size(), 5u);
    EXPECT_TRUE(std::is_sorted(held.Channels.begin(), held.Channels.end(), CompareSysChannels));
    EXPECT_EQ(held.Channels[0].nameText(), "1");
    EXPECT_EQ(held.nameText(), "Second");
    EXPECT_EQ(held.AudioShift, 44);
    EXPECT_EQ(held.ChanCount, 2); // as the last block said
}

TEST_F(SelectTemplate, AFileThatCannotBeReadKeepsTheDialogOpenAndTheCopy)
{
    const TTvSysInfo before = device.TvSystemCopy();
    struct Case {
        const char* what;
        QByteArray bytes; // empty: no file at all
        // Only the beginning of the message is compared.
        const char* starts;
    };
    // The explicit length 9 keeps the closing zero byte of the magic. The cut file keeps the
    // magic, the header and 20 bytes: two whole channels of 8 bytes and half of the third.
    const Case cases[] = {
        {"no file chosen", QByteArray(), "Cannot open file"},
        {"a bad magic", QByteArray("TTVSySEx\0", 9), "It was not possible to open the file:"},
        {"cut inside a channel", TwoBlocks().left(9 + 64 + 20), "It was not possible to open the file:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one recorder, so old errors must go for the count of one to hold.
        rec->errors.clear();
        TSelectTVsys d(nullptr, &device, RecordingServices(rec));
        d.show();
        d.RadioButton2->click();
        // Without bytes the path field stays as the new dialog left it.
        if (!c.bytes.isEmpty())
            d.Edit1->setText(File("bad.tvs", c.bytes));
        d.Button1Click();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(rec->errors.size(), 1);
        EXPECT_TRUE(rec->errors[0].startsWith(QString::fromLatin1(c.starts))) << rec->errors[0].toStdString();
        EXPECT_EQ(device.TvSystemCopy(), before);
    }
    // A file of the magic alone is an empty system.
    TSelectTVsys d(nullptr, &device, RecordingServices(rec));
    d.show();
    d.RadioButton2->click();
    // No blocks after the magic counts as success, so the held system is replaced by a default one
    // instead of being kept.
    d.Edit1->setText(File("empty.tvs", TvSystemFile::kMagic));
    d.Button1Click();
    EXPECT_EQ(d.result(), TSelectTVsys::ResultFile);
    EXPECT_EQ(device.TvSystemCopy(), TTvSysInfo{});
}

TEST_F(SelectTemplate, TheCallersChoiceComesBackAsATableNumberTheCopyOrNothing)
{
    const QString path = File("two.tvs", TwoBlocks());
    struct Case {
        const char* what;
        std::function<void(TSelectTVsys&)> answer;
        // A table number for a standard choice, -1 for a file, no value for cancel.
        std::optional<int> result;
    };
    // The numbers {2, 7} belong to rows 0 and 1. Pressing OK without touching the list gives 2, so
    // the first row is the preset choice.
    const Case cases[] = {
        {"the second table", [](TSelectTVsys& d) { d.ComboTVsystem->setCurrentIndex(1); d.Button1->click(); }, 7},
        {"the first table", [](TSelectTVsys& d) { d.Button1->click(); }, 2},
        {"a file",
         [&path](TSelectTVsys& d) {
             d.RadioButton2->click();
             // The field is read-only for the user, but setText still changes it, which spares the
             // file dialog.
             d.Edit1->setText(path);
             d.Button1->click();
         },
         -1},
        {"cancel", [](TSelectTVsys& d) { d.Button2->click(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString prompt;
        // The callback receives the dialog that the function made and plays the user: it notes the
        // prompt, then presses the buttons of the case.
        const std::optional<int> r = ChooseChannelTemplate(
            nullptr, &device, RecordingServices(rec), "Select channel template.", {"A", "B"}, {2, 7},
            [&](TSelectTVsys& d) {
                prompt = d.Label1->text();
                c.answer(d);
            });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(prompt, "Select channel template.");
    }
}
