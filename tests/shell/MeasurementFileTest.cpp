// Measurement files "*.RQ" through the real main window offscreen, and the
// window-free checks of their sections.
#include "shell/MainFrm.h"

#include "common/TestSupport.h"

#include "device/DeviceGlobals.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "shell/MeasurementFile.h"
#include "shell/Options.h"
#include "shell/ShellTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QToolButton>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A missing or unreadable file gives the same empty array as an empty one, so a caller that needs
// real contents has to check for emptiness itself.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT leaves only this function, and the calling test runs on with whatever is on disk. The
// file is closed when f goes out of scope, so its bytes are written before the caller opens it
// again.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// What a measurement shows, to compare two windows.
struct Shown {
    std::vector<int> spectrum;
    std::vector<int> levels;
    std::vector<int> markers;
    int unit = 0;
    int atten = 0;
    int fmin = 0, fmax = 0;
    QString title;
    bool operator==(const Shown&) const = default;
};

// Replaces the form's static dialog hooks with lambdas that answer at once, so the real actions
// run without a person at the screen. Each test gets a window of its own and steers it through
// nextChoice and errors.
class MeasurementFileTest : public shelltest::WorkFolderTest {
protected:
    // Collects error and info messages alike, so an unexpected notice makes open() report failure
    // just as an error does.
    QStringList errors;
    // The hooks are static and outlive the fixture, while the replacements capture this; the
    // originals are kept here so that TearDown can put them back.
    std::function<void(QWidget*, const QString&)> savedError, savedInfo;
    decltype(TForm1::ChooseFile) savedChoose;
    decltype(TForm1::ChooseTvTable) savedTable;
    // The answer of the replaced file dialog, for opening and saving; an empty value means
    // cancelled. It is not used up by a call, so it stays in force until a test sets another.
    std::optional<TForm1::FileChoice> nextChoice;
    std::unique_ptr<TForm1> w;

    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        savedError = TForm1::ShowErrorMessage;
        savedInfo = TForm1::ShowInfoMessage;
        savedChoose = TForm1::ChooseFile;
        savedTable = TForm1::ChooseTvTable;
        TForm1::ShowErrorMessage = [this](QWidget*, const QString& t) { errors << t; };
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& t) { errors << t; };
        TForm1::ChooseFile = [this](QWidget*, const TForm1::FileRequest&) { return nextChoice; };
        // Takes the first table number on offer, or 0 when the list is empty, so an offline open
        // goes straight on to the file dialog.
        TForm1::ChooseTvTable = [](QWidget*, const QStringList&, const QList<int>& n) -> std::optional<int> {
            return n.value(0, 0);
        };
        // These are globals shared by the whole test process; they are set before the window is
        // built, so that it doesn't start from what an earlier test left.
        LinkAlive = false;
        LevelUnit = 0;
        w = makeWindow();
    }
    void TearDown() override
    {
        // The window goes while the hooks are still replaced: a message raised during its
        // destruction lands in errors instead of opening a real dialog.
        w.reset();
        TForm1::ShowErrorMessage = savedError;
        TForm1::ShowInfoMessage = savedInfo;
        TForm1::ChooseFile = savedChoose;
        TForm1::ChooseTvTable = savedTable;
        LevelUnit = 0;
        shelltest::WorkFolderTest::TearDown();
    }
    static std::unique_ptr<TForm1> makeWindow()
    {
        TForm1::Parts parts;
        // Without the device thread the displayed data changes only through what the test itself
        // calls.
        parts.deviceThread = false;
        auto f = std::make_unique<TForm1>(nullptr, parts);
        f->resize(1100, 600);
        return f;
    }
    // The levels and the unit come from globals, not through w, so the result describes w only
    // while it is the one window alive.
    Shown shown() const
    {
        Shown s;
        s.spectrum.assign(w->FGraphDisplay->FData.FSpectrum.begin(), w->FGraphDisplay->FData.FSpectrum.end());
        for (int i = 0; i < ChanalsDisplay->FColumnCount(); ++i)
            s.levels.push_back(ChanalsDisplay->Column(i).Level);
        for (int i = 0; i < w->FGraphDisplay->FLabels.Count(); ++i)
            s.markers.push_back(w->FGraphDisplay->FLabels.At(i).freqIndex);
        s.unit = LevelUnit;
        s.atten = w->GetAttenuation();
        s.fmin = w->FGraphDisplay->FData.FFreqMin;
        s.fmax = w->FGraphDisplay->FData.FFreqMax;
        s.title = w->windowTitle();
        return s;
    }
    // A measurement in dBm with the attenuator at 20 dB, a narrow window and two markers.
    void fillMeasurement()
    {
        w->dB->setCurrentIndex(2);
        w->dBChange();
        // The button's name is not its value: after Att10 the saved file is expected to hold
        // Attenuation=20, and Att20 is used further down for 40 dB.
        w->AttClick(w->Att10);
        auto& sp = w->FGraphDisplay->FData.FSpectrum;
        // A sawtooth from -1088 up to -389 that starts again every 700 points: index 699 gives
        // -389, index 700 gives -1088. Neighbours always differ, so a spectrum read back shifted
        // by one point doesn't compare equal.
        for (std::size_t i = 0; i < sp.size(); ++i)
            sp[i] = -1088 + int(i % 700);
        // Each column gets its own level, for example -600 in column 0 and -530 in column 10, so
        // swapped or skipped columns show up in the comparison.
        for (int i = 0; i < ChanalsDisplay->FColumnCount(); ++i)
            ChanalsDisplay->Column(i).Level = qint16(-600 + 7 * i);
        w->FGraphDisplay->AddLabel(1000, 0);
        w->FGraphDisplay->AddLabel(2000, 0);
        w->LeftFreqChanger->setEditText("100");
        w->RightFreqChanger->setEditText("400");
        w->ApplyBand(nullptr);
    }
    QString path(const char* name) const { return tmp.path() + '/' + name; }
    // Runs the real open action and returns true when no message has been collected. The list is
    // not cleared here, so after a failure the caller must clear it first; a cancelled open
    // without a message also counts as true.
    bool open(const QString& file)
    {
        nextChoice = TForm1::FileChoice{file, "*.rq"};
        w->ActionOpenFile->Execute();
        return errors.isEmpty();
    }
};

