#include "shell/BorrowingWindows.h"

#include "shell/PlanManagerLink.h"
#include "device/RQDeviceInterface.h"
#include "platform/TextFormat.h"
#include "shell/BorrowingAdapters.h"

#include <cmath>

TDataLoggerWindow* OpenLoggerWindow = nullptr;
TTestWindow* OpenTestWindow = nullptr;

TBorrowingWindowMakers& BorrowingWindowMakers()
{
    // Each window's maker goes here once its window is in the build.
    static TBorrowingWindowMakers makers = [] {
        TBorrowingWindowMakers m;
        m.PlanManager = MakePlanManagerWindow;
        PlugToolWindows(m);
        return m;
    }();
    return makers;
}

void TCalibrationWindow::InstallHandlers(TRQDeviceInterface& d)
{
    d.OnNeedRequest = [this](TDeviceRequestBlock* b) { OnNextRequest(b); };
    d.OnDataBlock = [this](int start, const uint8_t* data, int count, int tag) { OnDataBlock(start, data, count, tag); };
    d.OnJobDone = [this](int item) { EndScan(item); };
}

std::optional<int> TestFrequencyKHz(const QString& text, QChar decimalSeparator)
{
    const std::optional<double> mhz = TextFormat::TypedNumber(text, decimalSeparator);
    // kHz as the settings keep them: a whole number that fits an int.
    if (!mhz || std::fabs(*mhz) > 2.0e6)
        return std::nullopt;
    return int(std::llround(*mhz * 1000.0));
}
