/*
 * Drives the program's own file dialog for opening and saving, with the test in the user's place.
 * The fixture fills a folder with three measurement files in mixed case and one text file, and its
 * open() sets the caller's fields before show(), which takes them over. A test then types or
 * selects in the widgets, calls OKClick or CancelClick directly, and reads the outcome from
 * result(), FFileName and FDirectory. Messages and the overwrite question go through replaceable
 * callbacks, so nothing waits for an answer.
 */
#include "shell/dialog.h"

#include "common/TestSupport.h"
#include "shell/ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>

#include <stdexcept>

namespace {

class MyDialogTest : public shelltest::WorkFolderTest {
protected:
    QString folder;
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        folder = tmp.filePath("data");
        QDir().mkpath(folder + "/sub");
        // The text file and the subfolder are there to be left out of the filtered list.
        for (const char* name : {"a.rq", "B.RQ", "c.rq", "notes.txt"})
            ASSERT_TRUE(testsupport::writeFile(folder + '/' + name, "x"));
    }
    QStringList listed(const TMyDialog& d) const
    {
        QStringList names;
        for (int i = 0; i < d.FileListBox1->count(); ++i)
            names << d.FileListBox1->item(i)->text();
        return names;
    }
    void open(TMyDialog& d, bool save)
    {
        d.FDirectory = folder;
        // Pairs of label and mask separated by bars; the first pair applies on opening, so the
        // mask becomes "*.rq".
        d.FFilter = "RQ files (*.RQ)|*.rq|All files (*.*)|*.*";
        d.FTitle = save ? "Save" : "Open";
        d.FSaveMode = save;
        d.FFileName = "";
        d.show();
    }
};

TEST_F(MyDialogTest, MakesItsDefaultFolderOrRefusesToStart)
{
    {
        TMyDialog d;
        EXPECT_TRUE(QFileInfo(WorkFolder + "Save").isDir());
        EXPECT_EQ(d.FDirectory, WorkFolder + "Save/");
        EXPECT_EQ(d.FTitle, "Open");
        EXPECT_FALSE(d.FSaveMode);
        EXPECT_EQ(d.FFilterMask, "*.*");
    }
    // A work folder that is a file: the folder cannot be made.
    ASSERT_TRUE(testsupport::writeFile(tmp.filePath("plain"), "x"));
    // "Save" would have to be made beneath a regular file, which fails even for root.
    WorkFolder = tmp.filePath("plain") + '/';
    EXPECT_THROW(TMyDialog d, std::runtime_error);
}

TEST_F(MyDialogTest, OpenListsMatchingFilesWithoutCaseAndTakesAMultiSelection)
{
    TMyDialog d;
    open(d, false);
    EXPECT_EQ(d.CurrentFolder(), folder);
    EXPECT_EQ(listed(d), (QStringList{"a.rq", "B.RQ", "c.rq"}));
    EXPECT_EQ(d.FFilterMask, "*.rq");

    d.FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < 3; ++i)
        d.FileListBox1->item(i)->setSelected(true);
    // Selecting fills the name box with the bare names, joined by semicolons in list order;
    // SelectedFiles() later puts the folder before each.
    EXPECT_EQ(d.Edit1->text(), "a.rq;B.RQ;c.rq");
    d.OKClick();
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.SelectedFiles(), (QStringList{folder + "/a.rq", folder + "/B.RQ", folder + "/c.rq"}));
    EXPECT_EQ(d.FDirectory, folder);
}

TEST_F(MyDialogTest, OpenOfAMissingNameSaysSoAndStaysOpen)
{
    TMyDialog d;
    QString message;
    d.ShowMessage = [&](const QString& text) { message = text; };
    open(d, false);
    // OKClick finds no such file, so the dialog must stay visible for another try, and the message
    // repeats the name as typed.
    d.Edit1->setText("nothing");
    d.OKClick();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(message, "File nothing not found.\r\nCheck correct file name");

    // A listed file in other case opens as it is named on disk.
    d.FileListBox1->item(1)->setSelected(true);
    d.OKClick();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.FFileName, folder + "/B.RQ");
}

TEST_F(MyDialogTest, SaveAsksBeforeReplacingAndLeavesTheOldFileInPlace)
{
    TMyDialog d;
    int asked = 0;
    bool answer = false;
    d.ConfirmOverwrite = [&](const QString& text, const QString& caption) {
        ++asked;
        EXPECT_EQ(text, "Are you sure you want to replace the existing file?");
        EXPECT_EQ(caption, "The file already exists!");
        // Returning false keeps the dialog open with its name, so the second OKClick asks again
        // and asked reaches 2.
        return answer;
    };
    open(d, true);
    d.Edit1->setText("a.txt"); // takes the filter's extension: a.rq exists
    d.OKClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(d.isVisible());
    answer = true;
    d.OKClick();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.FFileName, folder + "/a.rq");
    // The writer replaces it once its new file is complete.
    EXPECT_TRUE(QFileInfo::exists(folder + "/a.rq"));
}

TEST_F(MyDialogTest, NameBoxFollowsTypingAndTheMaskRestoresTheName)
{
    TMyDialog d;
    open(d, true);
    d.Edit1->setText("report");
    EXPECT_EQ(d.FFileName, "report");
    // Text with a wildcard is taken as a mask, not as a name, so the box goes back to the last
    // real name.
    d.Edit1->setText("*.rq");
    EXPECT_EQ(d.Edit1->text(), "report");
    EXPECT_EQ(d.FFileName, "report");
    d.CancelClick();
    EXPECT_EQ(d.result(), 2);
    EXPECT_EQ(d.FDirectory, folder); // the caller's folder is kept after Cancel

    // The next use without a folder opens where the last one was; a folder
    // that has gone opens at its nearest parent.
    d.FDirectory.clear();
    d.show();
    EXPECT_EQ(d.CurrentFolder(), folder);
    d.hide();
    // Neither "gone" nor "deeper" exists, so the search climbs two levels to the data folder.
    d.FDirectory = folder + "/gone/deeper";
    d.show();
    EXPECT_EQ(d.CurrentFolder(), folder);
    EXPECT_TRUE(d.FileListBox1->isEnabled());
}

} // namespace