TEST_F(MeasurementFileTest, SavedMeasurementOpensAsItWasInAFreshWindow)
{
    fillMeasurement();
    const Shown before = shown();
    nextChoice = TForm1::FileChoice{path("m.RQ"), "*.rq"};
    ASSERT_TRUE(w->ActionSaveAs->Execute());
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(w->FFileName, path("m.RQ"));
    // "Save" stays disabled: the caption shows no opened file.
    w->ActionSaveFileUpdate();
    EXPECT_FALSE(w->ActionSaveFile->isEnabled());

    const MemIniFile ini(path("m.RQ"));
    // Only the first seven sections and their order are fixed here; further sections may follow
    // them.
    EXPECT_EQ(ini.sections().mid(0, 7),
              QStringList({"Common", "Window", "Cnannels", "Cnannels.Data", "Spectrogram", "Spectrogram.Data",
                           "Labels"}));
    EXPECT_EQ(ini.readString("Common", "ID", ""), "%COMMIT%");
    EXPECT_EQ(ini.readInteger("Common", "Unit", -1), 2);
    EXPECT_EQ(ini.readInteger("Common", "Attenuation", -1), 20);

    // A fresh window in another unit and attenuation opens it.
    w.reset();
    // The old window was released first on purpose: a plain assignment would build the new one
    // before destroying the old, and both would then share the global displays and settings for a
    // moment.
    w = makeWindow();
    // Unit 1 differs from the saved unit 2, so the 2 expected after opening can only have come
    // from the file.
    w->dB->setCurrentIndex(1);
    w->dBChange();
    ASSERT_TRUE(open(path("m.RQ"))) << errors.join('\n').toStdString();
    Shown after = shown();
    EXPECT_EQ(after.title, ApplicationTitle + ' ' + TranslateText("- file:") + " m.RQ");
    after.title = before.title;
    EXPECT_EQ(after.spectrum, before.spectrum);
    EXPECT_EQ(after.levels, before.levels);
    EXPECT_EQ(after.markers, before.markers);
    EXPECT_EQ(after.unit, 2);
    EXPECT_EQ(after.atten, 20);
    EXPECT_EQ(after.fmin, before.fmin);
    EXPECT_EQ(after.fmax, before.fmax);
    EXPECT_EQ(w->FFileName, path("m.RQ"));
    w->ActionSaveFileUpdate();
    EXPECT_TRUE(w->ActionSaveFile->isEnabled());
    // Saved again under its name: the same sections.
    w->ActionSaveFile->Execute();
    EXPECT_TRUE(errors.isEmpty());
    // ini was read before the second save, so this compares the section list of the rewritten file
    // with that of the first.
    EXPECT_EQ(MemIniFile(path("m.RQ")).sections(), ini.sections());
}

