// The report window's export of the shown report and its sub-heading
// editor: every format through the window with the files read back, the
// wait window, the rebuild and the zoom after an export, the spectrum
// table's own CSV, cancelling, a folder that refuses the file, a failure on
// the way; the editor's line and length limits and the rebuilt report.
#include "ReportTestSupport.h"

#include "common/PdfRead.h"
#include "common/RtfRead.h"
#include "common/WriteFailure.h"
#include "common/XlsxRead.h"
#include "displays/DisplayDeviceLink.h"
#include "displays/GraphScreen.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPaint.h"
#include "platform/report/ReportPreview.h"
#include "reports/RepHEdit.h"
#include "reports/Reports.h"
#include "reports/TvSysReport.h"
#include "shell/Transl.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using reporttest::LanguageScope;
using reporttest::TextsNamed;

// Drives the real report window with its outside contacts replaced by recorders: static hooks of
// TRepForm and the callbacks of its FHost write to lists here, and choice plays the user's answer
// in the save dialog. A test shows a report, presses a button or calls its handler, then compares
// the lists, the files in tmp and the prepared report. The hooks and SavedPreviewZoom are global,
// so SetUp saves or clears them and TearDown puts them back.
class RepFormExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        language = std::make_unique<LanguageScope>(QStringLiteral("en"));
        // Braced values fill Saved in the order of its fields. This has to come before the hooks
        // are replaced below, or TearDown would put back lambdas that capture a dead fixture.
        saved = {TRepForm::ShowError, TRepForm::Now, TRepForm::TranslateWindow,
                 TRepForm::RunHeaderEdit};
        // The zoom lives outside the window, so one test's zoom would otherwise reach the next
        // test's window.
        SavedPreviewZoom = 0;
        TRepForm::ShowError = [this](const QString& t) { errors << t; };
        TRepForm::Now = [this] { return now; };
        TRepForm::TranslateWindow = [](QWidget* w) { TranslateForm(w); };
        makeForm();
        sys = reporttest::ReadEmulatorTvSystem();
        // The page counts expected later, three pages and two row breaks, belong to this list of
        // 101 channels.
        ASSERT_EQ(sys.Channels.size(), 101u);
    }
    void TearDown() override
    {
        // The window goes first, while its hooks and data still exist. Left to the destructor it
        // would outlive sys, the lists and the sub-headings, since members declared after form are
        // destroyed before it.
        form.reset();
        TRepForm::ShowError = saved.error;
        TRepForm::Now = saved.now;
        TRepForm::TranslateWindow = saved.translate;
        TRepForm::RunHeaderEdit = saved.runHeader;
        SavedPreviewZoom = 0;
        language.reset();
    }
    void makeForm()
    {
        // Ends the old window before the new one is constructed; the assignment alone would have
        // both alive for a moment.
        form.reset();
        form = std::make_unique<TRepForm>();
        RepForm = form.get();
        TReportHost& h = form->FHost;
        // The report kind is used directly as an index, so it must lie within 0 to ReportKindCount
        // - 1.
        h.reportString = [this](int kind) { return subHeadings[size_t(kind)]; };
        h.setReportString = [this](int kind, const QString& text) { subHeadings[size_t(kind)] = text; };
        h.deviceModel = [] { return QStringLiteral("RQ311"); };
        h.serialNumbers = [] { return QStringLiteral("1234/5678"); };
        h.tvSystemName = [] { return QStringLiteral("B/G"); };
        // Notes the question as "title|filter" before it throws or answers, so a test can check it
        // either way. An empty choice is the user's cancel.
        h.chooseSaveFile = [this](const QString& title,
                                  const QString& filter) -> std::optional<std::pair<QString, QString>> {
            asked << title + u'|' + filter;
            if (throwInDialog)
                throw std::runtime_error("dialog broke");
            return choice;
        };
        h.waiting = [this](bool shown) { waits << (shown ? "shown" : "closed"); };
    }
    void showTvSystem()
    {
        // The kind picks the sub-heading, here entry 9, "Head end 3", so it is set before the
        // report is built.
        form->FReportKind = 9;
        form->ShowTVSys(&sys);
        QApplication::processEvents();
    }
    // One export through the window's button.
    void exportAs(const QString& file, const char* mask)
    {
        choice = std::make_pair(file, QString::fromLatin1(mask));
        // Only waits and asked start afresh with each export. The errors add up until a test
        // clears them, which some tests use to count messages over several exports.
        waits.clear();
        asked.clear();
        form->ToolButton3->click();
    }

    struct Saved {
        decltype(TRepForm::ShowError) error;
        decltype(TRepForm::Now) now;
        decltype(TRepForm::TranslateWindow) translate;
        decltype(TRepForm::RunHeaderEdit) runHeader;
    } saved;
    QTemporaryDir tmp;
    std::unique_ptr<LanguageScope> language;
    std::unique_ptr<TRepForm> form;
    TTvSysInfo sys;
    QStringList errors;
    QStringList asked;
    QStringList waits;
    // The file path and the mask of the chosen filter, as the save dialog returns them.
    std::optional<std::pair<QString, QString>> choice;
    bool throwInDialog = false;
    // The window's clock. It moves only when a test changes it, so printed times can be compared
    // exactly.
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    std::array<QString, ReportKindCount> subHeadings = {"", "", "", "", "", "", "", "", "", "Head end 3", ""};
};

