// The unattended store mode as a script runs it: the real program started
// with "-store PORT FOLDER" against the emulator on a pseudo-terminal, its
// exit code and the files it leaves. A meter that answers, a cable pulled
// in the middle of the pages, a port that does not exist and a meter that
// never answers.
#include "RqEmulator.h"
#include "RqLogger.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "common/TestSupport.h"
#include "device/DeviceFrame.h"
#include "EventDeadline.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A home of its own (the program's work folder and its settings inside),
// no registry, no screen.
class StoreRun {
public:
    explicit StoreRun(const QByteArray& settings = {}, const QByteArray& more = {})
    {
        m_home = m_base.path() + "/home";
        const QString work = m_home + "/Documents/ZOKTEV/Tarvel";
        QDir().mkpath(work);
        if (!settings.isEmpty() || !more.isEmpty())
            testsupport::writeFile(work + "/Tarvel.ini", "[Settings]\r\n" + settings + "\r\n" + more);
        folder = m_base.path() + "/out/pages";
        folderArgument = folder;
        defaultFolder = work + "/Save";
    }

    // Runs the program to its end; false when it did not end in time. The
    // deadline stays below the test's own time-out, so that a program that
    // hangs is reported with what it wrote.
    bool Run(const QString& port, int deadlineMs = 90000)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home);
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_DOCUMENTS_DIR");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TARVEL_REGISTRY", m_home + "/no-registry.conf");
        m_process.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        m_process.start(testsupport::binDir() + "/tarvel", {"-store", port, folderArgument});
        if (!m_process.waitForStarted(emu::kEventDeadlineMs))
            return false;
        const bool ended = m_process.waitForFinished(deadlineMs);
        elapsedMs = t.elapsed();
        endedAtMs = emu::RqEmulator::NowMs();
        if (!ended) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
        errors = QString::fromLocal8Bit(m_process.readAllStandardError());
        return ended;
    }
    int ExitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }

    QStringList Files() const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    QString folder;
    // The folder given on the command line (the folder above by default).
    QString folderArgument;
    // The Data Logger's folder when the settings name none.
    QString defaultFolder;
    QString errors;
    qint64 elapsedMs = 0;
    int64_t endedAtMs = 0;

private:
    QTemporaryDir m_base;
    QString m_home;
    QProcess m_process;
};

// The level cells of a channel page CSV (the sixth field of each data row),
// trimmed and without their quotes.
QStringList csvLevels(const QByteArray& bytes)
{
    QStringList levels;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QStringList f = QString::fromLatin1(raw).trimmed().split(';');
        if (f.size() != 10 || !f[0].startsWith('"'))
            continue;
        bool number = false;
        QString(f[0]).remove('"').trimmed().toInt(&number);
        if (number)
            levels << QString(f[5]).remove('"').trimmed();
    }
    return levels;
}

// A meter of type 24 with three channel pages on plans the meter holds.
struct StoreMeter {
    StoreMeter()
    {
        profile = emu::profileFor(24);
        identity = std::make_unique<emu::ProfileResponder>(emulator, profile);
        scan = std::make_unique<emu::ScanResponder>(emulator);
        logger = std::make_unique<emu::LoggerResponder>(emulator, profile);
        emu::LoggerChanPages pages;
        // Plan indexes 0, 1 and 2 (seed % 4): plans 1 .. 3 of the meter.
        pages[3] = emu::LoggerResponder::makeChanPage(12, "Alpha", 4, true, false);
        pages[7] = emu::LoggerResponder::makeChanPage(10, "Hall/2:west", 1, true, false);
        pages[12] = emu::LoggerResponder::makeChanPage(8, "Roof", 2, true, false);
        logger->setChanPages(pages);
    }
    // The levels the meter holds for a page, as the CSV shows them (a
    // point not measured: "-"), as many as the page's table has rows.
    QStringList Levels(int page, int rows) const
    {
        const emu::LoggerChanPage p = logger->chanPages().at(page);
        QStringList levels;
        for (int i = 0; i < rows; ++i) {
            const int level = int8_t(p.points.at(3 * i));
            levels << (level == 0 ? QString("-") : QString::number(level));
        }
        return levels;
    }

    emu::RqEmulator emulator;
    emu::DeviceProfile profile;
    std::unique_ptr<emu::ProfileResponder> identity;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::LoggerResponder> logger;
};

