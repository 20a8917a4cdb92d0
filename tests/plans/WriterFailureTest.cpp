// Every writer of this folder reports a failed write and leaves the file it
// would have replaced as it was.
#include "plans/FreqPlanFile.h"
#include "plans/PlanCsv.h"
#include "plans/TvSystemFile.h"

#include "PlanTestSupport.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(PlanWriters, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    TNotebookFreqPlan010 plan = plantest::RichPlan();
    const TPlanViewRows rows = FillPlanView(plan, {}, u'.');
    TTvSysInfo sys = plantest::SampleTvSystem(40);
    struct Case {
        const char* what;
        std::function<bool(const QString&, QString*)> write;
        const char* reason;
    };
    const Case cases[] = {
        {"plan file", [&](const QString& f, QString* e) { return FreqPlanFile::SavePlanFpf(f, plan, "RQ311", e); },
         "It was not possible to write down the data"},
        {"plan CSV", [&](const QString& f, QString* e) { return SavePlanCsv(f, plan, rows, {"T", "RQ311", "1"}, e); },
         "It was not possible to write down the data"},
        {"TV system file", [&](const QString& f, QString* e) { return SaveTvsFile(f, sys, e); },
         "It was not possible to save the file:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = dir.filePath(QStringLiteral("old"));
        ASSERT_TRUE(testsupport::writeFile(p, "old contents"));
        QString error;
        {
            plantest::FileSizeLimit full(100); // each file is larger than that
            ASSERT_TRUE(full.ok());
            EXPECT_FALSE(c.write(p, &error));
        }
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_EQ(testsupport::readFile(p), QByteArray("old contents"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old"}); // no temporary left
        // Without the limit the same write goes through.
        EXPECT_TRUE(c.write(p, &error)) << error.toStdString();
        EXPECT_GT(testsupport::readFile(p).size(), 100);
    }
}

} // namespace
