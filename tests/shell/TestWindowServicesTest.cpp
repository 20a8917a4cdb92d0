// What the main window gives the report window's export and the tests
// window: the report sub-headings of several lines kept in the settings
// file, the file dialog with the folder of the last saved file, the wait
// window, the edited sub-heading, and the technological mode's temperature
// timer stopped while the temperature test shows.
#include "shell/MainFrm.h"

#include "reports/Reports.h"
#include "shell/Options.h"
#include "shell/OptionsFile.h"
#include "shell/ShellTestSupport.h"
#include "shell/Wait.h"
#include "tools/TempTest.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <ostream>

// Kept outside the unnamed namespace because gtest looks PrintTo up through the argument's type,
// and QString lives in the global one. The quotes make an empty text or a trailing space visible
// in a failure message.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

TEST(ReportStringsInTheSettings, LineBreaksAndBackslashesAreEscaped)
{
    // A row goes from text to stored to readBack. The last differs from the first where the text
    // had a lone \r or \n, since reading writes a break as \r\n.
    struct Case {
        const char* text;
        const char* stored;
        const char* readBack;
    };
    // A \r\n pair becomes one escape, not two. In "a\nb\rc" each lone break is stored as backslash
    // and n, so the text returns as "a\r\nb\r\nc". Backslashes are doubled because the "\n" in
    // "C:\new" would otherwise read back as a line break.
    const Case cases[] = {
        {"one line", "one line", "one line"},
        {"Head end 3\r\nStreet 5\r\nRoom 7", "Head end 3\\nStreet 5\\nRoom 7", "Head end 3\r\nStreet 5\r\nRoom 7"},
        {"a\nb\rc", "a\\nb\\nc", "a\r\nb\r\nc"},
        {"C:\\new\\dir", "C:\\\\new\\\\dir", "C:\\new\\dir"},
        {"\r\n", "\\n", "\r\n"},
        {"", "", ""},
    };
    // Unescaping is fed the expected stored text, not the result of escaping, so a mistake in one
    // direction can't hide a mistake in the other.
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeLineBreaks(QString::fromLatin1(c.text)), QString::fromLatin1(c.stored)) << c.text;
        EXPECT_EQ(UnescapeLineBreaks(QString::fromLatin1(c.stored)), QString::fromLatin1(c.readBack)) << c.stored;
    }
    // A value of an older file, written without escapes, reads as it stands
    // but for "\n" and "\\".
    EXPECT_EQ(UnescapeLineBreaks("C:\\temp\\x"), "C:\\temp\\x");
    // A backslash at the very end has no character after it to form an escape, so it stays.
    EXPECT_EQ(UnescapeLineBreaks("end\\"), "end\\");
}

// A main window without its device thread, joined to a report window. File dialogs are replaced by
// a function that records the request and answers with the test's own choice, so nothing waits for
// a user.
class TestWindowServices : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        // The mode and the hooks are global or static and outlive the test, so they are saved
        // before anything below can replace them.
        savedTech = TechMenuMode;
        TechMenuMode = true;
        savedChoose = TForm1::ChooseFile;
        savedTemptChoose = TTemptForm::ChooseFile;
        savedTimer = TTemptForm::TermoTimer;
        savedPrepare = TTemptForm::PrepareReport;
        // Captures the fixture, so it must not stay installed after the test; TearDown puts the
        // former function back. An empty choice stands for a cancelled dialog.
        TForm1::ChooseFile = [this](QWidget*, const TForm1::FileRequest& r) -> std::optional<TForm1::FileChoice> {
            requests.push_back(r);
            return choice;
        };
        // Written before the window is made, because the window reads its settings at start. The
        // doubled backslash puts the two characters backslash and n into the file, the stored form
        // of a line break.
        writeIni("[Settings]\r\nPortName=/dev/null-tarvel\r\n[ReportStrings.ru]\r\n9=Head end\\nStreet 5\r\n");
        TForm1::Parts parts;
        parts.deviceThread = false;
        w = std::make_unique<TForm1>(nullptr, parts);
        Form1 = w.get();
        TForm1::InstallReportWindowServices();
        reports = std::make_unique<TRepForm>();
        w->ConnectReportWindow(reports.get());
    }
    void TearDown() override
    {
        // The report window goes before the main window it was connected to, and Form1 is cleared
        // before its window is destroyed, so the global doesn't point to a dead object.
        reports.reset();
        Form1 = nullptr;
        w.reset();
        TForm1::ChooseFile = savedChoose;
        TTemptForm::ChooseFile = savedTemptChoose;
        TTemptForm::TermoTimer = savedTimer;
        TTemptForm::PrepareReport = savedPrepare;
        TechMenuMode = savedTech;
        shelltest::WorkFolderTest::TearDown();
    }
    bool savedTech = false;
    decltype(TForm1::ChooseFile) savedChoose;
    decltype(TTemptForm::ChooseFile) savedTemptChoose;
    decltype(TTemptForm::TermoTimer) savedTimer;
    decltype(TTemptForm::PrepareReport) savedPrepare;
    std::vector<TForm1::FileRequest> requests;
    std::optional<TForm1::FileChoice> choice;
    std::unique_ptr<TForm1> w;
    std::unique_ptr<TRepForm> reports;
};

