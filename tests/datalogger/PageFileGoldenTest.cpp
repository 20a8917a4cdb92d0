// Each writer's file for a small page, byte for byte against a file written
// by hand from the file's format: an English page in dBµV with its date, and
// the same page without date, in Russian, in dBm with ',' as the separator.
#include "datalogger/ChanPageCsv.h"
#include "datalogger/ChanPageFile.h"
#include "datalogger/ChanPageText.h"
#include "datalogger/PageFileTestSupport.h"

#include <QTemporaryDir>

#include <functional>

namespace {

using namespace pagefiletest;

using Writer = std::function<bool(const QString&, const PageFiles::TShownChanPage&,
                                  const PageFiles::TPageFileContext&, QString*)>;

struct Case {
    const char* golden;
    const char* language;
    int levelUnit;
    QChar separator;
    bool withDate;
    Writer write;
};

class PageFileGolden : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { UseLanguage(""); }
};

TEST_P(PageFileGolden, WriterMatchesTheHandWrittenFile)
{
    const Case& c = GetParam();
    UseLanguage(c.language);
    PageAndPlans pp = SamplePage();
    if (!c.withDate)
        pp.page.Year = NoDateYear;
    Shown s(std::move(pp), c.levelUnit, c.separator);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out"));
    QString error;
    ASSERT_TRUE(c.write(file, s.shown, s.context, &error)) << error.toStdString();
    const QByteArray expected = Golden(c.golden);
    ASSERT_FALSE(expected.isEmpty()) << c.golden;
    EXPECT_TRUE(SameBytes(expected, testsupport::readFile(file))) << c.golden;
}

const Case kCases[] = {
    {"page-en.txt", "en", 0, u'.', true, SaveChanPageText},
    {"page-en.nbc", "en", 0, u'.', true, SaveChanPageNbc},
    {"page-en.csv", "en", 0, u'.', true, SaveChanPageCsv},
    {"page-ru-nodate.txt", "ru", 2, u',', false, SaveChanPageText},
    {"page-ru-nodate.nbc", "ru", 2, u',', false, SaveChanPageNbc},
    {"page-ru-nodate.csv", "ru", 2, u',', false, SaveChanPageCsv},
};

INSTANTIATE_TEST_SUITE_P(Writers, PageFileGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) {
                             QString name = QString::fromLatin1(p.param.golden);
                             name.replace(u'-', u'_').replace(u'.', u'_');
                             return name.toStdString();
                         });

} // namespace
