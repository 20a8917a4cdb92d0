/*
 * Drives a graph window through its mouse, timer, menu and export methods and checks what reaches
 * its surroundings. The fixture builds the graph on a fake device and replaces the error box,
 * clock and header data with lambdas, so that messages land in its own list and no dialog opens. A
 * press in a zone steps the frequency or level window, hands the new band to the callback if one
 * is installed and starts the repeat timer, which the tests tick by hand.
 */
#include "common/TestSupport.h"
#include "displays/GraphScreen.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

namespace {

struct FakeDevice {
    int atten = 0;
    int scanNext = 40;
    float lower = 0, upper = 0;
    // The lambdas hold this and read the fields when called, so a test can change atten after the
    // graph is built. The object must stay in place for as long as a graph uses the link.
    DisplayDeviceLink link()
    {
        DisplayDeviceLink l;
        l.dataAtten = [this] { return atten; };
        l.scanNext = [this] { return scanNext; };
        l.setScanRange = [this](float lo, float hi) {
            lower = lo;
            upper = hi;
        };
        return l;
    }
};

struct Band {
    int fmin, fmax, lmin, lmax;
    bool operator==(const Band&) const = default;
};

class GraphNavWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIFontName = QStringLiteral("DejaVu Sans");
        LevelUnit = 0;
        ResetGlobalTexts();
        SetLanguageTable(QString(), nullptr);
        graph = make(false);
    }
    void TearDown() override { SetLanguageTable(QString(), nullptr); }

    // The size is the 1000 x 460 that the mouse coordinates in the tests are chosen for. The fixed
    // clock gives the ":01" that the protocol lines are checked for, and messages collect in
    // errors instead of opening a box.
    std::unique_ptr<TGraphDisplay> make(bool embedded)
    {
        auto g = std::make_unique<TGraphDisplay>(nullptr, dev.link(), embedded);
        g->resize(1000, 460);
        g->FErrorBox = [this](const QString& t) { errors << t; };
        g->FClock = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1)); };
        g->FHeaderInfo = [] {
            return ExportHeaderInfo{QStringLiteral("RQ311"), QStringLiteral("12345"),
                                    QStringLiteral(" D/K "), QString()};
        };
        return g;
    }
    // The main window's part: record the band and set the graph's window, as
    // ApplyBand does.
    void installBand(TGraphDisplay& g)
    {
        // Only the main copy gets its window from this callback. An embedded graph must set its
        // own, so a test can tell from FFreqMin whether it did.
        g.FOnBandChange = [this, &g](int fmin, int fmax, int lmin, int lmax) {
            bands.push_back({fmin, fmax, lmin, lmax});
            if (!g.IsEmbedded())
                g.SetFreqWindow(fmin, fmax);
        };
    }

    // Declared before graph, so it is destroyed after the graph whose link points into it.
    FakeDevice dev;
    std::unique_ptr<TGraphDisplay> graph;
    std::vector<Band> bands;
    QStringList errors;
};

} // namespace

TEST_F(GraphNavWindow, PressAndRepeatInAFrequencyZone)
{
    installBand(*graph);
    // Setting the window directly does not call the band callback, so the press below gives the
    // first entry in bands.
    graph->SetFreqWindow(400, 7200);
    graph->FormMouseDown(Qt::LeftButton, {}, 100, 200); // start up
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands.back(), (Band{405, 7200, 0, 1200}));
    EXPECT_EQ(graph->FData.FFreqMin, 405);
    EXPECT_TRUE(graph->ChangeBound->isActive());
    EXPECT_EQ(graph->ChangeBound->interval(), 1000);

    // The first tick switches to the fast repeat and steps by 30.
    graph->ChangeBoundTimer();
    // The tick is called directly, so the test needs neither an event loop nor the first second of
    // waiting. From 405 the steps give 435 and then 465, which is 58.125 MHz for the device.
    EXPECT_EQ(graph->ChangeBound->interval(), 16);
    EXPECT_EQ(graph->FData.FFreqMin, 435);
    graph->ChangeBoundTimer();
    EXPECT_EQ(graph->FData.FFreqMin, 465);
    EXPECT_FLOAT_EQ(dev.lower, 465 / 8.0f);

    // A move stops the repeat; so does the release.
    graph->FormMouseMove({}, 101, 200);
    // One pixel to the right is still inside the same zone, so it is the move itself that ends the
    // repeat, not leaving the zone.
    EXPECT_FALSE(graph->ChangeBound->isActive());
    graph->FormMouseDown(Qt::LeftButton, {}, 100, 200);
    EXPECT_EQ(graph->ChangeBound->interval(), 1000);
    graph->FormMouseUp(Qt::LeftButton, {}, 100, 200);
    EXPECT_FALSE(graph->ChangeBound->isActive());
}