TEST_F(TestWindowServices, SubHeadingsOfSeveralLinesRoundTripThroughTheSettingsFile)
{
    // Refers into the report window, so it must not be used after reports.reset() below.
    TReportHost& h = reports->FHost;
    EXPECT_EQ(h.reportString(9), "Head end\r\nStreet 5");
    h.setReportString(2, QStringLiteral("Spectrum\r\nof C:\\dir"));
    h.saveReportStrings();
    // Reads the raw text from the file, still escaped, which shows the form in which it was saved
    // and not only that it survives the trip.
    EXPECT_EQ(fileOnDisk().readString("ReportStrings.ru", "2", ""), "Spectrum\\nof C:\\\\dir");
    EXPECT_EQ(fileOnDisk().readString("ReportStrings.ru", "9", ""), "Head end\\nStreet 5");
    // Read again by a new start.
    reports.reset();
    // The same order as in TearDown. The new window goes into the same member, so TearDown cleans
    // it up too.
    Form1 = nullptr;
    w.reset();
    TForm1::Parts parts;
    parts.deviceThread = false;
    w = std::make_unique<TForm1>(nullptr, parts);
    EXPECT_EQ(w->FOptions->FReportStrings[2], "Spectrum\r\nof C:\\dir");
    EXPECT_EQ(w->FOptions->FReportStrings[9], "Head end\r\nStreet 5");
}

TEST_F(TestWindowServices, FileDialogsSaveAndFollowTheLastFolder)
{
    const QString folder = tmp.path() + "/exports";
    choice = TForm1::FileChoice{folder + "/table.xlsx", QStringLiteral("*.xlsx")};
    // The report window's export.
    const auto r = reports->FHost.chooseSaveFile("Save", "Excel (*.xlsx)|*.xlsx");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->first, folder + "/table.xlsx");
    EXPECT_EQ(r->second, "*.xlsx");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].filter, "Excel (*.xlsx)|*.xlsx");
    // The folder is kept with its closing slash: ".../exports/table.xlsx" leaves ".../exports/".
    EXPECT_EQ(w->FOptions->FLastFileDir, folder + u'/');
    // The tests window's spreadsheet opens in that folder.
    choice = TForm1::FileChoice{tmp.path() + "/other/t.xlsx", QStringLiteral("*.xlsx")};
    const auto t = TTemptForm::ChooseFile(nullptr, "Save", "File Excel (*.xlsx)|*.xlsx");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->fileName, tmp.path() + "/other/t.xlsx");
    ASSERT_EQ(requests.size(), 2u);
    // The request carries the folder left by the report window's dialog, so both windows share one
    // last folder. The file chosen here then moves it on to "other".
    EXPECT_EQ(requests[1].directory, folder + u'/');
    EXPECT_TRUE(requests[1].save);
    EXPECT_EQ(w->FOptions->FLastFileDir, tmp.path() + "/other/");
    // Cancel.
    choice.reset();
    EXPECT_FALSE(reports->FHost.chooseSaveFile("Save", "x").has_value());
    EXPECT_FALSE(TTemptForm::ChooseFile(nullptr, "Save", "x").has_value());
    // The tests window's report comes from the report window.
    RepForm = reports.get();
    TTestTableGrid g;
    g.caption = "Dynamic tests";
    g.rows = {{"95", "0.5"}};
    EXPECT_EQ(TTemptForm::PrepareReport(g).pageCount(), 1);
    // Clears the global before the fixture destroys the window, and sets up the next check:
    // without a report window the hook throws instead of returning an empty report.
    RepForm = nullptr;
    EXPECT_THROW(TTemptForm::PrepareReport(g), std::exception);
}

TEST_F(TestWindowServices, WaitWindowShowsWhileAnExportRuns)
{
    TWaiting waiting;
    // The global points to an object on this test's stack, so it has to be cleared before the test
    // returns.
    Waiting = &waiting;
    reports->FHost.waiting(true);
    EXPECT_TRUE(waiting.isVisible());
    reports->FHost.waiting(false);
    EXPECT_FALSE(waiting.isVisible());
    Waiting = nullptr;
    reports->FHost.waiting(true); // without one, nothing happens
}

TEST_F(TestWindowServices, TemperatureTimerStopsWhileTheTemperatureTestShows)
{
    w->EnableTermoTimer(true);
    ASSERT_TRUE(w->TermoTimer->isActive());
    // The last field is the expected state of the timer while the form shows.
    struct Case {
        bool temperature;
        bool tableMode;
        bool during;
    };
    // Only the temperature test outside table mode stops the timer. With the table mode on, or for
    // the other test, it keeps running.
    for (const Case& c : {Case{true, false, false}, Case{true, true, true}, Case{false, true, true}}) {
        TTemptForm form(w.get(), c.temperature);
        // Table mode is expressed by the hidden panel, which has to be set before exec() shows the
        // form.
        if (c.tableMode)
            form.Panel2->hide();
        // Starts as the opposite of the expected value, so the check below fails if the callback
        // doesn't run. In the first case it starts true and must become false.
        bool during = !c.during;
        // exec() blocks, so the look at the timer is queued first and runs inside the form's own
        // event loop. The click then closes the form with result 1.
        QTimer::singleShot(0, &form, [&] {
            during = w->TermoTimer->isActive();
            form.Button1->click();
        });
        EXPECT_EQ(form.exec(), 1);
        EXPECT_EQ(during, c.during) << c.temperature << c.tableMode;
        EXPECT_TRUE(w->TermoTimer->isActive()) << "running again afterwards";
    }
    // Outside the technological mode it stays off afterwards.
    TechMenuMode = false;
    // The timer is still running here from the loop above, so finding it off at the end shows that
    // the form stopped it and didn't start it again.
    TTemptForm form(w.get(), true);
    QTimer::singleShot(0, &form, [&] { form.Button1->click(); });
    form.exec();
    EXPECT_FALSE(w->TermoTimer->isActive());
}

} // namespace
