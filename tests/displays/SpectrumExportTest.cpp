/*
 * Compares the text, CSV and tab-separated files that SpectrumExport builds with expected bytes or
 * fragments, and checks how a file is written. The fixture prepares two pairs of input: live data
 * with the main context, and a stored page with the Data Logger's. A test adjusts a setting where
 * it needs to, builds the file and compares. The frequency index counts steps of 0.125 MHz and the
 * array starts at index 40, so 50.000 MHz is index 400 and element 360.
 */
#include "common/TestSupport.h"
#include "displays/SpectrumExport.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The expected text goes through a codec too, so equality alone would not prove the byte order;
// TextMainVariant therefore also looks at the raw first bytes.
QByteArray utf16(const QString& s)
{
    return AnsiCodec::encodeUtf16LeBom(s);
}

class SpectrumExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Texts and the language table are global and some tests load a language, so each test
        // starts from the English defaults.
        ResetGlobalTexts();
        SetLanguageTable(QString(), nullptr);
        // Live data of three points, 50.000 .. 50.250 MHz, in dBmV without the attenuator.
        live.StoreFreqWindow(400, 402);
        live.FSpectrum[400 - 40] = -150;
        live.FSpectrum[401 - 40] = 550;
        live.FSpectrum[402 - 40] = -325;
        // A stored page (0.1 dBuV with its attenuator).
        page.StoreFreqWindow(400, 402);
        // Makes the export convert the levels to the context's unit: for dBm it subtracts 1088
        // tenths, so 523 becomes -56.5.
        page.FStoredDbuV = true;
        page.FWhen = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58));
        page.FSpectrum[400 - 40] = 523;
        page.FSpectrum[401 - 40] = 1088;
        page.FSpectrum[402 - 40] = 1234;

        ctx.title = QStringLiteral("Tarvel");
        ctx.now = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1));
        ctx.info = {QStringLiteral("RQ311"), QStringLiteral("12345"), QStringLiteral(" D/K "),
                    QStringLiteral("Page of Data Logger 3: 'Roof'")};
        ctx.attenuation = 20;
        ctx.levelUnit = 1;
        ctx.decimalSeparator = u'.';
        ctx.timeSeparator = u':';

        // Copied once ctx is filled. Later changes to ctx do not reach logger, so the CSV test
        // gets commas from one and points from the other.
        logger = ctx;
        logger.loggerVariant = true;
        logger.attenuation = 0;
        logger.levelUnit = 2;
    }
    void TearDown() override { SetLanguageTable(QString(), nullptr); }

    SpectrumModel live, page;
    SpectrumExportContext ctx, logger;
};

const QString kMainHeader = QStringLiteral(
    "Tarvel\r\n"
    "Data of the spectrum diagram from 07.03.2024 09:05:01\r\n"
    "Device: RQ311 12345\r\n"
    "\r\n"
    "Frequency range from 50.000 MHz to 50.250 MHz\r\n"
    "\r\n");

} // namespace

// The attenuation is added to live levels, which are tenths of a dB: -150 + 20 * 10 = 50, printed
// as 5.0 in a field five wide. The spaces around the TV system are trimmed, and the Data Logger
// line is left out.
TEST_F(SpectrumExportTest, TextMainVariant)
{
    const QByteArray bytes = SpectrumExport::BuildText(live, ctx);
    const QString expected = kMainHeader
                             + QStringLiteral("Attenuation, dB\t\t20\r\n"
                                              "TV System: 'D/K'\r\n"
                                              "\r\n"
                                              "Frequency     Level\r\n"
                                              "   MHz                   dBmV\r\n"
                                              " 50.000\t\t  5.0 \r\n"
                                              " 50.125\t\t 75.0 \r\n"
                                              " 50.250\t\t-12.5 \r\n");
    EXPECT_EQ(bytes, utf16(expected));
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE" "T\0a\0", 6)));
}

// In this variant the heading takes its time from the page's FWhen, not from the context's now.
TEST_F(SpectrumExportTest, TextDataLoggerVariant)
{
    const QString expected = QStringLiteral(
        "Tarvel\r\n"
        "Data of the spectrum diagram from 31.12.2023 23:59:58\r\n"
        "Device: RQ311 12345\r\n"
        "\r\n"
        "Page of Data Logger 3: 'Roof'\r\n"
        "\r\n"
        "Frequency range from 50.000 MHz to 50.250 MHz\r\n"
        "\r\n"
        "Attenuation, dB\t\t0\r\n"
        "TV System: 'D/K'\r\n"
        "\r\n"
        "Frequency     Level\r\n"
        "   MHz                   dBm\r\n"
        " 50.000\t\t-56.5 \r\n"
        " 50.125\t\t  0.0 \r\n"
        " 50.250\t\t 14.6 \r\n");
    EXPECT_EQ(SpectrumExport::BuildText(page, logger), utf16(expected));
}