TEST_F(GraphNavWindow, LevelZonesAndPressesThatChangeNothing)
{
    installBand(*graph);
    // Top up at the scale's top: nothing changes, yet the window is passed on
    // and the repeat starts.
    graph->FormMouseDown(Qt::LeftButton, {}, 500, 40);
    EXPECT_EQ(graph->FData.FLevelMax, 1200);
    EXPECT_EQ(bands.size(), 1u);
    EXPECT_TRUE(graph->ChangeBound->isActive());
    graph->FormMouseDown(Qt::LeftButton, {}, 500, 50); // top down
    EXPECT_EQ(graph->FData.FLevelMax, 1100);
    EXPECT_EQ(bands.back(), (Band{40, 7200, 0, 1100}));
    graph->FormMouseDown(Qt::LeftButton, {}, 500, 388); // bottom up
    EXPECT_EQ(graph->FData.FLevelMin, 100);

    // The right button and the add mode do nothing.
    graph->FormMouseUp(Qt::LeftButton, {}, 0, 0);
    // The release has stopped the timer, so the check at the end shows that neither ignored press
    // started it.
    const std::size_t n = bands.size();
    graph->FormMouseDown(Qt::RightButton, {}, 500, 50);
    // A QAction has to be checkable before it can be checked.
    graph->ActionAddLabelMode->setCheckable(true);
    graph->ActionAddLabelMode->setChecked(true);
    graph->FormMouseDown(Qt::LeftButton, {}, 500, 50);
    EXPECT_EQ(bands.size(), n);
    EXPECT_EQ(graph->FData.FLevelMax, 1100);
    EXPECT_FALSE(graph->ChangeBound->isActive());
}

TEST_F(GraphNavWindow, WithoutTheMainWindowTheGraphSetsItsOwnWindow)
{
    // x = 940 and x = 920 hit the two end bands. With no callback installed the graph applies the
    // step itself: 7200 - 5 = 7195, and the device gets 899.375 MHz.
    graph->FormMouseDown(Qt::LeftButton, {}, 1000 - 60, 200); // end up at 7200: no change
    graph->FormMouseDown(Qt::LeftButton, {}, 1000 - 80, 200); // end down
    EXPECT_EQ(graph->FData.FFreqMax, 7195);
    EXPECT_FLOAT_EQ(dev.upper, 7195 / 8.0f);
}

TEST_F(GraphNavWindow, EmbeddedCopyKeepsItsOwnWindowAndPassesItOn)
{
    auto logger = make(true);
    installBand(*logger);
    // Clamped or not, the press is passed on, which is why two bands are expected below.
    logger->FormMouseDown(Qt::LeftButton, {}, 80, 200); // start down at 40: clamped
    logger->FormMouseDown(Qt::LeftButton, {}, 100, 200); // start up
    EXPECT_EQ(logger->FData.FFreqMin, 45);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands.back(), (Band{45, 7200, 0, 1200}));
    EXPECT_EQ(graph->FData.FFreqMin, 40); // the main copy is the main window's business
}