TEST_F(MeasurementFileTest, DamagedFilesChangeNothingShown)
{
    fillMeasurement();
    nextChoice = TForm1::FileChoice{path("good.RQ"), "*.rq"};
    ASSERT_TRUE(w->ActionSaveAs->Execute());
    const QByteArray good = readAll(path("good.RQ"));
    ASSERT_FALSE(good.isEmpty());
    // Something else is shown now.
    w->FGraphDisplay->FData.FSpectrum.fill(-1000);
    w->dB->setCurrentIndex(1);
    w->dBChange();
    w->AttClick(w->Att0);
    // The flat spectrum, unit 1 and 0 dB all differ from the good file's sawtooth, unit 2 and 20
    // dB. If a refused file were applied even in part before its fault was found, this snapshot
    // would no longer match.
    const Shown before = shown();

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray badId = good;
    // A replace that finds nothing leaves the bytes as they were. The case would then open as a
    // good file and fail its check, so a change in how these keys are written doesn't go
    // unnoticed.
    badId.replace("ID=%COMMIT%", "ID=%OTHER%");
    QByteArray badUnit = good;
    badUnit.replace("Unit=2", "Unit=7");
    QByteArray badAtt = good;
    badAtt.replace("Attenuation=20", "Attenuation=15");
    QByteArray badWidth = good;
    // Puts a minus sign before the saved number, so 1100 would read as -1100.
    badWidth.replace("Width=", "Width=-");
    // One spectrum point or one diagram level outside the instrument's 16-bit
    // level words.
    auto spectrumLevel = [&good](const char* level) {
        QByteArray b = good;
        // The search starts at the section's heading because a key 40 may occur in other sections
        // too. The five characters of the line break and "40=" are skipped, so at points to the
        // first number of that row, and only the text up to the next comma is exchanged.
        const qsizetype at = b.indexOf("\r\n40=", b.indexOf("[Spectrogram.Data]")) + 5;
        b.replace(at, b.indexOf(',', at) - at, level);
        return b;
    };
    auto diagramLevel = [&good](const char* level) {
        QByteArray b = good;
        // Skips the line break, so the row begins at its key. After the split, field 0 holds "0="
        // together with the first value, and the level is field 7, the eighth item.
        const qsizetype row = b.indexOf("\r\n0=", b.indexOf("[Cnannels.Data]")) + 2;
        QList<QByteArray> fields = b.mid(row, b.indexOf("\r\n", row) - row).split(',');
        fields[7] = level;
        b.replace(row, b.indexOf("\r\n", row) - row, fields.join(','));
        return b;
    };
    // The truncated files keep a whole header and break off inside a data section, so checking the
    // header alone would not refuse them. Of the levels, 65536 is just one above the highest
    // accepted value, and -2147483648 is the lowest 32-bit number, whose sign can't be turned
    // without overflow.
    const Case cases[] = {
        {"bad ID", badId},
        {"bad unit", badUnit},
        {"bad attenuation", badAtt},
        {"bad width", badWidth},
        {"truncated in the spectrum", good.left(good.indexOf("[Spectrogram.Data]") + 2000)},
        {"truncated in the diagram", good.left(good.indexOf("[Cnannels.Data]") + 300)},
        {"text file", "just some text\r\n"},
        {"lowest spectrum level", spectrumLevel("-2147483648")},
        {"spectrum level above 16 bits", spectrumLevel("65536")},
        {"lowest diagram level", diagramLevel("-2147483648")},
        {"diagram level above 16 bits", diagramLevel("70000")},
    };
    for (const Case& c : cases) {
        // open() judges by the whole list, so a message left from the previous case would make
        // this one look refused.
        errors.clear();
        writeAll(path("bad.RQ"), c.bytes);
        EXPECT_FALSE(open(path("bad.RQ"))) << c.name;
        // Exactly one message: a refusal must be reported, but not a second time by another check.
        EXPECT_EQ(errors.size(), 1) << c.name;
        EXPECT_EQ(shown(), before) << c.name;
    }
    // The messages name the failure.
    errors.clear();
    writeAll(path("bad.RQ"), badUnit);
    open(path("bad.RQ"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(TranslateText("BAD_FILE_FORMAT")));
    EXPECT_TRUE(errors[0].contains("Unit=7"));
    // The levels at the ends of the range open.
    for (const char* level : {"-32768", "65535"}) {
        // -32768 is the lowest signed and 65535 the highest unsigned 16-bit value. Both are
        // accepted, while the cases above refuse 65536 and 70000.
        errors.clear();
        writeAll(path("edge.RQ"), diagramLevel(level).replace("\r\n40=0,", QByteArray("\r\n40=") + level + ','));
        EXPECT_TRUE(open(path("edge.RQ"))) << level << ' ' << errors.join('\n').toStdString();
    }
}

TEST_F(MeasurementFileTest, FailedWriteLeavesTheOldFileAndIsReported)
{
    fillMeasurement();
    const QString dir = tmp.path() + "/ro";
    // A folder of its own, so that its permissions can be changed and its file list checked
    // without touching the rest of the work folder.
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + "/old.RQ";
    writeAll(file, "[Common]\r\nID=%COMMIT%\r\n");
    const QByteArray old = readAll(file);
    bool failed = false;
    if (geteuid() != 0) {
        // A read-only folder.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        failed = !w->SaveMeasurementFile(file);
        // The write permission has to come back before the test ends, or the file in this folder
        // could not be deleted during clean-up.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        // Root writes into read-only folders: a full disk instead (the file
        // size limit of this process), so the write breaks off midway.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // The 7161 spectrum numbers from 40 to 7200 with their commas need over 14000 bytes, so
        // 4096 is reached midway. With SIGXFSZ ignored the write then returns an error instead of
        // ending the process. Only the soft limit is lowered, which may be raised again up to the
        // hard one.
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        failed = !w->SaveMeasurementFile(file);
        // The limit holds for the whole process, so it is lifted before anything else gets
        // written.
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    EXPECT_TRUE(failed);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(TranslateText("It was not possible to write down the data")));
    EXPECT_EQ(readAll(file), old);
    // The old file must also be the only one listed: no partly written file may stay beside it
    // under another name.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"old.RQ"}));
}

TEST_F(MeasurementFileTest, OfflineOpenAsksForAChannelTableFirst)
{
    fillMeasurement();
    nextChoice = TForm1::FileChoice{path("m.RQ"), "*.rq"};
    ASSERT_TRUE(w->ActionSaveAs->Execute());
    QStringList offered;
    TForm1::ChooseTvTable = [&offered](QWidget*, const QStringList& names,
                                       const QList<int>&) -> std::optional<int> {
        // Records that the question was asked, then answers it with Cancel.
        offered = names;
        return std::nullopt;
    };
    // nextChoice names a good file, so had the file dialog been reached, the caption would have
    // changed. An unchanged caption shows that the cancelled question ended the open.
    const QString title = w->windowTitle();
    // Cancelled: the open ends before the file dialog.
    nextChoice = TForm1::FileChoice{path("m.RQ"), "*.rq"};
    w->ActionOpenFile->Execute();
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(w->windowTitle(), title);
    // With an instrument there is no question.
    offered.clear();
    // A type name in this panel is what counts as a connected instrument here. The hook would
    // still cancel if it were asked, so the changed caption also proves that the question was left
    // out.
    w->TypePanel->setText("RQ32C");
    w->ActionOpenFile->Execute();
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_NE(w->windowTitle(), title);
    w->TypePanel->clear();
}

// Not a check: writes a picture of the window showing an opened file to
// $TARVEL_SCREENSHOT for looking at it (skipped without the variable).
TEST_F(MeasurementFileTest, ScreenshotOfAnOpenedFile)
{
    const QString out = qEnvironmentVariable("TARVEL_SCREENSHOT");
    if (out.isEmpty())
        GTEST_SKIP();
    fillMeasurement();
    nextChoice = TForm1::FileChoice{path("m.RQ"), "*.rq"};
    ASSERT_TRUE(w->ActionSaveAs->Execute());
    w.reset();
    w = makeWindow();
    w->show();
    QApplication::processEvents();
    ASSERT_TRUE(open(path("m.RQ")));
    w->resize(1231, 650);
    // Lets the new size take effect in the layout before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(out));
}

TEST(MeasurementFileRules, FolderContentsAreCountedRecursively)
{
    QTemporaryDir dir;
    auto table = [&](const char* name, const QByteArray& text) {
        QFile f(dir.path() + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    table("000.ini", "[Common]\r\nName=D/K\r\n");
    table("001.ini", "[Common]\r\nName=\"B/G\"\r\n");
    table("005.ini", "[Common]\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    table("sub/002.ini", "[Common]\r\nName=y\r\n");
    // Three files in the folder: table 005 is offered all the same.
    const auto list = ListTvSystemTables(dir.path());
    // The table in "sub" is not offered, and 005.ini is listed although it has no Name. The number
    // comes from the file name: "005" gives 5.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].number, 5);

    qint64 size = 10;
    int files = 1;
    int folders = 0;
    // The counters are added to, not reset, hence the start values 10 and 1. Four files are found,
    // the one in "sub" included; "sub" counts as the one folder and the starting folder itself
    // does not. The four texts hold 70 bytes, well above the 30 the size check asks for.
    MeasurementFile::CountFolderContents(dir.path() + '/', size, files, folders);
    EXPECT_EQ(files, 1 + 4);
    EXPECT_EQ(folders, 1);
    EXPECT_GT(size, 10 + 30);
}

TEST(MeasurementFileRules, HeaderChecksTakeDefaultsOnlyForMissingValues)
{
    MeasurementFile::WindowBounds current{0, 10, 20, 800, 500};
    MemIniFile ini;
    // The section name in capitals is found all the same. Unit and attenuation are missing and
    // become 0, while a missing window value is taken from the current bounds.
    ini.setText("[COMMON]\r\nID=%COMMIT%\r\n");
    auto r = MeasurementFile::ReadHeader(ini, current);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.unit, 0);
    EXPECT_EQ(r.attenuation, 0);
    EXPECT_EQ(r.window.width, 800);
    // A value that is present but unreadable refuses the header; falling back to 0 here would show
    // the levels in the wrong unit.
    ini.setText("[Common]\r\nID=%COMMIT%\r\nUnit=abc\r\n");
    EXPECT_FALSE(MeasurementFile::ReadHeader(ini, current).ok);
    ini.setText("[Common]\r\nID=%COMMIT%\r\n[Window]\r\nState=3\r\n");
    EXPECT_FALSE(MeasurementFile::ReadHeader(ini, current).ok);
    // Each window value falls back by itself: left and width come from the file, the height stays
    // at the current 500. A negative left edge is valid, unlike a negative width.
    ini.setText("[Common]\r\nID=%COMMIT%\r\nAttenuation=40\r\n[Window]\r\nLeft=-5\r\nWidth=1024\r\n");
    r = MeasurementFile::ReadHeader(ini, current);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.attenuation, 40);
    EXPECT_EQ(r.window.left, -5);
    EXPECT_EQ(r.window.width, 1024);
    EXPECT_EQ(r.window.height, 500);
}

} // namespace

// The graph knows whether it shows the instrument's data or a file's: a
// file's spectrum keeps the attenuation it was measured at, whatever the
// attenuator buttons or the window's caption say, until live data comes.
TEST_F(MeasurementFileTest, FileDataKeepsItsAttenuationUntilLiveDataComes)
{
    fillMeasurement(); // at 20 dB
    nextChoice = TForm1::FileChoice{path("m.RQ"), "*.rq"};
    ASSERT_TRUE(w->ActionSaveAs->Execute());
    w.reset();
    w = makeWindow();
    ASSERT_TRUE(open(path("m.RQ"))) << errors.join('\n').toStdString();
    TGraphDisplay* g = w->FGraphDisplay;
    EXPECT_EQ(g->DataAtten(), 20);
    // The level as kept in the data, without attenuation; the steps below compare the shown level
    // with it.
    const int stored = g->FData.LevelAt(1000);
    struct Step {
        const char* what;
        std::function<void()> act;
        int atten;
    };
    // The steps run in this order on one window and build on each other. The last one matters only
    // after the live block: a caption that looks like a file's must not bring the 20 dB back.
    const Step steps[] = {
        {"attenuator at 0", [&] { w->AttClick(w->Att0); }, 20},
        {"attenuator at 40", [&] { w->AttClick(w->Att20); }, 20},
        {"caption changed", [&] { w->setWindowTitle(ApplicationTitle); }, 20},
        // A block of a sweep: the instrument's data from here on (no device: 0 dB).
        {"a live block", [&] {
             std::vector<uint8_t> block(256, 0);
             w->OnSpectrumChunk(40, block.data(), 128, 0);
         }, 0},
        {"caption of a file again", [&] { w->setWindowTitle("x - file: m.RQ"); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(g->DataAtten(), s.atten);
        if (s.atten == 20) {
            // Levels are in tenths of a decibel, so 20 dB of attenuation adds 200 to the stored
            // value.
            EXPECT_EQ(g->ShownLevel(1000), stored + 200);
        }
    }
}

#include <QTimer>

// Without a meter, File -> Open first asks for a channel template and says why.
TEST_F(MeasurementFileTest, OfflineOpenSaysWhyItAsksForAChannelTemplate)
{
    LoadLanguage(testsupport::binDir() + "/Locale", "ru");
    TForm1::ChooseTvTable = savedTable; // the program's own dialog
    QStringList texts;
    // Execute() blocks in the dialog's own event loop, so the timer is started beforehand and
    // fires inside that loop. It reads the labels and rejects the dialog; without the reject the
    // test would never get past Execute().
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<QDialog*>(top); dlg && dlg->objectName() == "SelectTVsys") {
                for (QLabel* l : dlg->findChildren<QLabel*>())
                    texts << l->text();
                dlg->reject();
            }
    });
    nextChoice.reset();
    w->ActionOpenFile->Execute();
    EXPECT_TRUE(texts.contains(TranslateText("Select channel template.")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8(
        "Прибор не подключён: каналы файла получат имена из шаблона каналов, выбранного здесь.")))
        << texts.join('|').toStdString();
    // Puts an empty Russian table in place of the loaded one, so that its translations don't reach
    // later tests.
    SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
}