const QStringList kStoredFiles{"12-Roof.csv", "3-Alpha.csv", "7-Hall_2_west.csv"};

} // namespace

TEST(StoreMode, EveryPageBecomesACsvFileWithTheMetersLevelsAndTheProgramEndsWithZero)
{
    StoreMeter meter;
    ASSERT_TRUE(meter.emulator.ok()) << meter.emulator.error().toStdString();
    StoreRun run;
    // An older file of a page is replaced without a question.
    ASSERT_TRUE(QDir().mkpath(run.folder));
    ASSERT_TRUE(testsupport::writeFile(run.folder + "/3-Alpha.csv", "old"));
    ASSERT_TRUE(run.Run(meter.emulator.stablePath())) << run.errors.toStdString();
    EXPECT_EQ(run.ExitCode(), 0) << run.errors.toStdString();
    // A page name with path characters stays inside the folder.
    EXPECT_EQ(run.Files(), kStoredFiles);
    for (const auto& [page, file] : {std::pair{3, "3-Alpha.csv"}, {7, "7-Hall_2_west.csv"}, {12, "12-Roof.csv"}}) {
        SCOPED_TRACE(file);
        const QByteArray bytes = testsupport::readFile(run.folder + "/" + file);
        const QStringList levels = csvLevels(bytes);
        ASSERT_FALSE(levels.isEmpty()) << bytes.toStdString();
        EXPECT_EQ(levels, meter.Levels(page, int(levels.size())));
    }
    EXPECT_TRUE(run.errors.contains("3/3")) << run.errors.toStdString();
}

// Three plan answers withheld at identification: the meter is identified
// again once it answers, and only then are its pages listed and saved.
TEST(StoreMode, AMeterSilentInItsPlanReadIsIdentifiedAgainAndEveryPageSaved)
{
    StoreMeter meter;
    ASSERT_TRUE(meter.emulator.ok());
    meter.emulator.setFault(dcPlanPoints, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, 3, 5});
    StoreRun run;
    ASSERT_TRUE(run.Run(meter.emulator.stablePath())) << run.errors.toStdString();
    EXPECT_EQ(run.ExitCode(), 0) << run.errors.toStdString();
    EXPECT_EQ(run.Files(), kStoredFiles);
    EXPECT_TRUE(run.errors.contains("3/3")) << run.errors.toStdString();
}

TEST(StoreMode, AMeterWithoutPagesEndsWithZeroAndNoFile)
{
    StoreMeter meter;
    ASSERT_TRUE(meter.emulator.ok());
    meter.logger->setChanPages({});
    StoreRun run;
    ASSERT_TRUE(run.Run(meter.emulator.stablePath())) << run.errors.toStdString();
    EXPECT_EQ(run.ExitCode(), 0) << run.errors.toStdString();
    EXPECT_TRUE(run.Files().isEmpty());
    // The message names the folder of the command line, and the Data
    // Logger's own folder is left as it was: not made.
    EXPECT_TRUE(run.errors.contains("0/0 (" + QDir::toNativeSeparators(run.folder) + ")")) << run.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(run.defaultFolder));
}

TEST(StoreMode, WithoutAFolderTheLastDataLoggerFolderIsNamed)
{
    StoreMeter meter;
    ASSERT_TRUE(meter.emulator.ok());
    meter.logger->setChanPages({});
    QTemporaryDir last;
    StoreRun run({}, "[Dirs]\r\nLastNBDir=" + last.path().toUtf8() + "/\r\n");
    run.folderArgument.clear();
    ASSERT_TRUE(run.Run(meter.emulator.stablePath())) << run.errors.toStdString();
    EXPECT_EQ(run.ExitCode(), 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("0/0 (" + QDir::toNativeSeparators(last.path() + "/") + ")"))
        << run.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(run.defaultFolder));
}