TEST_F(RepFormExport, EveryFormatWritesTheShownReportAndRebuildsIt)
{
    showTvSystem();
    form->N1501->trigger(); // the user's zoom
    struct Case {
        const char* mask;
        const char* file;
        QStringList waits;
    };
    // Only csv and xlsx show the wait window; the other formats just get the closing call.
    const Case cases[] = {
        {"*.rtf", "sys.rtf", {"closed"}},          {"*.csv", "sys.csv", {"shown", "closed"}},
        {"*.xlsx", "sys.xlsx", {"shown", "closed"}}, {"*.pdf", "sys.pdf", {"closed"}},
        {"*.jpg", "sys.jpg", {"closed"}},          {"*.bmp", "sys.bmp", {"closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const QString file = tmp.filePath(QString::fromLatin1(c.file));
        // Kept only to compare addresses. It must not be followed after the export, which replaces
        // the prepared report.
        const rpt::PreparedReport* before = form->Prepared();
        // Each format gets its own minute, 14:08:09 for the first and 14:13:09 for the last, so a
        // footer left from the previous turn can't pass.
        now = now.addSecs(60);
        exportAs(file, c.mask);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_EQ(asked, QStringList{"Save|" + TranslateText("ReportFilter")});
        EXPECT_EQ(waits, c.waits);
        ASSERT_TRUE(QFileInfo::exists(file));
        // Built again: the footer shows the time of now.
        EXPECT_NE(form->Prepared(), before);
        EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo12").first(),
                  "Tarvel    Device: RQ311 1234/5678   " + now.toString("dd.MM.yy hh:mm:ss"));
        EXPECT_DOUBLE_EQ(form->frPreview1->zoom(), 1.5);
        EXPECT_EQ(form->ZoomButton->text(), "150%");
        EXPECT_TRUE(form->isVisible());
    }
    // Read back: the channels of the TV system in the text formats, three
    // pages in the page formats.
    const QString firstChannel = sys.Channels.front().nameText().trimmed();
    // The csv is in the ANSI code page, not UTF-8, so it is decoded before the search.
    const QString csv = AnsiCodec::decode(testsupport::readFile(tmp.filePath("sys.csv")));
    EXPECT_TRUE(csv.contains("TV system: '"));
    // The line break before and the semicolon after pin the name to a whole first cell; the bare
    // name could also turn up inside another text.
    EXPECT_TRUE(csv.contains("\r\n" + firstChannel + ";")) << csv.left(300).toStdString();
    const testsupport::RtfDocument rtf = testsupport::ParseRtf(testsupport::readFile(tmp.filePath("sys.rtf")));
    EXPECT_EQ(rtf.pages.size(), 3);
    EXPECT_EQ(rtf.generator, "Tarvel");
    bool found = false;
    // Looks through all rows of the first page, so the test does not depend on how many heading
    // rows come before the channels.
    for (const testsupport::RtfRow& row : rtf.pages[0].rows)
        found = found || (!row.cells.isEmpty() && row.cells[0] == firstChannel);
    EXPECT_TRUE(found);
    const testsupport::XlsxSheet sheet = testsupport::ReadXlsx(testsupport::readFile(tmp.filePath("sys.xlsx")));
    // Two breaks divide the sheet into three pages.
    EXPECT_EQ(sheet.rowBreaks.size(), 2);
    EXPECT_TRUE(sheet.cells.value("A1").text.startsWith("TV system: '"));
    const QByteArray pdf = testsupport::readFile(tmp.filePath("sys.pdf"));
    // The character after "Page" matters: without it the page tree's "/Type /Pages" would be
    // counted too.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 3);
    // The files carry the report's title, the program as author and its
    // subject.
    const QString title = TextsNamed(*form->Prepared(), "RoundRect1").first();
    const QMap<QString, QString> document = testsupport::ReadPdfInfo(pdf);
    EXPECT_EQ(document.value("Title"), title);
    EXPECT_EQ(document.value("Author"), "Tarvel");
    EXPECT_EQ(document.value("Subject"), "ZOKTEV, Tarvel");
    EXPECT_EQ(rtf.title, title);
    // The title stands in XML here, so the expected text is escaped the same way before it is
    // compared as bytes.
    EXPECT_TRUE(testsupport::ReadZip(testsupport::readFile(tmp.filePath("sys.xlsx")))
                    .value("docProps/core.xml")
                    .contains("<dc:title>" + title.toHtmlEscaped().toUtf8() + "</dc:title>"));
    // Picture formats write one file a page, and PageFileName gives the name for a page index
    // counted from 0.
    for (int page = 0; page < 3; ++page) {
        EXPECT_FALSE(QImage(rpt::PageFileName(tmp.filePath("sys.jpg"), page)).isNull()) << page;
        EXPECT_EQ(QImage(rpt::PageFileName(tmp.filePath("sys.bmp"), page)).size(), QSize(794, 1123)) << page;
    }
}

TEST_F(RepFormExport, CancelAndOtherMasksChangeNothing)
{
    showTvSystem();
    const rpt::PreparedReport* before = form->Prepared();
    struct Case {
        std::optional<std::pair<QString, QString>> choice;
    };
    // A cancelled dialog, then two masks the export does not write. All three must end alike: no
    // file, no message and the same prepared report.
    for (const auto& c : {Case{std::nullopt}, Case{std::make_pair(tmp.filePath("a.txt"), QStringLiteral("*.txt"))},
                          Case{std::make_pair(tmp.filePath("a.xls"), QStringLiteral("*.xls"))}}) {
        choice = c.choice;
        waits.clear();
        form->ExportClick();
        // The wait window is closed even though it was not shown.
        EXPECT_EQ(waits, QStringList{"closed"});
        EXPECT_EQ(form->Prepared(), before);
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RepFormExport, PictureReportsOfferTheirOwnFilterList)
{
    // The report's name alone decides the filter list here: four picture reports get
    // ReportFilter3, while TVSysReport, the counter-example, gets ReportFilter.
    for (const char* name : {"ChanalsDiagrammReport", "FreqDiagrammReport", "FreqDiagrammReportNL",
                             "CalibrFreqDiagrammReport", "TVSysReport"}) {
        SCOPED_TRACE(name);
        rpt::Report r;
        r.name = QString::fromLatin1(name);
        r.pages.emplace_back();
        form->ShowReport(&r);
        // Cancels the dialog, so only the question is tested and nothing is written.
        choice.reset();
        asked.clear();
        form->ExportClick();
        const bool picture = QString::fromLatin1(name) != "TVSysReport";
        EXPECT_EQ(asked, QStringList{"Save|" + TranslateText(picture ? "ReportFilter3" : "ReportFilter")});
        // The report is local to this turn of the loop, so the window is closed before it goes.
        form->close();
    }
    // The shipped lists name the masks the export knows, in both languages.
    for (const char* lang : {"en", "ru"}) {
        // Ends the old language scope before the new one begins. With the assignment alone the old
        // destructor would run last, after the new scope was set up.
        language.reset();
        language = std::make_unique<LanguageScope>(QString::fromLatin1(lang));
        for (const char* key : {"ReportFilter", "ReportFilter3"}) {
            // The list alternates description and mask: even parts are descriptions, odd parts
            // masks. An odd number of parts would mean a pair is broken, and ten parts are five
            // formats.
            const QStringList parts = TranslateText(key).split(u'|');
            ASSERT_EQ(parts.size() % 2, 0) << lang << key;
            ASSERT_GE(parts.size(), 10) << lang << key;
            for (int i = 1; i < parts.size(); i += 2) {
                EXPECT_NE(rpt::FormatOfMask(parts[i]), rpt::ExportFormat::None) << lang << key << parts[i].toStdString();
                EXPECT_TRUE(parts[i - 1].contains(parts[i])) << "the description names its mask";
            }
        }
    }
}

TEST_F(RepFormExport, SpectrumTableCsvIsTheDisplaysOwnAndLeavesThePreview)
{
    DisplayDeviceLink link;
    link.dataAtten = [] { return 0; };
    link.scanNext = [] { return 40; };
    link.setScanRange = [](float, float) {};
    TGraphDisplay graph(nullptr, link, false);
    graph.resize(800, 400);
    QStringList graphErrors;
    // The display has its own error hook, apart from the window's, so the test can tell which of
    // the two reported a failure.
    graph.FErrorBox = [&](const QString& t) { graphErrors << t; };
    // One time for both files, which print it in their headers.
    graph.FClock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
    // Gives the first 200 points distinct values, 300 to 499, so shifted or missing rows would
    // show in the comparison.
    for (int i = 0; i < 200; ++i)
        graph.FData.FSpectrum[std::size_t(i)] = 300 + i;
    const QString own = tmp.filePath("own.csv");
    // The display's direct export is the reference that the window's file must match byte for
    // byte.
    ASSERT_TRUE(graph.ExportCsv(own));

    rpt::Report table;
    table.name = QStringLiteral("FreqTableReport");
    table.pages.emplace_back();
    // The window holds a bare pointer to this local display. It is set back to null below, before
    // the display is destroyed.
    form->FGraphDisplay = &graph;
    // For this kind the csv comes from the display and not from the prepared report, which is why
    // the preview is neither used up nor rebuilt.
    form->FReportKind = rkFreqTable;
    form->ShowReport(&table);
    const rpt::PreparedReport* before = form->Prepared();
    const QString file = tmp.filePath("table.csv");
    exportAs(file, "*.csv");
    EXPECT_EQ(testsupport::readFile(file), testsupport::readFile(own));
    EXPECT_EQ(form->Prepared(), before) << "the preview is not touched";
    EXPECT_EQ(waits, QStringList{"closed"});
    EXPECT_TRUE(errors.isEmpty());
    // The display reports its own failure.
    exportAs(tmp.filePath("no-folder/table.csv"), "*.csv");
    EXPECT_EQ(graphErrors.size(), 1);
    // Without a display nothing is written, and the user is told.
    form->FGraphDisplay = nullptr;
    exportAs(tmp.filePath("none.csv"), "*.csv");
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("none.csv")));
    // The errors were not cleared since the failed export above, so a count of one also proves
    // that the window added no message to the display's own.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(tmp.filePath("none.csv")));
    form->close();
}

