/*
 * Checks that a plot becomes a calibration chart, takes its curves from a model and can be saved
 * as a picture. A look goes to Setup first, which prepares the series and axes; Show then copies
 * the model's curves and ranges into the same plot, while ReadOut needs only Setup. Titles are
 * expected in the loaded language, so useLanguage comes before Setup. readModel feeds the model
 * block by block, so no meter is needed.
 */
#include "tools/CalibrChart.h"

#include "common/TestSupport.h"
#include "displays/ChannelTable.h"
#include "platform/Language.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CalibrChartTest : public ::testing::Test {
protected:
    void useLanguage(const char* lang) { LoadLanguage(testsupport::binDir() + "/Locale", lang); }
    // The language table is shared by the whole process; left in place, it would decide the texts
    // of the next test.
    void TearDown() override { SetLanguageTable(QString(), nullptr); }

    // The look of the default colour table: black background, grey labels,
    // dark grid, a scale that shows only on a lighter background.
    static CalibrLook defaultLook(QChar sep)
    {
        CalibrLook l;
        l.chartBack = QColor(0, 0, 0);
        l.grid = QColor(0x25, 0x3E, 0x3F);
        l.scale = QColor(0, 0, 0);
        l.scaleFont = QColor(0x72, 0x72, 0x72);
        l.font = QFont(QStringLiteral("DejaVu Sans"));
        // A size in pixels keeps the text height independent of the screen's resolution, which a
        // point size would not.
        l.font.setPixelSize(11);
        l.decimalSeparator = sep;
        return l;
    }

    // A reading like the meter's: three smooth tables of tenths of a dB.
    static CalibrModel readModel()
    {
        CalibrModel m;
        for (int t = 0; t < 3; ++t) {
            for (int pos = 5; pos < 900;) {
                // The last frequency is 900, so 901 - pos points are left: 22 blocks of 40 and,
                // from 885, one of 16, together 896.
                const int count = std::min(901 - pos, 40);
                std::vector<std::uint8_t> data;
                for (int i = 0; i < count; ++i) {
                    const double f = pos + i;
                    const double db = 2.5 * std::sin(f / 90.0 + t) + 0.004 * (f - 450) * (t - 1) - 1.5 * t + 1.5;
                    // The formula stays within 5.8 dB of zero, so the tenths fit a signed byte.
                    // The step through int8_t keeps the sign in the raw byte: -1.5 dB is -15,
                    // stored as 241.
                    data.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(db * 10))));
                }
                m.NextRequest();
                m.DataBlock(pos, data.data(), count, t);
                pos += count;
            }
            // Codes 16, 17 and 18 end tables 0, 1 and 2, each after its last block.
            m.JobDone(16 + t);
        }
        return m;
    }

    // With the environment variable set, the pictures stay in that folder; otherwise they go when
    // tmp is destroyed, so tmp must outlive every use of the path.
    static QString folder(QTemporaryDir& tmp)
    {
        const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
        const QString f = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
        QDir().mkpath(f);
        return f;
    }
};

// Only exact matches count. Pixels blended with the background at a curve's edge are left out, so
// callers compare with a lower bound, not an exact number.
int countColour(const QImage& img, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

} // namespace

TEST_F(CalibrChartTest, ThreeCurvesOverTheModelsRanges)
{
    useLanguage("ru");
    plot::Plot p;
    CalibrChart::Setup(p, defaultLook(u','));
    ASSERT_EQ(p.series.size(), 3u);
    const char* titles[] = {"0 дБ", "20 дБ", "40 дБ"};
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.series[i].title, QString::fromUtf8(titles[i]));
        EXPECT_EQ(p.series[i].color, colours[i]);
        EXPECT_EQ(p.series[i].kind, plot::Series::Kind::Line);
    }
    EXPECT_EQ(p.bottomAxis.min, 5);
    EXPECT_EQ(p.bottomAxis.max, 900);
    EXPECT_EQ(p.leftAxis.min, -12);
    EXPECT_EQ(p.leftAxis.max, 12);
    EXPECT_EQ(p.leftAxis.increment, 0.5);

    CalibrModel m = readModel();
    ChannelTable none;
    ASSERT_TRUE(m.ApplyRange(QStringLiteral("100"), QStringLiteral("200"), true, none, u',').ok());
    // A span of 3 gives -3 to 3 dB; one wheel step then moves both ends up by 0.5, to the -2.5 and
    // 3.5 expected below.
    m.SetLevelSpan(QStringLiteral("3"));
    m.Wheel(true);
    CalibrChart::Show(p, m);
    // The range 100 to 200 narrows the axis only: the series still hold every point from 5 MHz on.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.series[i].points.size(), 896u);
    EXPECT_EQ(p.series[0].points[0].x, 5);
    EXPECT_EQ(p.bottomAxis.min, 100);
    EXPECT_EQ(p.bottomAxis.max, 200);
    EXPECT_EQ(p.leftAxis.min, -2.5);
    EXPECT_EQ(p.leftAxis.max, 3.5);
    // Read again: the curves follow the model.
    m.Refresh();
    CalibrChart::Show(p, m);
    EXPECT_TRUE(p.series[0].points.empty());
}

