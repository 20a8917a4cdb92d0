// The delete exchange (command 0x16) shared by the plan write job (kind 1, a
// channel plan) and the Data Logger requests (kind 2, a channel page; kind 3,
// a spectrum page): one request of 8 bytes, one answer whose data byte 1 is
// the meter's verdict. It waits for the pacing time but neither starts the
// pause after its answer nor clears the failure count, so a command sent
// right after it goes out at once.
#include "device/RQDeviceInterface.h"

#include "device/DeviceGlobals.h"
#include "platform/Language.h"

bool TRQDeviceInterface::DeleteLoggerPage(int kind)
{
    if (kind < 1 || kind > 3)
        return true;
    const int number = FLoggerPage;
    // Run as requests 27 and 28 the exchange is a job of its own and shows
    // its progress; inside a write job it is one step of that job. The
    // request in force tells the two apart (a list another window left
    // behind must not make a deletion of its own look like a step).
    const int code = FRequest.Code;
    const bool own = code == drDeleteChanPage || code == drDeleteSpecPage;

    FStatus.Text = TranslateText("Inquiring for Data Logger page deleting") + QLatin1Char(' ') + QString::number(number) +
                   TranslateText("...");
    if (own)
        FStatus.Progress = 0;
    StatusChanged();

    // A number the wire cannot carry would delete another plan or page (its
    // low byte): refused before anything is sent, as the meter refuses.
    const bool inRange = kind == 1 ? (number >= 1 && number <= 255) : (number >= 0 && number <= 255);
    if (!inRange) {
        HandleLinkFailure(TranslateText("Cannot to delete page"));
        return false;
    }

    const bool slowMeter = kind == 1 && FDeviceType >= 144 && FDeviceType <= 146;
    TExchange ex;
    ex.Command = dcDeleteLoggerPage;
    ex.Params.append(char(uint8_t(kind)));
    ex.Params.append(char(uint8_t(number)));
    ex.HeaderTitle = nullptr;
    ex.ReportStatus = false;
    ex.ResetFailCount = false;
    ex.HeaderRetryMs = slowMeter ? FTiming.slowDeleteMs : 0;
    ex.AfterHeader = [this, own] {
        if (own) {
            FStatus.Progress = 50;
            StatusChanged();
        }
    };
    if (!Exchange(ex))
        return false;
    // The command's bounds hold the verdict byte.
    if (FRxData[1] != 0) {
        HandleLinkFailure(TranslateText("Cannot to delete page"));
        return false;
    }
    if (own) {
        FStatus.Progress = 100;
        StatusChanged();
        JobDone();
    }
    return true;
}