TEST_F(RepFormExport, FailuresAreReportedWithTheFileAndTheOldFileStays)
{
    showTvSystem();
    const QString folder = tmp.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const char* mask : {"*.rtf", "*.csv", "*.xlsx", "*.pdf", "*.jpg", "*.bmp"}) {
        SCOPED_TRACE(mask);
        // Skipping the star turns "*.rtf" into ".rtf", which gives the file locked/old.rtf.
        const QString file = folder + "/old" + QString::fromLatin1(mask + 1);
        ASSERT_TRUE(testsupport::writeFile(file, "old contents"));
        errors.clear();
        const rpt::PreparedReport* before = form->Prepared();
        testsupport::WithUnwritableFolder(folder, [&] {
            exportAs(file, mask);
            return 0;
        });
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith("The report could not be saved: ")) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(file)) << errors[0].toStdString();
        // A failed export must not have emptied or cut the file that was there before.
        EXPECT_EQ(testsupport::readFile(file), "old contents");
        EXPECT_EQ(form->Prepared(), before) << "the preview keeps what it shows";
        // Only the last entry is compared, as csv and xlsx may have shown the wait window first.
        EXPECT_EQ(waits.last(), "closed");
    }
    // A failure on the way (here the dialog) rebuilds the report and says so.
    throwInDialog = true;
    const rpt::PreparedReport* before = form->Prepared();
    errors.clear();
    waits.clear();
    form->ExportClick();
    EXPECT_EQ(errors, QStringList{"The report could not be saved: dialog broke"});
    // Unlike the refused file above, which leaves the prepared report alone, an exception during
    // the export leads to a new one.
    EXPECT_NE(form->Prepared(), before);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(waits, QStringList{"closed"});
}