TEST_F(GraphNavWindow, ReadoutAndCursors)
{
    graph->FData.FSpectrum.fill(0);
    graph->SetFreqWindow(3600, 4400);
    const int x = graph->FreqIndexToX(3794);
    // Pixels and frequency steps do not map one to one here (923 px for 800 steps), so the test
    // reads back the index this column stands for and puts its level there. The array's first
    // element belongs to index 40.
    const int f = graph->XToFreqIndex(x);
    // 43.5 dB held plus 20 dB of attenuation make the 63.5 shown.
    graph->FData.FSpectrum[static_cast<std::size_t>(f - 40)] = 435;
    dev.atten = 20;
    graph->FormMouseMove({}, x, 200);
    EXPECT_EQ(graph->Label1->text(),
              QStringLiteral("F=%1 MHz    L=63.5 dBµV").arg(f / 8.0, 0, 'f', 3));
    EXPECT_EQ(graph->cursor().shape(), Qt::CrossCursor); // no markers, no add mode

    // The plot's right edge reads within one step of the window's end.
    graph->FormMouseMove({}, 1000 - 29 - 1, 200);
    EXPECT_TRUE(graph->Label1->text().startsWith(QStringLiteral("F=549.875")) ||
                graph->Label1->text().startsWith(QStringLiteral("F=550.000")))
        << graph->Label1->text().toStdString();

    graph->FormMouseMove({}, 500, 40); // top up zone
    EXPECT_EQ(graph->cursor().shape(), Qt::BitmapCursor);
    graph->FormMouseMove({}, 20, 200); // outside the plot
    EXPECT_TRUE(graph->Label1->text().isEmpty());
    EXPECT_EQ(graph->cursor().shape(), Qt::BitmapCursor); // keeps its shape

    // A stored page reads without its unit offset: 700 at dBm is -38.8.
    LevelUnit = 2;
    // A stored 70.0 dBµV less 108.8 is -38.8 dBm. The attenuation of 20 is still set and must not
    // be added, or the readout would be -18.8.
    graph->FData.FStoredDbuV = true;
    graph->FData.FSpectrum[static_cast<std::size_t>(f - 40)] = 700;
    graph->FormMouseMove({}, x, 200);
    EXPECT_TRUE(graph->Label1->text().endsWith(QStringLiteral("L=-38.8 dBm")));
    LevelUnit = 0;
}

