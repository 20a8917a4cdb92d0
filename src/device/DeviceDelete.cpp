// The delete exchange of the instrument's memory: one channel plan (kind 1),
// one channel page (kind 2) or one spectrum page (kind 3), numbered by
// FLoggerPage. Requests 27 and 28 run it on their own; the page write job and
// the plan write job run it for their deletions.
#include "device/RQDeviceInterface.h"

#include "device/DeviceGlobals.h"
#include "platform/Language.h"

namespace {

constexpr int kMaxNumber = 255;

} // namespace

bool TRQDeviceInterface::DeleteLoggerPage(int kind)
{
    if (kind < 1 || kind > 3)
        return true;
    const int number = FLoggerPage;
    if (number < 1 || number > kMaxNumber) {
        // A number the wire cannot carry would delete another page or plan.
        FStatus.Text = TranslateText("Incorrect page number") + QLatin1Char(' ') + QString::number(number);
        StatusChanged();
        return false;
    }
    // Inside a plan or page write job the job reports the progress.
    const bool own = PlanWriteCount == 0 && FWritePageCount == 0;
    FStatus.Text = TranslateText("Inquiring for Data Logger page deleting") + QLatin1Char(' ') +
                   QString::number(number) + TranslateText("...");
    if (own)
        FStatus.Progress = 0;
    StatusChanged();

    TExchange ex;
    ex.Command = dcDeleteLoggerPage;
    ex.Params.append(char(uint8_t(kind)));
    ex.Params.append(char(uint8_t(number)));
    ex.HeaderTitle = nullptr;
    ex.ReportStatus = false;
    ex.ResetFailCount = false;
    // A one-piece instrument may take a while to delete a plan.
    if (kind == 1 && IsSeries32Type(FDeviceType))
        ex.HeaderRetryWithinMs = FTiming.slowDeleteHeaderMs;
    if (own) {
        ex.AfterHeader = [this] {
            FStatus.Progress = 50;
            StatusChanged();
        };
    }
    if (!Exchange(ex))
        return false;
    if (FRxData[1] != 0)
        return Fail("Cannot to delete page");
    if (own) {
        FStatus.Progress = 100;
        StatusChanged();
        JobDone();
    }
    return true;
}

void TRQDeviceInterface::DeletePageRequest(int kind)
{
    const int number = FLoggerPage;
    const int last = kind == 3 ? TNotebookSpectrum09::kMaxPages : kMaxNumber;
    if (number < 1 || number > last) {
        RefusePageRequest(TranslateText("Incorrect page number") + QLatin1Char(' ') + QString::number(number));
        return;
    }
    DeleteLoggerPage(kind);
}
