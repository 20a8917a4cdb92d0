// The Data Logger window's use of the program's file dialog: a save of
// several pages shows "Page names" in a disabled name box beside a disabled
// file list and returns the folder and the mask; an open takes several
// files of the list; afterwards the dialog is as the next caller expects it.
#include "shell/NBListWindowLink.h"

#include "common/TestSupport.h"
#include "shell/ShellTestSupport.h"
#include "shell/dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <functional>

namespace {

// Runs handle on the file dialog once it shows (after its own show handling).
void OnDialog(std::function<void(TMyDialog&)> handle)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto* d = qobject_cast<TMyDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // What the caller queued for the dialog's first turn comes first.
        QCoreApplication::processEvents();
        handle(*d);
    });
    timer->start();
}

class NBListFileDialog : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        folder = tmp.filePath("pages");
        QDir().mkpath(folder);
        for (const char* name : {"a.nbc", "b.nbc", "c.nbf"})
            ASSERT_TRUE(testsupport::writeFile(folder + '/' + name, "x"));
    }
    QString folder;
};

} // namespace

TEST_F(NBListFileDialog, ASaveOfSeveralPagesNamesNoFileAndGivesTheFolderAndMask)
{
    TPageFileRequest r;
    r.Title = "Save";
    r.Save = true;
    r.Filter = "CSV table (*.csv)|*.csv|Check report (*.txt)|*.txt";
    r.FileName = "Page names";
    r.Directory = folder;
    r.MultiSelect = true;
    r.NameBoxEnabled = false;
    r.FileListEnabled = false;
    bool seen = false;
    OnDialog([&](TMyDialog& d) {
        seen = true;
        EXPECT_EQ(d.windowTitle(), "Save");
        EXPECT_EQ(d.Edit1->text(), "Page names");
        EXPECT_FALSE(d.Edit1->isEnabled());
        EXPECT_FALSE(d.FileListBox1->isEnabled());
        d.OKClick();
    });
    const std::optional<TPageFileChoice> c = NBListChooseFiles(nullptr, r);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(QFileInfo(c->FileName).absolutePath(), folder);
    EXPECT_EQ(c->Mask, "*.csv");
    EXPECT_TRUE(c->Files.isEmpty());
}

TEST_F(NBListFileDialog, AnOpenTakesSeveralFilesInListOrder)
{
    TPageFileRequest r;
    r.Title = "Open";
    r.Filter = "Page of the Channel Data Logger (*.nbc) |*.nbc";
    r.Directory = folder;
    r.MultiSelect = true;
    OnDialog([&](TMyDialog& d) {
        EXPECT_TRUE(d.FileListBox1->isEnabled());
        ASSERT_EQ(d.FileListBox1->count(), 2);
        d.FileListBox1->item(0)->setSelected(true);
        d.FileListBox1->item(1)->setSelected(true);
        d.OKClick();
    });
    const std::optional<TPageFileChoice> c = NBListChooseFiles(nullptr, r);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->Files, (QStringList{folder + "/a.nbc", folder + "/b.nbc"}));

    // Cancelled: nothing chosen.
    OnDialog([](TMyDialog& d) { d.reject(); });
    EXPECT_FALSE(NBListChooseFiles(nullptr, r).has_value());
}