// ---------------------------------------------------------------- the sub-heading

TEST_F(RepFormExport, EditedSubHeadingRebuildsTheReport)
{
    showTvSystem();
    form->N1501->trigger();
    QString offered;
    // Takes the place of running the dialog: the lambda gets the finished editor, changes it as a
    // user would, and its return value says whether the text is taken over.
    TRepForm::RunHeaderEdit = [&](TRepHeaderEdit& d) {
        offered = d.Text();
        d.Memo1->setPlainText(QStringLiteral("Head end 3\nStreet 5"));
        return int(QDialog::Accepted);
    };
    form->ToolButton4->click();
    EXPECT_EQ(offered, "Head end 3");
    // Lines are stored with "\r\n", while the editor's plain text and the prepared report use
    // "\n".
    EXPECT_EQ(subHeadings[9], "Head end 3\r\nStreet 5");
    // The rebuild must not lose the 150% chosen above, so the zoom is kept outside the window.
    EXPECT_DOUBLE_EQ(SavedPreviewZoom, 1.5);
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo5"), QStringList{"Head end 3\nStreet 5"});
    // Cancel keeps the sub-heading and the report.
    const rpt::PreparedReport* before = form->Prepared();
    TRepForm::RunHeaderEdit = [&](TRepHeaderEdit& d) {
        d.Memo1->setPlainText(QStringLiteral("other"));
        return int(QDialog::Rejected);
    };
    form->EditTextClick();
    EXPECT_EQ(subHeadings[9], "Head end 3\r\nStreet 5");
    EXPECT_EQ(form->Prepared(), before);
    // The stored lines come back into the editor.
    TRepForm::RunHeaderEdit = [&](TRepHeaderEdit& d) {
        offered = d.Text();
        EXPECT_EQ(d.LineCount(), 2);
        return int(QDialog::Rejected);
    };
    form->EditTextClick();
    EXPECT_EQ(offered, "Head end 3\r\nStreet 5");
}

