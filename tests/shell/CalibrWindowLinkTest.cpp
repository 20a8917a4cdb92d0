// The calibration window as the shell builds it: the options' colours, the
// program's file dialog opening in the options' last folder of files and
// remembering the folder chosen, the window translated and painted as every
// window, the report window's calibration report for the preview command.
#include "shell/CalibrWindowLink.h"

#include "RqTables.h"
#include "common/TestSupport.h"
#include "displays/FreqSelScreen.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/plot/PlotWidget.h"
#include "reports/Reports.h"
#include "shell/MainFrm.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/ShellTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>

namespace {

class CalibrWindowLink : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        savedChoose = TForm1::ChooseFile;
        savedInfo = TForm1::ShowInfoMessage;
        savedFont = UIFontName;
        UIFontName = QStringLiteral("DejaVu Sans");
        TForm1::ChooseFile = [this](QWidget*, const TForm1::FileRequest& r) -> std::optional<TForm1::FileChoice> {
            requests.push_back(r);
            return answer;
        };
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& text) { notes << text; };
        options = std::make_unique<TOptionsData>(IniFileName, [] { return QStringList{"ttyUSB0"}; });
    }
    void TearDown() override
    {
        TForm1::ChooseFile = savedChoose;
        TForm1::ShowInfoMessage = savedInfo;
        UIFontName = savedFont;
        ResetGlobalTexts();
        WorkFolderTest::TearDown();
    }
    void Language(const char* lang)
    {
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QString::fromLatin1(lang));
        TranslateGlobalTexts();
    }

    decltype(TForm1::ChooseFile) savedChoose;
    decltype(TForm1::ShowInfoMessage) savedInfo;
    QString savedFont;
    std::unique_ptr<TOptionsData> options;
    std::vector<TForm1::FileRequest> requests;
    std::optional<TForm1::FileChoice> answer;
    QStringList notes;
};

} // namespace

TEST_F(CalibrWindowLink, ColoursDialogAndMessagesOfTheShell)
{
    Language("ru");
    options->FColors[0].Color = 0x00C0FF; // selector background
    options->FColors[8].Color = 0x400000; // chart background
    options->FColors[6].Color = 0xFFFFFF; // fonts of the scales
    const QString start = WorkFolder + "start/";
    options->FLastFileDir = start;
    TCalibrFrm w(nullptr, CalibrWindowOptions(options.get()), nullptr);
    EXPECT_EQ(w.Chart1->chart().backgroundColor, ColorText::toQColor(0x400000));
    EXPECT_EQ(w.FRangePanel->FBgColor, ColorText::toQColor(0x00C0FF));
    EXPECT_EQ(w.FreqLabel->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    // Translated by the program's window translation.
    EXPECT_EQ(w.windowTitle(), "Калибровочная характеристика");
    EXPECT_EQ(w.Label3->text(), "Fmin, МГц:");
    EXPECT_EQ(w.ActionSaveAsData->text(), "Сохранить в файл");
    EXPECT_EQ(w.Chart1->chart().series[0].title, "0 дБ");
    EXPECT_EQ(w.DBComboBox->itemText(0), "12");

    // Save: the dialog opens in the last folder of files and moves it.
    QDir().mkpath(WorkFolder + "tables");
    answer = TForm1::FileChoice{WorkFolder + "tables/cal.csv", "*.csv"};
    w.ActionSaveAsData->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].directory, start);
    EXPECT_EQ(requests[0].title, "Сохранить");
    EXPECT_TRUE(requests[0].filter.contains("*.bmp"));
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(options->FLastFileDir, WorkFolder + "tables/");
    EXPECT_TRUE(QFile::exists(WorkFolder + "tables/cal.csv"));
    // Cancelled: the folder stays.
    answer.reset();
    w.ActionLoadFromFile->trigger();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].directory, WorkFolder + "tables/");
    EXPECT_FALSE(requests[1].save);
    EXPECT_EQ(options->FLastFileDir, WorkFolder + "tables/");

    // The preview: the report window's calibration report of the chart,
    // with the report window's boxes hidden.
    w.ActionPreview->trigger(); // no report window: nothing happens
    EXPECT_TRUE(notes.isEmpty());
    TRepForm reports;
    RepForm = &reports;
    reports.BlackWhite->show();
    reports.CheckBox1->show();
    reports.FReportKind = 0;
    w.ActionPreview->trigger();
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(reports.isVisible());
    EXPECT_EQ(reports.FReportKind, 7);
    EXPECT_TRUE(reports.BlackWhite->isHidden());
    EXPECT_TRUE(reports.CheckBox1->isHidden());
    ASSERT_NE(reports.Prepared(), nullptr);
    EXPECT_EQ(reports.Prepared()->name, "CalibrFreqDiagrammReport");
    reports.close();
    RepForm = nullptr;
}

TEST_F(CalibrWindowLink, TheWindowAsUsersSeeIt)
{
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    // The theme the main window takes from the options' colour table.
    RGBToHLS(options->FColors[0].Color, ThemeHue, ThemeLightness, ThemeSaturation);
    struct ThemeBack {
        ~ThemeBack() { ThemeHue = ThemeLightness = ThemeSaturation = 0; }
    } themeBack;
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        Language(lang);
        TCalibrFrm w(nullptr, CalibrWindowOptions(options.get()), nullptr);
        w.resize(900, 560);
        // The meter's tables, handed in as the device thread hands them.
        for (int t = 0; t < 3; ++t) {
            const std::vector<int8_t> v = emu::TablesResponder::calibrationTable(t);
            for (int pos = 5; pos <= 900; pos += 40) {
                const int count = std::min(901 - pos, 40);
                w.OnDataBlock(pos, reinterpret_cast<const std::uint8_t*>(v.data() + (pos - 5)), count, t);
            }
        }
        w.show();
        QApplication::processEvents();
        EXPECT_EQ(w.Chart1->chart().series[2].points.size(), 896u);
        for (QLabel* l : {w.Label3, w.Label2, w.Label1})
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->objectName().toStdString();
        const QImage shot = w.grab().toImage();
        // The program's background around the chart, not an empty grey.
        EXPECT_NE(shot.pixelColor(w.width() - 2, w.height() / 2), shot.pixelColor(w.width() - 2, 2));
        if (!dir.isEmpty())
            shot.save(QDir(dir).filePath(QString("CalibrFrm-shell-%1.png").arg(lang)));
    }
}