TEST_F(SpectrumExportTest, CsvBothVariantsWithTheMicroSign)
{
    LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QStringLiteral("en"));
    // A change of unit relabels live data without converting it: the numbers stay those of the
    // dBmV test.
    ctx.levelUnit = 0;
    ctx.decimalSeparator = u',';
    const QByteArray main = SpectrumExport::BuildCsv(live, ctx);
    const QByteArray expectedMain = QByteArray(
        "Tarvel\r\n"
        "Data of the spectrum diagram from 07.03.2024 09:05:01\r\n"
        "Device: RQ311 12345\r\n"
        "\r\n"
        "Frequency range from 50,000 MHz to 50,250 MHz\r\n"
        "\r\n"
        "Attenuation, dB;20\r\n"
        "TV System: 'D/K'\r\n"
        "\r\n"
        "Frequency;Level;\r\n"
        "MHz;dB\xB5V;\r\n"
        " 50,000;    5,0;\r\n"
        " 50,125;   75,0;\r\n"
        " 50,250;  -12,5;\r\n");
    EXPECT_EQ(main, expectedMain);

    // The Data Logger's rows have no padding; its line 2 is still the export time.
    const QByteArray rows = SpectrumExport::BuildCsv(page, logger);
    EXPECT_TRUE(rows.contains("from 07.03.2024 09:05:01\r\n"));
    EXPECT_TRUE(rows.contains("\r\n\r\nPage of Data Logger 3: 'Roof'\r\n\r\nFrequency range from"));
    EXPECT_TRUE(rows.endsWith("Frequency;Level;\r\nMHz;dBm;\r\n50.000;-56.5;\r\n50.125;0.0;\r\n50.250;14.6;\r\n"));
}

TEST_F(SpectrumExportTest, CsvInRussianIsWindows1251)
{
    LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QStringLiteral("ru"));
    const QByteArray bytes = SpectrumExport::BuildCsv(live, ctx);
    EXPECT_TRUE(bytes.contains(AnsiCodec::encode(QStringLiteral("Аттенюатор, дБ;20\r\n"))));
    // "Ч" of the heading line is 0xD7 in Windows-1251.
    EXPECT_TRUE(bytes.contains("\r\n\xD7"));
    // The two column heading lines end in a semicolon like the three rows; the attenuation line
    // does not.
    EXPECT_EQ(AnsiCodec::decode(bytes).count(QStringLiteral(";\r\n")), 3 + 2);
}

// The stored tenths are written without attenuation or conversion, with two decimals: 523 gives
// 52,30. The dBm unit of the logger context has no effect here.
TEST_F(SpectrumExportTest, PageFileAlwaysUsesCommaAndDbuV)
{
    logger.decimalSeparator = u'.'; // the system's separator does not matter here
    const QByteArray expected = QByteArray(
        "Tarvel\r\n"
        "Data of the spectrum diagram from 31.12.2023 23:59:58\r\n"
        "\r\n"
        "Frequency range from 50,000 MHz to 50,250 MHz\r\n"
        "Frequency,MHz\tLevel, dB\xB5V\r\n"
        "50,000\t\t52,30\r\n"
        "50,125\t\t108,80\r\n"
        "50,250\t\t123,40\r\n");
    EXPECT_EQ(SpectrumExport::BuildTabText(page, logger), expected);
}

TEST_F(SpectrumExportTest, RowCountsAndLevels)
{
    live.StoreFreqWindow(376, 6896); // 47 .. 862 MHz
    const QString text = AnsiCodec::decodeFile(SpectrumExport::BuildText(live, ctx));
    // Both ends count: 6896 - 376 + 1 = 6521. A space before the line end marks a data row, as the
    // heading lines have none.
    EXPECT_EQ(text.count(QStringLiteral(" \r\n")), 6521);
    live.StoreFreqWindow(400, 448);
    EXPECT_EQ(AnsiCodec::decode(SpectrumExport::BuildCsv(live, ctx)).count(QStringLiteral(";\r\n")), 49);
}

TEST_F(SpectrumExportTest, WriterReplacesOnlyWithACompleteFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("spectrum.csv"));
    ASSERT_TRUE(testsupport::writeFile(name, "old contents"));
    EXPECT_EQ(SpectrumExport::WriteWholeFile(name, "new"), QString());
    EXPECT_EQ(testsupport::readFile(name), QByteArray("new"));

    // A missing folder is reported through the returned text and is not created.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/spectrum.csv"));
    EXPECT_EQ(SpectrumExport::WriteWholeFile(missing, "x"),
              QStringLiteral("It was not possible to open a file!"));
    EXPECT_FALSE(QFileInfo::exists(missing));
}