TEST_F(CalibrChartTest, ReadOutInTheUnitsOfACorrection)
{
    // The last two cases are about rounding: trailing zeros go, 899.99951 becomes 900, and
    // -0.00049 becomes 0 without a leftover minus sign.
    struct Case {
        const char* lang;
        QChar sep;
        double mhz, db;
        const char* text;
    } const cases[] = {
        {"en", u'.', 437.5, -3.25, "437.5 MHz -3.25 dB"},
        {"ru", u',', 437.5, -3.25, "437,5 МГц -3,25 дБ"},
        {"en", u'.', 5.00004, 12, "5 MHz 12 dB"},
        {"en", u'.', 899.99951, -0.00049, "900 MHz 0 dB"},
    };
    for (const Case& c : cases) {
        useLanguage(c.lang);
        plot::Plot p;
        CalibrChart::Setup(p, defaultLook(c.sep));
        EXPECT_EQ(CalibrChart::ReadOut(p, c.mhz, c.db), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST_F(CalibrChartTest, PictureOfTheChartInBothLanguages)
{
    QTemporaryDir tmp;
    const QString dir = folder(tmp);
    const CalibrModel m = readModel();
    for (const char* lang : {"ru", "en"}) {
        useLanguage(lang);
        plot::Plot p;
        CalibrChart::Setup(p, defaultLook(QString(lang) == u"ru" ? u',' : u'.'));
        CalibrChart::Show(p, m);
        const QString bmp = dir + QStringLiteral("/calibr-chart-%1.bmp").arg(QString::fromLatin1(lang));
        // An empty string means success; otherwise the result is the message for the user.
        ASSERT_EQ(CalibrChart::SavePicture(p, QSize(760, 420), bmp), QString());
        const QImage img(bmp);
        ASSERT_EQ(img.size(), QSize(760, 420));
        // All three curves show, in their colours.
        for (const plot::Series& s : p.series)
            EXPECT_GT(countColour(img, s.color), 500) << s.title.toStdString();
        EXPECT_TRUE(img.save(dir + QStringLiteral("/calibr-chart-%1.png").arg(QString::fromLatin1(lang))));
    }

    // A narrow range and a small level span, on a lighter scale.
    useLanguage("en");
    CalibrModel narrow = readModel();
    ChannelTable none;
    ASSERT_TRUE(narrow.ApplyRange(QStringLiteral("100"), QStringLiteral("115"), false, none, u'.').ok());
    narrow.SetLevelSpan(QStringLiteral("6"));
    CalibrLook look = defaultLook(u'.');
    look.scale = QColor(255, 255, 0);
    look.scaleFont = QColor(255, 255, 0);
    plot::Plot p;
    CalibrChart::Setup(p, look);
    CalibrChart::Show(p, narrow);
    const QImage img = p.toImage(QSize(760, 420));
    // Scale and labels are yellow here, so exact red can come only from the 0 dB curve.
    EXPECT_GT(countColour(img, QColor(255, 0, 0)), 100);
    EXPECT_TRUE(img.save(dir + QStringLiteral("/calibr-chart-narrow.png")));

    // A picture that cannot be written is reported.
    EXPECT_EQ(CalibrChart::SavePicture(p, QSize(100, 100), tmp.filePath(QStringLiteral("no/x.bmp"))),
              QStringLiteral("It was not possible to open a file!"));
}
