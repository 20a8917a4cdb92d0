// The spectrum diagram's entry point with spectrum displays: the device
// thread paused while a display is copied, the kind and the template by the
// display, and nothing of the report left on the displays.
#include "ReportTestSupport.h"

#include "displays/GraphScreen.h"
#include "platform/ThreadBase.h"
#include "reports/FreqDiagramReport.h"
#include "reports/Reports.h"
#include "EventDeadline.h"

#include <QCheckBox>

#include <atomic>

namespace {

using reporttest::LanguageScope;
using reporttest::TextsNamed;

// A device thread that only rests at its pause point; counts the pauses.
class RestingDevice : public TThreadBase {
public:
    std::atomic<int> pauses{0};
    ~RestingDevice() override
    {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override
    {
        while (!Terminated()) {
            PausePoint();
            SleepFor(1);
        }
    }
    void OnPauseRequested() override { ++pauses; }
};

// The entry point with a spectrum display: the device paused while the
// display is copied, the kind by the display, nothing set on the display.
TEST(FreqDiagramEntry, CopiesTheDisplayWithTheDevicePaused)
{
    LanguageScope english(QStringLiteral("en"));
    DisplayDeviceLink link;
    link.dataAtten = [] { return 0; };
    link.scanNext = [] { return 40; };
    link.setScanRange = [](float, float) {};
    TGraphDisplay main(nullptr, link, false);
    TGraphDisplay logger(nullptr, link, true);
    main.SetFreqWindow(3700, 3900);
    logger.SetFreqWindow(3700, 3900);
    main.AddLabel(3770, 0);
    main.FLabelsPanelVisible = [] { return true; };
    main.FData.FSpectrum.fill(300);
    logger.FData.FSpectrum.fill(300);
    logger.FData.FStoredDbuV = true;
    RestingDevice device;
    device.Resume();
    TRepForm form;
    form.FHost.deviceThread = [&device]() -> TThreadBase* { return &device; };
    form.FHost.loggerPageCaption = [] { return QStringLiteral("Page 3 'UHF 21'"); };
    form.BlackWhite->setVisible(true);

    form.ShowFreqDiagramm(&main, 20);
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.FReportKind, 2);
    EXPECT_EQ(form.Prepared()->name, "FreqDiagrammReport");
    EXPECT_EQ(form.FreqDiagramReport->Input().source.attenuation, 20);
    // The window's own pause and the one of the copy; the window keeps its own.
    EXPECT_EQ(device.pauses.load(), 2);
    EXPECT_TRUE(device.Parked());
    // Again in the open window: only the copy's pause.
    form.ShowFreqDiagramm(&logger, 0);
    EXPECT_EQ(device.pauses.load(), 3);
    EXPECT_EQ(form.FReportKind, 8);
    EXPECT_EQ(form.Prepared()->name, "FreqDiagrammReportNL");
    EXPECT_EQ(TextsNamed(*form.Prepared(), "RoundRect1").value(0).section(u'\n', 0, 0), "Page 3 'UHF 21'");
    // Nothing of the report stays on the displays.
    EXPECT_FALSE(main.FChanNamesOn);
    EXPECT_EQ(main.MarkerColor, QColor(255, 255, 0));
    EXPECT_EQ(main.FLabels.Count(), 1);
    form.close();
    EXPECT_TRUE(PumpedWait([&] { return !device.Parked(); }, emu::kEventDeadlineMs));
}

} // namespace
