// The entry points of the picture reports: the channel-level diagram, the
// spectrum diagram and the calibration characteristic. Each copies what it
// prints from the window that shows it, so that the report is made from one
// state of the data and leaves the window as it was.
#include "reports/Reports.h"

#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ProgramState.h"
#include "platform/ThreadBase.h"
#include "reports/CalibrReport.h"
#include "reports/ChanDiagramReport.h"
#include "reports/FreqDiagramReport.h"

#include <QCheckBox>

#include <algorithm>

namespace {

// Keeps the device thread parked between two exchanges while a display is
// copied; nests with the pause of the visible report window.
class PauseWhileCopying {
public:
    explicit PauseWhileCopying(TThreadBase* device)
    {
        if (device && device->Started() && !device->Finished()) {
            m_device = device;
            m_device->RequestPause(false);
        }
    }
    ~PauseWhileCopying()
    {
        if (m_device)
            m_device->ReleasePause();
    }
    PauseWhileCopying(const PauseWhileCopying&) = delete;
    PauseWhileCopying& operator=(const PauseWhileCopying&) = delete;

private:
    TThreadBase* m_device = nullptr;
};

} // namespace

void TRepForm::addPictureReports()
{
    auto chan = std::make_unique<TChanDiagramReport>();
    ChanDiagramReport = chan.get();
    chan->FSource = [this] {
        TChanDiagramSource s;
        const ChanlsFrame margins;
        s.marginLeft = margins.L;
        s.marginRight = margins.R;
        s.marginTop = margins.T;
        s.marginBottom = margins.B;
        s.axisMax = Chanls::kAxisMax;
        if (ChanalsDisplay) {
            const ChanlsModel& d = ChanalsDisplay->FData;
            const int n = std::clamp(d.FColumnCount, 0, static_cast<int>(d.FColumns.size()));
            for (int i = 0; i < n; ++i) {
                const TFreqAndChann& c = d.FColumns[static_cast<std::size_t>(i)];
                s.columns.push_back({c.FreqIndex, c.IsDigital != 0, c.Name, c.PlanName, c.Level});
            }
        }
        s.planSet = FPlan >= 0;
        s.blackWhite = BlackWhite->isChecked();
        s.allChannels = CheckBox1->isChecked();
        if (FHost.optionColor) {
            s.color1 = FHost.optionColor(1);
            s.color2 = FHost.optionColor(2);
        }
        return s;
    };
    addFamily(std::move(chan));

    auto spectrum = std::make_unique<TFreqDiagramReport>();
    FreqDiagramReport = spectrum.get();
    addFamily(std::move(spectrum));

    auto calibr = std::make_unique<TCalibrReport>();
    CalibrReport = calibr.get();
    calibr->FBlackWhite = [this] { return BlackWhite->isChecked(); };
    addFamily(std::move(calibr));
}

void TRepForm::ShowFreqDiagramm(TGraphDisplay* display, int attenuation)
{
    // Nothing to print: the window keeps the report it shows.
    if (!display) {
        if (isVisible())
            restoreCallerState(m_shownState);
        return;
    }
    FGraphDisplay = display;
    FLevelOffset = attenuation;
    TFreqDiagramInput in;
    in.logger = display->IsEmbedded();
    {
        PauseWhileCopying pause(FHost.deviceThread ? FHost.deviceThread() : nullptr);
        const SpectrumModel& d = display->FData;
        FreqDiagram::Source& s = in.source;
        s.spectrum.assign(d.FSpectrum.begin(), d.FSpectrum.end());
        s.freqMin = d.FFreqMin;
        s.freqMax = d.FFreqMax;
        s.levelMin = d.FLevelMin;
        s.levelMax = d.FLevelMax;
        s.levelUnit = LevelUnit;
        s.storedDbuV = d.FStoredDbuV;
        s.attenuation = attenuation;
        // The markers of the main window's spectrum, while its markers panel shows.
        if (!in.logger && (!display->FLabelsPanelVisible || display->FLabelsPanelVisible())) {
            for (const Marker& m : display->FLabels.Markers())
                s.markers.push_back({m.number, m.freqIndex});
        }
        const ChannelTable& table = FreqAndChannTable();
        for (int i = 0; i < table.FChanCount(); ++i) {
            const TFreqAndChann& c = table.Entry(i);
            in.channels.push_back({c.FreqIndex, c.Bandwidth, c.Name});
        }
    }
    in.blackWhite = BlackWhite->isChecked();
    if (FHost.optionColor)
        in.color3 = FHost.optionColor(3);
    if (in.logger && FHost.loggerPageCaption)
        in.loggerCaption = FHost.loggerPageCaption();
    FreqDiagramReport->SetInput(std::move(in));
    FReportKind = FreqDiagramReport->Input().logger ? rkLoggerSpectrum : rkFreqDiagramm;
    ShowReport(FreqDiagramReport->Template());
}

void TRepForm::ShowCalibrFreqDiagramm(const plot::Plot* chart)
{
    if (!chart) {
        if (isVisible())
            restoreCallerState(m_shownState);
        return;
    }
    CalibrReport->SetChart(*chart);
    FReportKind = rkCalibrFreqDiagramm;
    ShowReport(&CalibrReport->CalibrFreqDiagrammReport);
}