// The line goes at the second page: the store ends with 2, keeps the first
// page's whole file and names both pages it could not save, the one it
// was reading and the one it never came to.
TEST(StoreMode, ACablePulledAmongThePagesNamesEveryPageNotSaved)
{
    StoreMeter meter;
    ASSERT_TRUE(meter.emulator.ok());
    meter.emulator.setFault(dcChanLoggerPage, {emu::FaultKind::CutThenHangUp, 40, 0, 0xFFFF, -1, 1});
    StoreRun run;
    ASSERT_TRUE(run.Run(meter.emulator.stablePath())) << run.errors.toStdString();
    EXPECT_EQ(run.ExitCode(), 2) << run.errors.toStdString();
    EXPECT_EQ(run.Files(), QStringList{"3-Alpha.csv"}) << run.errors.toStdString();
    // The list of the pages not saved (in the program's language) names both.
    EXPECT_TRUE(run.errors.contains(run.folder + "/7-Hall_2_west.csv: ")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(run.folder + "/12-Roof.csv: ")) << run.errors.toStdString();
}

// The last page's answer is cut and the line goes, or the meter stops
// answering with the port still open (the first page is read as the list
// ends; the save waits for that read and takes the page it brought).
class StoreModeFaults : public ::testing::TestWithParam<emu::FaultKind> {};

TEST_P(StoreModeFaults, AFaultAmongThePagesEndsWithTwoAndKeepsTheCompletedFiles)
{
    StoreMeter meter;
    ASSERT_TRUE(meter.emulator.ok());
    meter.emulator.setFault(dcChanLoggerPage, {GetParam(), 40, 0, 0xFFFF, -1, 2});
    StoreRun run;
    ASSERT_TRUE(QDir().mkpath(run.folder));
    ASSERT_TRUE(testsupport::writeFile(run.folder + "/12-Roof.csv", "earlier store"));
    ASSERT_TRUE(run.Run(meter.emulator.stablePath())) << run.errors.toStdString();
    EXPECT_EQ(run.ExitCode(), 2) << run.errors.toStdString();
    EXPECT_EQ(run.Files(), kStoredFiles) << run.errors.toStdString();
    for (const auto& [page, file] : {std::pair{3, "3-Alpha.csv"}, {7, "7-Hall_2_west.csv"}}) {
        SCOPED_TRACE(file);
        const QByteArray bytes = testsupport::readFile(run.folder + "/" + file);
        const QStringList levels = csvLevels(bytes);
        ASSERT_FALSE(levels.isEmpty());
        EXPECT_EQ(levels, meter.Levels(page, int(levels.size())));
        // Its last line, the template's L/N limit.
        EXPECT_TRUE(bytes.endsWith(";;;31\r\n")) << "the file is complete";
    }
    // The page that did not come leaves the earlier file as it was.
    EXPECT_EQ(testsupport::readFile(run.folder + "/12-Roof.csv"), "earlier store");
    EXPECT_TRUE(run.errors.contains("12-Roof.csv")) << run.errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreModeFaults,
                         ::testing::Values(emu::FaultKind::CutThenHangUp, emu::FaultKind::NoAnswer),
                         [](const ::testing::TestParamInfo<emu::FaultKind>& i) {
                             return i.param == emu::FaultKind::NoAnswer ? std::string("SilentMeter")
                                                                        : std::string("CablePulled");
                         });

TEST(StoreMode, APortThatDoesNotExistEndsWithOne)
{
    QTemporaryDir tmp;
    StoreRun run;
    ASSERT_TRUE(run.Run(tmp.path() + "/no-such-tty"));
    EXPECT_EQ(run.ExitCode(), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.Files().isEmpty());
}

TEST(StoreMode, AMeterThatNeverAnswersEndsWithTwoAtTheDeadline)
{
    // The port opens, nothing answers.
    emu::RqEmulator silent;
    ASSERT_TRUE(silent.ok());
    StoreRun run("StoreTimeout=3");
    ASSERT_TRUE(run.Run(silent.stablePath(), 60000)) << "the program must end at its deadline";
    EXPECT_EQ(run.ExitCode(), 2) << run.errors.toStdString();
    EXPECT_GE(run.elapsedMs, 3000);
    // The time runs from start-up, before the meter is first asked; the
    // program ends within a moment of it, cutting the read it waits in
    // (half a second on a quiet machine; the bound leaves room for the exit
    // of a sanitizer build on a loaded one, far below the ten minutes of the
    // default deadline).
    const auto frames = silent.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_LT(run.endedAtMs - frames.front().timeMs, 4500);
    // In the program's language (Russian unless the settings say otherwise).
    EXPECT_TRUE(run.errors.contains("Прибор не отвечает") || run.errors.contains("The meter did not answer"))
        << run.errors.toStdString();
    EXPECT_TRUE(run.Files().isEmpty());
}
