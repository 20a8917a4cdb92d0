// The service reads of the device thread: the three calibration tables (one
// block of at most 40 values per pass, 5 to 900 MHz), the temperature
// reading, and the stored temperature and dynamic test tables.
#include "device/RQDeviceInterface.h"

#include "device/RequestParams.h"
#include "platform/Language.h"

#include <algorithm>
#include <cmath>

namespace {

using RequestParams::appendWord;

constexpr int kFirstTableMHz = 5;
constexpr int kTableEndMHz = 900;       // the table is done once a block reaches it
constexpr int kLastTableMHz = 901;      // first MHz after the last value asked for
constexpr int kMaxCalibrationBlock = 40;

QString number(int n)
{
    return QString::number(n);
}

} // namespace

// ---------------------------------------------------------------- calibration

bool TRQDeviceInterface::ReadCalibrationTable(int t)
{
    // A position the table does not have (an owner that did not set it)
    // starts the table at its beginning.
    if (FTablePos < kFirstTableMHz || FTablePos > kTableEndMHz)
        FTablePos = kFirstTableMHz;
    FBlockCount = std::min(kLastTableMHz - FTablePos, kMaxCalibrationBlock);
    FBlockTag = t;
    const int start = FTablePos;
    const int count = FBlockCount;

    TExchange ex;
    ex.Command = dcCalibration;
    ex.Params.append(char(uint8_t(t)));
    appendWord(ex.Params, start);
    appendWord(ex.Params, start + count);
    if (start == kFirstTableMHz) {
        FStatus.Text = TranslateText("Scanning of the table of a calibration (") + number(t) + TranslateText(")...");
        FStatus.Progress = 0;
        StatusChanged();
    }
    ex.RequestTitle = "<Reading of the table of a calibration> Is transferred (";
    ex.ReportStatus = false;
    ex.AfterHeader = [this] {
        FStatus.Progress = 50;
        StatusChanged();
    };
    ex.AfterData = [this] {
        FStatus.Progress = 80;
        StatusChanged();
    };
    if (!Exchange(ex))
        return false;
    // The receiver takes one value per MHz asked for: the answer must hold
    // them all.
    if (FRxData.size() < std::size_t(2 + count))
        return Fail("Device error");

    Fire(&TRQDeviceInterface::OnDataBlock, start, static_cast<const uint8_t*>(FRxData.data() + 1), count, t);
    FTablePos = start + count;
    if (FTablePos < kTableEndMHz)
        return true;

    FTablePos = kFirstTableMHz;
    JobDone();
    FStatus.Progress = 100;
    FStatus.Text = TranslateText("Scanning of the table of a calibration (") + number(t) + TranslateText(") OK");
    StatusChanged();
    Sleep(FTiming.tableEndPauseMs);
    FStatus.Progress = 0;
    StatusChanged();
    return true;
}

// ---------------------------------------------------------------- temperature

bool TRQDeviceInterface::ReadTemperatureTest()
{
    const int a = std::clamp(FRequest.Atten / 20, 0, 2);
    // Whole MHz and kHz of the frequency, rounded to the kHz: 100.1 MHz is
    // 100 MHz and 100 kHz, not 99 kHz.
    double mhz = FRequest.FreqFrom;
    if (!std::isfinite(mhz) || mhz < 0)
        mhz = 0;
    mhz = std::min(mhz, 65535.0);
    const long long khz = std::llround(mhz * 1000.0);
    const int wholeMHz = int(std::min(khz / 1000, 65535LL));
    const int restKHz = int(khz % 1000);

    FStatus.Text = TranslateText("The temperature test (") + number(a) + TranslateText(")...");
    FStatus.Progress = 0;
    StatusChanged();

    TExchange ex;
    ex.Command = dcTemperatureTest;
    ex.Params.append(char(uint8_t(a)));
    appendWord(ex.Params, wholeMHz);
    appendWord(ex.Params, restKHz);
    ex.RequestTitle = "<Temperature test> It Is transferred (";
    ex.ReportStatus = false;
    // The command's length bounds hold the level (data bytes 1..2) and the
    // temperature (data byte 3).
    if (!Exchange(ex))
        return false;

    const uint8_t* temperature = FRxData.data() + 3;
    const uint8_t* level = FRxData.data() + 1;
    Fire(&TRQDeviceInterface::OnTemperatureRead, temperature, level);
    Synchronize([this, temperature, level] {
        // The maximum is followed only while somebody shows it; the owner
        // resets it on this thread, so it is compared here too.
        const int8_t t = int8_t(*temperature);
        if (OnTemperatureMaximum && t > FTemperatureMax) {
            FTemperatureMax = t;
            OnTemperatureMaximum(temperature, level);
        }
    });
    JobDone();
    FStatus.Text = TranslateText("The temperature test (") + number(a) + TranslateText(") OK");
    StatusChanged();
    return true;
}

// ---------------------------------------------------------------- test tables

bool TRQDeviceInterface::ReadTestTable(TDeviceCommand command, int8_t first, int8_t last, const char* opening,
                                       const char* requestTitle)
{
    const QString head = TranslateText(opening) + number(first) + QLatin1Char(' ') + QLatin1Char('%') +
                         QLatin1Char(' ') + number(last);
    FStatus.Text = head + TranslateText(")...");
    FStatus.Progress = 0;
    StatusChanged();

    TExchange ex;
    ex.Command = command;
    ex.Params.append(char(first));
    ex.Params.append(char(last));
    ex.RequestTitle = requestTitle;
    ex.ReportStatus = false;
    // The command's bounds give at least the status and the check byte, so
    // the table length below is never negative.
    if (!Exchange(ex))
        return false;
    const int length = int(FRxData.size()) - 2;
    Fire(&TRQDeviceInterface::OnTestTableRead, static_cast<const uint8_t*>(FRxData.data() + 1), length);
    JobDone();
    FStatus.Text = head + TranslateText(") ОК");
    StatusChanged();
    return true;
}

bool TRQDeviceInterface::ReadTemperatureTable()
{
    return ReadTestTable(dcTemperatureTable, -10, 50, "Reading of the temperature table (",
                         "<Temperature test> It Is transferred (");
}

bool TRQDeviceInterface::ReadDynamicTest()
{
    return ReadTestTable(dcDynamicTable, 95, 30, "Reading of the table of the dynamic test (",
                         "<Dynamic test> It Is transferred (");
}