// Sends the key straight to the widget, without focus or an event queue. The editor inserts the
// event's text, so plain characters can go with key 0.
void press(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

TEST_F(RepFormExport, HeaderEditorKeepsThreeLinesAndThreeHundredCharacters)
{
    TRepHeaderEdit d;
    EXPECT_EQ(d.size(), QSize(477, 68));
    EXPECT_EQ(d.windowTitle(), "Type the sub-heading of the report");
    QPlainTextEdit* m = d.Memo1;
    // Enter makes lines up to the third; on the third it does nothing.
    for (const char* line : {"one", "two", "three"}) {
        for (const char c : QByteArray(line))
            press(m, 0, QString(QChar(c)));
        // The third Enter comes when the text already has three lines and must be swallowed;
        // otherwise a fourth, empty line would follow "three".
        press(m, Qt::Key_Return, QStringLiteral("\r"));
    }
    EXPECT_EQ(d.LineCount(), 3);
    EXPECT_EQ(d.Text(), "one\r\ntwo\r\nthree");
    // More text on the third line, up to 300 characters in all.
    for (int i = 0; i < 400; ++i)
        press(m, 0, QStringLiteral("x"));
    // The limit counts each line break as two characters: "one\r\ntwo\r\nthree" is 15 long, so 285
    // of the 400 letters fit and 115 are dropped.
    EXPECT_EQ(d.Text().size(), 300);
    EXPECT_TRUE(d.Text().startsWith("one\r\ntwo\r\nthreexxx"));
    EXPECT_FALSE(d.Memo1KeyPress(Qt::Key_Return, QStringLiteral("\r")));
    // The text is full at this point, yet the letter is let through: Memo1KeyPress does not hold
    // the length limit.
    EXPECT_TRUE(d.Memo1KeyPress(Qt::Key_A, QStringLiteral("a")));
    // A paste of five lines is cut back one line a change.
    m->blockSignals(true);
    m->setPlainText(QStringLiteral("1\n2\n3\n4\n5"));
    EXPECT_FALSE(d.Memo1KeyPress(Qt::Key_A, QStringLiteral("a"))) << "no key while it holds more than three";
    d.Memo1Change();
    EXPECT_EQ(d.LineCount(), 4);
    d.Memo1Change();
    EXPECT_EQ(d.LineCount(), 3);
    m->blockSignals(false);
    // A real paste: the change events follow each other to three lines.
    m->clear();
    // Here signals are on. Cutting a line is itself a change and calls the handler again, so one
    // paste of five lines ends at three.
    m->insertPlainText(QStringLiteral("a\nb\nc\nd\ne"));
    EXPECT_EQ(d.Text(), "a\r\nb\r\nc");
    // Enter goes to no button: the dialog stays open.
    d.show();
    press(m, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(d.isVisible());
    // Still 0, the result of a dialog nobody has accepted; together with the visible window it
    // shows that Enter neither accepted nor closed it.
    EXPECT_EQ(d.result(), 0);
    d.Button1->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
}

TEST_F(RepFormExport, HeaderEditorInRussian)
{
    language.reset();
    language = std::make_unique<LanguageScope>(QStringLiteral("ru"));
    TRepHeaderEdit d;
    EXPECT_EQ(d.windowTitle(), "Введите текст подзаголовка отчёта");
    EXPECT_EQ(d.Button1->text(), "ОК");
    EXPECT_EQ(d.Button2->text(), "Отмена");
}

// Not a check: the sub-heading editor in both languages in
// $TARVEL_REPORT_OUT, for looking at it.
TEST_F(RepFormExport, HeaderEditorPictures)
{
    const QString out = qEnvironmentVariable("TARVEL_REPORT_OUT");
    if (out.isEmpty())
        GTEST_SKIP();
    for (const char* lang : {"ru", "en"}) {
        language.reset();
        language = std::make_unique<LanguageScope>(QString::fromLatin1(lang));
        TRepHeaderEdit d;
        d.SetText(QStringLiteral("Head end 3\r\nStreet 5"));
        d.show();
        // Lets the shown dialog handle its pending layout and paint events before the picture is
        // taken.
        QApplication::processEvents();
        d.grab().save(out + QStringLiteral("/subheading-") + lang + QStringLiteral(".png"));
    }
}

} // namespace