// The spectrum section is complete when every run from 40 to 7200 in steps
// of 16 has its key with all its numbers; only a run's own count is looked
// at and only the first line of a repeated key.
TEST(MeasurementFileSpectrum, CompleteOnlyWithEveryRunAndAllItsNumbers)
{
    // Builds the section run by run, handing each start and its full list of numbers to line,
    // which may change the text; an empty result leaves the run out.
    const auto section = [](const std::function<QString(int start, const QString& numbers)>& line) {
        QString text = QStringLiteral("[Spectrogram.Data]\r\n");
        for (int start = 40; start <= 7200; start += 16) {
            // The runs start at 40, 56 and so on up to 7192. All hold 16 numbers except the last,
            // where 7200 - 7192 + 1 leaves 9.
            const int count = std::min(16, 7200 - start + 1);
            QStringList numbers;
            for (int i = 0; i < count; ++i)
                numbers << QString::number(100 + i);
            const QString l = line(start, numbers.join(u','));
            if (!l.isEmpty())
                text += l + QStringLiteral("\r\n");
        }
        return text;
    };
    const auto plain = [](int start, const QString& n) { return QString::number(start) + u'=' + n; };
    struct Case {
        const char* name;
        std::function<QString(int, const QString&)> line;
        bool complete;
    };
    // Start 1000 lies on the grid (40 + 60 * 16) and 1001 does not. section(',', 0, 14) keeps 15
    // of 16 numbers, and 0 to 7 keeps 8 of the last run's 9. An item without any characters is
    // skipped, but one holding a blank counts as a bad number.
    const Case cases[] = {
        {"every run", plain, true},
        {"a run missing", [&](int s, const QString& n) { return s == 1000 ? QString() : plain(s, n); }, false},
        {"the last run missing", [&](int s, const QString& n) { return s == 7192 ? QString() : plain(s, n); }, false},
        {"a number short", [&](int s, const QString& n) { return s == 1000 ? plain(s, n.section(u',', 0, 14)) : plain(s, n); }, false},
        {"the last run a number short", [&](int s, const QString& n) { return s == 7192 ? plain(s, n.section(u',', 0, 7)) : plain(s, n); }, false},
        {"a word among the numbers", [&](int s, const QString& n) { return s == 1000 ? plain(s, QStringLiteral("x,") + n) : plain(s, n); }, false},
        {"a blank item", [&](int s, const QString& n) { return s == 1000 ? plain(s, n.section(u',', 0, 0) + QStringLiteral(", ,") + n.section(u',', 1)) : plain(s, n); }, false},
        {"empty items passed over", [&](int s, const QString& n) { return plain(s, QStringLiteral(",,") + QString(n).replace(QStringLiteral(","), QStringLiteral(",,"))); }, true},
        {"spaces around keys and numbers", [&](int s, const QString& n) { return u' ' + QString::number(s) + QStringLiteral(" = ") + QString(n).replace(QStringLiteral(","), QStringLiteral(" , ")); }, true},
        {"more numbers than the run holds, the rest not read", [&](int s, const QString& n) { return plain(s, n + QStringLiteral(",7,x")); }, true},
        {"a key off the runs' grid ignored", [&](int s, const QString& n) { return s == 1000 ? plain(s, n) + QStringLiteral("\r\n1001=x") : plain(s, n); }, true},
        {"a repeated key: the first line counts", [&](int s, const QString& n) { return s == 1000 ? plain(s, n) + QStringLiteral("\r\n1000=x") : plain(s, n); }, true},
        {"a repeated key: a bad first line fails", [&](int s, const QString& n) { return s == 1000 ? QStringLiteral("1000=x\r\n") + plain(s, n) : plain(s, n); }, false},
        {"a line without a value", [&](int s, const QString& n) { return s == 1000 ? QStringLiteral("1000") : plain(s, n); }, false},
    };
    for (const Case& c : cases) {
        MemIniFile ini;
        ini.setText(section(c.line));
        EXPECT_EQ(MeasurementFile::SpectrumDataComplete(ini), c.complete) << c.name;
    }
}