TEST_F(GraphNavWindow, ThresholdSequenceGoesToTheProtocol)
{
    QByteArray protocol;
    graph->FTestReport = [&](const QByteArray& b) { protocol += b; };
    graph->SetFreqWindow(400, 800);
    dev.atten = 20; // levels are held without the attenuator
    graph->CheckThreshold(50);
    EXPECT_TRUE(protocol.isEmpty()); // the test is off
    graph->FThresholdOn = true;
    // Only a change of side is reported. The test starts on the upper side, so 55 writes nothing;
    // 45 writes the first line, the second 45 none, 56 the second line. 50 equals the threshold,
    // counts as not below it and adds nothing.
    for (int maxDb : {55, 45, 45, 56, 50}) {
        graph->FData.FSpectrum.fill(0);
        graph->FData.FSpectrum[600 - 40] = maxDb * 10 - 200;
        graph->FData.FSpectrum[900 - 40] = 999; // outside the window
        graph->CheckThreshold(50);
    }
    const QString text = AnsiCodec::decode(protocol);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral(":01 Максимальное значение (ниже порога): 45 dBµV\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(":01 Максимальное значение (выше порога): 56 dBµV\r\n")));
    EXPECT_FALSE(graph->FBelowThreshold);

    // A protocol that cannot be written ends the test with one message.
    graph->FTestReport = [](const QByteArray&) { throw std::runtime_error("disk full"); };
    // A spectrum of zeros reads 20 dB with the attenuation, a change to below 50, so the first
    // call writes and fails. That switches the test off, and the second call adds no further
    // message.
    graph->FData.FSpectrum.fill(0);
    graph->CheckThreshold(50);
    graph->CheckThreshold(50);
    EXPECT_FALSE(graph->FThresholdOn);
    EXPECT_EQ(errors, QStringList{QStringLiteral("disk full")});
}

TEST_F(GraphNavWindow, ExportsReadBackAsTheGraphHoldsThem)
{
    QTemporaryDir dir;
    // The pattern covers -100 to 799 and neighbouring points differ, so a row shifted by one or a
    // lost minus sign is noticed.
    for (int i = 0; i < Spectrum::kPoints; ++i)
        graph->FData.FSpectrum[static_cast<std::size_t>(i)] = (i * 37) % 900 - 100;
    graph->SetFreqWindow(3600, 3700);
    dev.atten = 20;
    const QString txt = dir.filePath(QStringLiteral("s.txt"));
    ASSERT_TRUE(graph->ExportText(txt));
    const QStringList lines = AnsiCodec::decodeFile(testsupport::readFile(txt)).split(QStringLiteral("\r\n"));
    // 11 header lines, 101 rows for 3600 to 3700 with both ends, and the empty piece after the
    // last line break.
    ASSERT_EQ(lines.size(), 11 + 101 + 1);
    EXPECT_EQ(lines[6], QStringLiteral("Attenuation, dB\t\t20"));
    for (int f = 3600; f <= 3700; ++f) {
        const QStringList cells = lines[11 + f - 3600].split(u'\t', Qt::SkipEmptyParts);
        ASSERT_EQ(cells.size(), 2);
        EXPECT_DOUBLE_EQ(cells[0].toDouble(), f / 8.0);
        EXPECT_DOUBLE_EQ(cells[1].trimmed().toDouble(), graph->FData.LevelAt(f) / 10.0 + 20);
    }
    const QString csv = dir.filePath(QStringLiteral("s.csv"));
    ASSERT_TRUE(graph->ExportCsv(csv));
    // 3700: (3660 * 37) % 900 - 100 = 320, + 20 dB.
    EXPECT_TRUE(testsupport::readFile(csv).endsWith("\n462.500;   52.0;\r\n"));
    const QString nbf = dir.filePath(QStringLiteral("s.nbf"));
    ASSERT_TRUE(graph->ExportTabText(nbf));
    EXPECT_TRUE(testsupport::readFile(nbf).contains("Frequency range from 450,000 MHz to 462,500 MHz\r\n"));

    // A file that cannot be created: the message, false, no file.
    const QString bad = dir.filePath(QStringLiteral("missing/s.txt"));
    EXPECT_FALSE(graph->ExportText(bad));
    EXPECT_EQ(errors, QStringList{QStringLiteral("It was not possible to open a file!")});
    EXPECT_FALSE(QFileInfo::exists(bad));
}

TEST_F(GraphNavWindow, SaveAsChoosesByTheFileType)
{
    QTemporaryDir dir;
    std::optional<TGraphDisplay::SaveChoice> answer;
    QString askedFilter;
    // Replaces the file dialog. Both variables are captured by reference, so setting answer later
    // changes what the next trigger gets; an empty optional means the user cancelled.
    graph->FAskSaveFile = [&](const QString&, const QString& filter) {
        askedFilter = filter;
        return answer;
    };
    EXPECT_TRUE(graph->ActionSaveAs->isEnabled());
    graph->ActionSaveAs->trigger(); // cancelled
    EXPECT_EQ(askedFilter, QStringLiteral("Filter, spektr"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    for (const auto& [name, mask, written] :
         {std::tuple{"a.txt", "*.txt", true}, std::tuple{"a.csv", "*.csv", true},
          std::tuple{"a.bmp", "*.bmp", true}, std::tuple{"a.rq", "*.rq", false}}) {
        answer = TGraphDisplay::SaveChoice{dir.filePath(QString::fromLatin1(name)), QString::fromLatin1(mask)};
        graph->ActionSaveAs->trigger();
        EXPECT_EQ(QFileInfo::exists(answer->fileName), written) << name;
    }
    // FF FE is the byte order mark of little-endian UTF-16; a bitmap file starts with the letters
    // BM.
    EXPECT_TRUE(testsupport::readFile(dir.filePath(QStringLiteral("a.txt"))).startsWith("\xFF\xFE"));
    EXPECT_TRUE(testsupport::readFile(dir.filePath(QStringLiteral("a.bmp"))).startsWith("BM"));
}

TEST_F(GraphNavWindow, PictureWithItsCaption)
{
    // A fixed seed and unsigned wrap-around give the same noise of 20.0 to 27.9 dB on every run,
    // with 45 dB added to the first three of every 64 points.
    unsigned seed = 7;
    for (int i = 0; i < Spectrum::kPoints; ++i) {
        seed = seed * 1103515245u + 12345u;
        graph->FData.FSpectrum[static_cast<std::size_t>(i)] = 200 + static_cast<int>((seed >> 16) % 80)
                                                              + ((i % 64) < 3 ? 450 : 0);
    }
    graph->FGradientTop = QColor(70, 90, 130);
    graph->FGradientBottom = QColor(20, 30, 50);
    graph->FBgColor = QColor(0, 0, 80);
    graph->SpectrumPlotColor = Qt::black;
    graph->SetScaleFontColor(QColor(255, 255, 0));
    graph->FHeaderInfo = [] {
        return ExportHeaderInfo{QStringLiteral("RQ311"), QStringLiteral("12345"),
                                QStringLiteral(" D/K "), QStringLiteral("Page of Data Logger 3: 'Roof'")};
    };
    QTemporaryDir tmp;
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString folder = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(folder);
    const QString bmp = folder + QStringLiteral("/graph-picture.bmp");
    ASSERT_TRUE(graph->SaveAsBitmap(bmp));
    QImage img(bmp);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), graph->size());
    // No gradient: the corner is the plain background; the caption is drawn
    // in the scale font colour above the plot.
    EXPECT_EQ(img.pixelColor(10, 200), QColor(0, 0, 80));
    int yellow = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 300; x < 700; ++x)
            yellow += img.pixelColor(x, y) == QColor(255, 255, 0);
    EXPECT_GT(yellow, 50);
    EXPECT_TRUE(img.save(folder + QStringLiteral("/graph-picture.png")));
    // The window keeps its gradient.
    EXPECT_EQ(graph->FGradientTop, QColor(70, 90, 130));

    EXPECT_FALSE(graph->SaveAsBitmap(folder + QStringLiteral("/missing/x.bmp")));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(GraphNavWindow, MenuItemsFollowTheMainWindowsActions)
{
    QAction labels(QStringLiteral("Markers panel (F6)")), chart(QStringLiteral("Chart")),
        table(QStringLiteral("Table"));
    int shown = 0;
    QObject::connect(&labels, &QAction::triggered, [&] { ++shown; });
    auto* n8 = graph->PopupMenu1->findChild<QAction*>(QStringLiteral("N8"));
    ASSERT_NE(n8, nullptr);
    EXPECT_FALSE(n8->isEnabled());
    graph->LinkMenuItems(&labels, &chart, &table);
    // The shortcut in brackets is dropped along with the blank before it, which MenuItemText alone
    // would leave.
    EXPECT_EQ(n8->text(), QStringLiteral("Markers panel"));
    EXPECT_TRUE(n8->isEnabled());
    n8->trigger();
    EXPECT_EQ(shown, 1);
    table.setEnabled(false);
    // The state follows later changes of the linked action too, not just the one it had when
    // linked.
    EXPECT_FALSE(graph->PopupMenu1->findChild<QAction*>(QStringLiteral("N2"))->isEnabled());
}
