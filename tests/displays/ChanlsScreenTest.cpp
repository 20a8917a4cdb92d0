/*
 * Drives the diagram widget as a user would and checks what it draws, reports and writes. The
 * fixture builds a TChanalsDisplay without a device and replaces the channel list by three
 * callbacks that record lines, selection and focus. Tests send mouse events straight to the widget
 * or its pointers, or render into an image and compare pixels with LastLayout(), which describes
 * the most recent drawing. Others write exports, settings and pictures to a temporary folder, with
 * error box, clock and device pause replaced by callbacks. LevelUnit and the language table are
 * global, so a test that changes them puts them back.
 */
#include "common/TestSupport.h"
#include "device/FreqPlanRecord.h"
#include "displays/ChanlsScreen.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Delivers one left-button mouse event synchronously, so its effects can be checked on the next
// line. For a drag the caller sends press, moves and release itself, with buttons being the state
// held during the event.
void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Qt names no causing button for a move; the held ones are passed in buttons alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

class Diagram : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIFontName = QStringLiteral("DejaVu Sans");
        LevelUnit = 0;
        d = std::make_unique<TChanalsDisplay>(nullptr, DisplayDeviceLink{},
                                              testsupport::sourceDir() + QStringLiteral("/data/TvSystems"));
        // The callbacks write into the fixture's members. They are set before SetPlan, which
        // already fills the list and selects a row.
        d->ChanBox.setLines = [this](const QStringList& l) { lines = l; };
        d->ChanBox.select = [this](int i) { selected = i; };
        d->ChanBox.focus = [this] { ++focused; };
        d->FRequestAtten = [this] { return atten; };
        // 254 px is a height of whole rows: 254 - 18 - 30 = 206 = 17 * 12 + 2.
        d->resize(1000, 254);
        d->SetPlan(nullptr);
    }
    // Synthetic levels: every column, analogue and digital, with ratios.
    void fill()
    {
        // The levels run from 350 to 799, so each bar reaches well above the plot bottom and stays
        // well below its top. A click near the bottom hits a bar and one on the top row misses
        // them all.
        for (int i = 0; i < d->FColumnCount(); ++i) {
            TFreqAndChann& c = d->Column(i);
            c.Level = static_cast<std::int16_t>(350 + (i * 53) % 450);
            c.IsDigital = i % 5 == 4;
            c.VARatio = c.IsDigital ? 0xFFFF : static_cast<std::uint16_t>(100 + i);
            c.CNRatio = static_cast<std::uint16_t>(400 + 3 * i);
        }
    }
    QStringList lines;
    // -2 stands for no call yet; it differs from -1, which could pass for an index.
    int selected = -2;
    int focused = 0;
    int atten = 0;
    // Declared last, so the display is destroyed first, while the members its callbacks write to
    // still exist.
    std::unique_ptr<TChanalsDisplay> d;
};

TEST_F(Diagram, ColumnsFromTheTableAndFromAPlan)
{
    ASSERT_GT(d->FChanCount(), 10);
    EXPECT_EQ(d->FColumnCount(), d->FChanCount());
    EXPECT_EQ(lines.size(), d->FColumnCount());
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Channel ")));

    TNotebookFreqPlan010 plan;
    TNotebookFreqPlan010Point p;
    p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(d->Column(3).FreqIndex, false);
    p.setNameText(QStringLiteral("One"));
    plan.Points.push_back(p);
    // The same packed digital frequency as in the model tests; the D checked below comes from this
    // word.
    p.Freq = 0x8A58;
    p.setNameText(QStringLiteral("Two"));
    plan.Points.push_back(p);
    plan.PointCount = 2;
    selected = -2;
    d->SetPlan(&plan);
    EXPECT_EQ(d->FColumnCount(), 2);
    EXPECT_EQ(lines.size(), 2);
    // Reset to -2 above, so the 0 proves that a new plan selects the first row again.
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(d->ColumnPlanName(1), QStringLiteral("Two"));
    EXPECT_EQ(d->ChannelTypeLetter(1), QStringLiteral("D"));
}

TEST_F(Diagram, ClicksSelectTheColumnUnderTheMouse)
{
    fill();
    const ChanlsFrame f = d->Frame();
    const TFreqAndChann& c = d->Column(5);
    const int x = ChanlsMap::ColumnX(f, c.FreqIndex);
    // Two pixels above the plot's lower edge, where the bar of column 5 is sure to be, whatever
    // its level.
    send(d.get(), QEvent::MouseButtonPress, QPoint(x, f.H - f.B - 2), Qt::LeftButton);
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(selected, 5);
    EXPECT_EQ(d->FChanFlag->FColumn, 5);
    EXPECT_EQ(d->Label3->text(), d->FData.ColumnDisplayName(5));
    EXPECT_TRUE(d->Label5->text().startsWith(QStringLiteral("F=")));
    // The flag stands with its fifth pixel column on the bar, so its left edge is 4 px to the
    // left.
    EXPECT_EQ(d->FChanFlag->x(), x - 4);

    int dbl = -1;
    d->FOnChannelDblClick = [&dbl](int i) { dbl = i; };
    send(d.get(), QEvent::MouseButtonDblClick, QPoint(x, f.H - f.B - 2), Qt::LeftButton);
    // The double click passes the column index to its own callback. It also gives the focus to the
    // list, which is why the count below goes from 1 to 3 and not to 2.
    EXPECT_EQ(dbl, 5);

    // Above every bar: the focus moves, nothing else changes.
    selected = -2;
    send(d.get(), QEvent::MouseButtonPress, QPoint(x, f.T), Qt::LeftButton);
    EXPECT_EQ(selected, -2);
    EXPECT_EQ(d->FChanFlag->FColumn, 5);
    EXPECT_EQ(focused, 3);

    // The flag gives the focus to the channel list.
    send(d->FChanFlag, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
    EXPECT_EQ(focused, 4);

    // An index outside the columns empties the readout and hides the flag.
    d->ShowChannelInfo(-1);
    EXPECT_TRUE(d->Label3->text().isEmpty());
    // The first index past the columns in use; the layout has to hide the flag instead of reading
    // that column.
    d->FChanFlag->FColumn = d->FColumnCount();
    QImage img(d->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // LastLayout() is renewed by drawing, so the diagram must be drawn before the flag's state is
    // read.
    d->DrawDiagram(p);
    EXPECT_FALSE(d->LastLayout().flagVisible);
}

TEST_F(Diagram, PointersReportEveryDragStep)
{
    struct Step {
        int old, proposed;
        bool shift;
    };
    std::vector<Step> steps;
    int ups = 0;
    QObject* upSender = nullptr;
    TFPointer* fp = d->FLeftPointer;
    // proposed is a reference so that the owner can correct the position. This recorder leaves it
    // unchanged.
    fp->FOnTrack = [&](int old, int& proposed, bool shift) { steps.push_back({old, proposed, shift}); };
    fp->OnMouseUp = [&](QObject* s) {
        ++ups;
        upSender = s;
    };
    send(fp, QEvent::MouseMove, QPoint(12, 5), Qt::NoButton); // no button: nothing
    EXPECT_TRUE(steps.empty());
    // The grip is at x 8 inside the pointer, the column of its tip.
    send(fp, QEvent::MouseButtonPress, QPoint(8, 5), Qt::LeftButton);
    send(fp, QEvent::MouseMove, QPoint(12, 5), Qt::LeftButton);
    send(fp, QEvent::MouseMove, QPoint(2, 5), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(steps.size(), 2u);
    // Compared after both moves, so it also shows that a drag by itself leaves the pointer where
    // it was and just reports a position.
    EXPECT_EQ(steps[0].old, fp->x());
    EXPECT_EQ(steps[0].proposed, fp->x() + 12 - 8);
    EXPECT_FALSE(steps[0].shift);
    // Shift is taken from each move, not from the press, so it can change during one drag.
    EXPECT_TRUE(steps[1].shift);
    send(fp, QEvent::MouseButtonRelease, QPoint(2, 5), Qt::NoButton);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(upSender, fp);

    std::vector<Step> level;
    TDBPointer* lp = d->FMaxPointer;
    lp->FOnTrack = [&](int old, int& proposed, int snap) { level.push_back({old, proposed, snap != 0}); };
    send(lp, QEvent::MouseButtonPress, QPoint(8, 8), Qt::LeftButton);
    send(lp, QEvent::MouseMove, QPoint(8, 8), Qt::LeftButton); // centre row: no call
    EXPECT_TRUE(level.empty());
    send(lp, QEvent::MouseMove, QPoint(8, 13), Qt::LeftButton);
    ASSERT_EQ(level.size(), 1u);
    // The level pointer reports the line its tip stands for, y + 9, and not its top edge. Five
    // rows of mouse travel, 13 - 8, make the proposal y + 14.
    EXPECT_EQ(level[0].old, lp->y() + 8 + 1);
    EXPECT_EQ(level[0].proposed, lp->y() + 8 + 1 + 5);
}

TEST_F(Diagram, WindowsMoveThePointers)
{
    const ChanlsFrame f = d->Frame();
    d->SetFreqWindow(800, 4000, true);
    // The pointer's x is its left edge; adding FHotX gives the tip, which must stand on the
    // frequency. The hot offset is therefore 0 on the right side.
    EXPECT_EQ(d->FLeftPointer->x() + d->FLeftPointer->FHotX, ChanlsMap::FreqIndexToX(f, 800, 0));
    EXPECT_EQ(d->FRightPointer->x(), d->FreqIndexToX(4000));
    d->SetFreqWindow(100, 200, false); // the pointers stay
    EXPECT_EQ(d->FRightPointer->x(), d->FreqIndexToX(4000));
    // With false the new window is stored all the same, so window and pointers may differ until
    // the next call with true.
    EXPECT_EQ(d->FData.FFreqMin, 100);
    d->SetLevelWindow(300, 900);
    EXPECT_EQ(d->FMaxPointer->y() + d->FMaxPointer->FHotY, d->LevelToY(900));
    EXPECT_EQ(d->FMinPointer->y() + d->FMinPointer->FHotY, d->LevelToY(300));
    d->SetLevelMin(300);
    // Setting the minimum alone puts the pointer one pixel lower than SetLevelWindow does for the
    // same level.
    EXPECT_EQ(d->FMinPointer->y() + d->FMinPointer->FHotY, d->LevelToY(300) + 1);
}

TEST_F(Diagram, FileSectionsAndSettings)
{
    fill();
    MemIniFile file;
    ASSERT_TRUE(d->SaveData(file));
    // Resets the levels from fill(), so the value checked after loading can only come from the
    // file. The plan below then leaves one column, to show that the count is raised again.
    d->SetPlan(nullptr);
    TNotebookFreqPlan010 plan;
    plan.Points.resize(1);
    plan.PointCount = 1;
    d->SetPlan(&plan);
    ASSERT_EQ(d->FColumnCount(), 1);
    ASSERT_TRUE(d->LoadData(file));
    EXPECT_EQ(d->FColumnCount(), d->FChanCount()); // the file's rows, all shown
    EXPECT_EQ(lines.size(), d->FColumnCount());
    // Column 3 got 350 + 159 = 509.
    EXPECT_EQ(d->Column(3).Level, static_cast<std::int16_t>(350 + (3 * 53) % 450));
    EXPECT_TRUE(d->FData.FFromFile);

    // Without a settings file both calls return false instead of failing hard.
    EXPECT_FALSE(d->LoadSettings(nullptr));
    EXPECT_FALSE(d->SaveSettings(nullptr));
    QTemporaryDir tmp;
    MemIniFile ini(tmp.filePath(QStringLiteral("Tarvel.ini")), MemIniFile::Encoding::Utf8Bom);
    ini.writeInteger(QStringLiteral("CHDSettings"), QStringLiteral("FminIndex"), 400);
    ini.writeInteger(QStringLiteral("CHDSettings"), QStringLiteral("FmaxIndex"), 4400);
    ini.writeInteger(QStringLiteral("CHDSettings"), QStringLiteral("Umin"), 200);
    ini.writeInteger(QStringLiteral("CHDSettings"), QStringLiteral("Umax"), 1000);
    ini.writeInteger(QStringLiteral("CHDSettings"), QStringLiteral("HSize"), 250);
    ASSERT_TRUE(d->LoadSettings(&ini));
    EXPECT_EQ(d->FData.FFreqMin, 400);
    EXPECT_EQ(d->FData.FLevelMax, 1000);
    // 18 and 30 are the margins above and below the plot and 2 the pixels beyond whole rows. The
    // stored 250 leaves 200, no multiple of 12, so the height must have been snapped.
    EXPECT_EQ((d->height() - 18 - 30 - 2) % 12, 0);
    ASSERT_TRUE(d->SaveSettings(&ini));
    // A second object reads the path again, so the settings must have reached the disk. The height
    // found is the snapped one, not the 250 read before.
    MemIniFile back(tmp.filePath(QStringLiteral("Tarvel.ini")));
    EXPECT_EQ(back.readInteger(QStringLiteral("CHDSettings"), QStringLiteral("FmaxIndex"), 0), 4400);
    EXPECT_EQ(back.readInteger(QStringLiteral("CHDSettings"), QStringLiteral("HSize"), 0), d->height());
}

// The painted picture: every line from its first to its last pixel, the
// frame on the plot's outermost columns, and the level labels inside the
// window frame in every unit.
TEST_F(Diagram, LinesLandOnThePixelsTheLayoutGives)
{
    fill();
    // Each kind of line has a colour of its own, so a pixel tells which one was painted last, and
    // bg shows where nothing was painted.
    const QColor back(0, 0, 0), window(10, 10, 10), frame(250, 0, 0), grid(0, 250, 0), scale(250, 0, 250),
        axis(0, 0, 250), bg(40, 40, 40);
    d->StyleChanBackColor = back;
    d->StyleChanWindowColor = back;
    d->FGridColor2 = frame;
    d->FGridColor = grid;
    d->FScaleColor = scale;
    d->FScaleColor2 = axis;
    d->FLineColor1 = back;
    d->FLineColor2 = back;
    for (int unit : {0, 1, 2}) {
        SCOPED_TRACE(unit);
        LevelUnit = unit;
        QImage img(d->size(), QImage::Format_RGB32);
        img.fill(bg);
        {
            // The block ends the painter before pixels are read from the image.
            QPainter p(&img);
            d->DrawDiagram(p);
        }
        // A reference to the layout of the drawing just made; another DrawDiagram would change
        // what it shows.
        const ChanlsLayout& lay = d->LastLayout();
        const ChanlsFrame f = d->Frame();
        const int L = f.L, R = f.R, T = f.T, B = f.B, W = f.W, H = f.H;
        auto at = [&](int x, int y) { return QColor(img.pixel(x, y)); };
        ASSERT_TRUE(lay.freqScale);
        // Halfway between two grid lines, so that no grid pixel covers the frame checked there.
        const int mid = (lay.gridY[0] + lay.gridY[1]) / 2;
        struct Px {
            const char* what;
            int x, y;
            QColor colour;
        };
        std::vector<Px> cases = {
            {"frame's right column", W - R - 1, mid, frame},
            {"outside the plot, right of it", W - R, mid, bg},
            {"frame's left column under the axis", L + 1, mid, back},
            {"top grid line's last pixel", W - R - 1, T, grid},
            {"right of the top grid line", W - R, T, bg},
            {"frequency axis' last pixel", W - R - 1, lay.axisY, scale},
            {"bottom line of the plot, last pixel", W - R - 1, H - B - 1, scale},
            {"level axis' lowest pixel", L, H - B - 2, axis},
        };
        // The lowest grid line shares its row with the bottom line of the plot. The scale colour
        // wins there, so the grid has to be drawn first.
        for (int y : lay.gridY)
            cases.push_back({"a grid line's last pixel", W - R - 1, y, y == H - B - 1 ? scale : grid});
        // y1 and y2 both belong to the tick, hence the check that the pixel at y2 + 1 is still
        // background.
        for (const VLine& t : lay.freqTicks) {
            cases.push_back({"a tick's first pixel", t.x, t.y1, scale});
            cases.push_back({"a tick's last pixel", t.x, t.y2, scale});
            cases.push_back({"under a tick", t.x, t.y2 + 1, bg});
        }
        for (const Px& c : cases)
            EXPECT_EQ(at(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
        // Nothing but the window frame's own pixels left of the clearance.
        for (int y = DisplayFrame::kClear; y < H - DisplayFrame::kClear; ++y)
            for (int x = 4; x < DisplayFrame::kClear; ++x)
                ASSERT_EQ(at(x, y), bg) << x << "," << y;
        // Level labels left of the pointers' columns and under the unit.
        for (const TextItem& t : lay.levelLabels) {
            // The level pointers take the 9 columns left of the plot edge.
            EXPECT_LT(t.rect.right(), L - 9) << t.text.toStdString();
            EXPECT_GE(t.rect.left(), DisplayFrame::kClear) << t.text.toStdString();
        }
        EXPECT_GT(lay.levelLabels.front().rect.top(), lay.unitCaption.rect.bottom());
    }
    LevelUnit = 0;
}

// The display writes its own exports: the headers with the plan line, the
// failures shown through its error box, the picture with the device paused.
TEST_F(Diagram, ExportsWriteThePlanLineAndReportFailures)
{
    fill();
    QTemporaryDir tmp;
    QStringList shown;
    std::vector<bool> pauses;
    // The blanks around the name are expected to be trimmed in the files. An empty optional stands
    // for no plan and drops the whole line.
    std::optional<QString> plan = QStringLiteral(" Main ");
    // The serial number is left empty, which the header shows as ErrorSerial.
    d->FHeaderInfo = [] { return ExportHeaderInfo{QStringLiteral("RQ311"), QString(), QStringLiteral("D/K"), {}}; };
    d->FPlanName = [&] { return plan; };
    d->FClock = [] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)); };
    d->FErrorBox = [&](const QString& t) { shown << t; };
    d->FPauseDevice = [&](bool p) { pauses.push_back(p); };
    const QString txt = tmp.filePath(QStringLiteral("d.txt")), csv = tmp.filePath(QStringLiteral("d.csv"));
    ASSERT_TRUE(d->ExportText(txt));
    ASSERT_TRUE(d->ExportCsv(csv));
    // The text file is UTF-16 behind a two-byte mark, so reading starts at byte 2 and the length
    // is halved to count code units.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(testsupport::readFile(txt).constData() + 2),
                                            (testsupport::readFile(txt).size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFrequency plan: 'Main'\r\nTV System: 'D/K'\r\n\r\n")))
        << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Device: RQ311 ErrorSerial\r\n")));
    const QByteArray semicolons = testsupport::readFile(csv);
    // Plan and TV system are parted by LF CR here, unlike in the text file. That pair is not a CR
    // LF, so the row count below does not include it.
    EXPECT_TRUE(semicolons.contains("\r\nFrequency plan: 'Main'\n\r TV System: 'D/K'\r\n"));
    // One row per column.
    EXPECT_EQ(semicolons.count("\r\n"), 8 + d->FColumnCount());
    // Without the plan in the instrument's map: the TV system alone.
    plan.reset();
    ASSERT_TRUE(d->ExportCsv(csv));
    EXPECT_FALSE(testsupport::readFile(csv).contains("Frequency plan"));
    EXPECT_TRUE(shown.isEmpty());

    // A file that cannot be made: shown, false, the old file as it was.
    const QByteArray before = testsupport::readFile(csv);
    // One path lies in a folder that does not exist, the other is a folder itself. Two exports for
    // each make the four messages counted below.
    for (const QString& bad : {tmp.filePath(QStringLiteral("no/d.txt")), tmp.path()}) {
        EXPECT_FALSE(d->ExportText(bad));
        EXPECT_FALSE(d->ExportCsv(bad));
    }
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(testsupport::readFile(csv), before);

    // The picture: the window's size, drawn with the device paused, the left
    // pointer shown again afterwards; a failure is shown and resumes the device.
    d->show();
    const QString bmp = tmp.filePath(QStringLiteral("d.bmp"));
    ASSERT_TRUE(d->SaveAsBitmap(bmp));
    EXPECT_EQ(QImage(bmp).size(), d->size());
    // isVisible() is true only while the window itself is shown, so the display has to be shown
    // before the picture is saved.
    EXPECT_TRUE(d->FLeftPointer->isVisible());
    EXPECT_FALSE(d->SaveAsBitmap(tmp.filePath(QStringLiteral("no/d.bmp"))));
    // One pause and one resume for each picture, including the one that failed. The text and CSV
    // exports above added none.
    EXPECT_EQ(pauses, std::vector<bool>({true, false, true, false}));
    EXPECT_EQ(shown.size(), 5);
}

TEST(DiagramRows, StoredNamesLoseThePrefixOfEveryShippedLanguage)
{
    // Written in Russian, read in English (and the other way round): the
    // column holds the channel's own name.
    LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QStringLiteral("en"));
    struct Case {
        const char* stored;
        const char* name;
    };
    // The channel word is removed in either language and in either case of its first letter.
    // Another word stays, and so does the channel word standing alone, since nothing would be left
    // of the name.
    for (const Case& c : {Case{"Канал 21", "21"}, Case{"Channel 21", "21"}, Case{"канал S3", "S3"},
                          Case{"Point 7", "Point 7"}, Case{"Канал", "Канал"}}) {
        TFreqAndChann col;
        ASSERT_TRUE(ParseChannelRow(QStringLiteral("\"%1\",3770,0,64,52,0,0,600,100,200").arg(QString::fromUtf8(c.stored)), 0, col));
        EXPECT_EQ(col.Name, QString::fromUtf8(c.name)) << c.stored;
    }
    // Unloads the table again, because later tests in the same process expect the built-in texts.
    SetLanguageTable(QString(), nullptr);
}

// Renders a filled diagram with a flag, moved pointers and a gradient into a picture for viewing
// by eye. The checks themselves just ask that the picture exists and that some bars are named.
TEST_F(Diagram, Screenshot)
{
    fill();
    d->StyleChanBackColor = QColor(0, 0, 40);
    d->FGradientTop = QColor(70, 90, 130);
    d->FGradientBottom = QColor(20, 30, 50);
    d->PlanNameLabel->setText(QStringLiteral("TV System: 'D/K'"));
    d->SetFreqWindow(800, 5200, true);
    d->SetLevelWindow(300, 1000);
    const ChanlsFrame f = d->Frame();
    const int x = ChanlsMap::ColumnX(f, d->Column(7).FreqIndex);
    // A click selects the column, so the flag and the readout labels appear in the picture.
    send(d.get(), QEvent::MouseButtonPress, QPoint(x, f.H - f.B - 2), Qt::LeftButton);
    d->show();
    QTemporaryDir tmp;
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    // With the variable set the picture is kept in that folder; otherwise it goes to the temporary
    // one and is deleted when the test ends.
    const QString folder = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(folder);
    // Grabbing the widget includes its children, so pointers, flag and labels are in the picture,
    // and it runs the paint code that fills LastLayout().
    const QImage img = d->grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(folder + QStringLiteral("/diagram.png")));
    EXPECT_FALSE(d->LastLayout().names.empty());
}

} // namespace
