// The scan requests of the device thread: the spectrum sweep in blocks of at
// most 128 points, the marker levels, the channel levels and the channel
// scan. None of them is paced: they go out back to back, so a continuous
// scan is limited only by the answers.
#include "device/RQDeviceInterface.h"

#include "device/DeviceErrors.h"
#include "device/RequestParams.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

using RequestParams::bytesOf;
using RequestParams::appendWord;

constexpr int kMaxSpectrumBlock = 128;    // points of one spectrum request
constexpr float kLowestMHz = 5.0f;
constexpr float kHighestMHz = 900.0f;
constexpr int kMaxFreqIndexEnd = 901 * 8;  // the last MHz the instrument sends

// The decimal separator of texts the user reads.

QString mhzText(int freqIndex)
{
    return TextFormat::FormatFloat(QStringLiteral("###0.0##"), freqIndex / 8.0, TextFormat::SystemDecimalSeparator());
}

} // namespace

// ---------------------------------------------------------------- range and cursor

void TRQDeviceInterface::SetScanRange(float lower, float upper)
{
    if (std::isnan(lower) || lower < kLowestMHz)
        lower = kLowestMHz;
    if (lower > kHighestMHz)
        lower = kHighestMHz;
    if (upper > kHighestMHz)
        upper = kHighestMHz;
    if (std::isnan(upper) || lower >= upper)
        throw EDeviceError(TranslateText("Incorrect borders of scanning"));
    std::lock_guard lock(m_scanMutex);
    FScanFromMHz = lower;
    FScanToMHz = upper;
    FScanFrom = int(std::floor(double(lower))) * 8;
    FScanTo = int(std::ceil(double(upper) * 8.0));
    if (FScanPos < FScanFrom || FScanPos > FScanTo)
        FScanPos = FScanNext = FScanFrom;
}

void TRQDeviceInterface::SetScanPos(int pos)
{
    std::lock_guard lock(m_scanMutex);
    FScanPos = (pos < FScanFrom || pos > FScanTo) ? FScanFrom : pos;
}

// ---------------------------------------------------------------- spectrum

bool TRQDeviceInterface::ReadSpectrum()
{
    int from = 0;
    int to = 0;
    int pos = 0;
    {
        std::lock_guard lock(m_scanMutex);
        // A cursor the range no longer holds (the range changed under it)
        // starts the sweep over instead of asking for an empty block.
        if (FScanPos < FScanFrom || FScanPos > FScanTo)
            FScanPos = FScanNext = FScanFrom;
        from = FScanFrom;
        to = FScanTo;
        pos = FScanPos;
    }
    FBlockCount = std::min(to + 1 - pos, kMaxSpectrumBlock);
    FStatus.Text = TxtScanning + QLatin1Char(' ') + mhzText(pos) + QLatin1Char('-') +
                   mhzText(pos + FBlockCount) + QLatin1Char(' ') + TxtMHz;
    FStatus.Progress = to > from ? (pos - from) * 100 / (to - from) : 0;

    FDataAtten = FRequest.Atten;
    const int firstMHz = int(uint16_t(pos)) / 8;
    const int endMHz = firstMHz + FBlockCount / 8 + (FBlockCount % 8 ? 1 : 0);
    FBlockOffset = std::clamp(pos - 8 * firstMHz, 0, 8);
    const int count = FBlockCount;

    TExchange ex;
    ex.Command = dcSpectrum;
    ex.Params = bytesOf({FRequest.Atten / 20});
    appendWord(ex.Params, firstMHz);
    appendWord(ex.Params, endMHz);
    ex.RequestTitle = "<Reading of a spectrum> Is transferred (";
    if (!Exchange(ex))
        return false;
    // The receiver takes count levels from the first MHz: the answer must
    // hold them all.
    if (FRxData.size() < std::size_t(2 + 2 * count))
        return Fail("Device error");

    FScanNext = pos + count;
    Fire(&TRQDeviceInterface::OnDataBlock, pos - FBlockOffset, static_cast<const uint8_t*>(FRxData.data() + 1),
         count, FDataAtten.load());
    bool complete = false;
    {
        std::lock_guard lock(m_scanMutex);
        // A cursor moved by the user meanwhile is left where it was put.
        if (FScanPos == pos)
            FScanPos = FScanNext;
        if (FScanPos > FScanTo) {
            FScanPos = FScanNext = FScanFrom;
            complete = true;
        }
    }
    AnswerTaken();
    if (complete)
        JobDone();
    return true;
}

// ---------------------------------------------------------------- markers

bool TRQDeviceInterface::ReadMarkerLevels()
{
    if (!FRequest.Markers)
        return true;
    // A copy: the owner may hand a new list with the next request.
    const std::vector<int> markers = *FRequest.Markers;
    FDataAtten = FRequest.Atten;
    FBlockCount = 1;
    FStatus.Text = TxtScanningMarkers;
    FStatus.Progress = 0;
    StatusChanged();
    FBlockTag = 0;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const int f = markers[i];
        // A marker outside the instrument's range has no level to read.
        if (f < 0 || f >= kMaxFreqIndexEnd)
            continue;
        const int firstMHz = f / 8;
        FMarkerPos = f % 8;
        TExchange ex;
        ex.Command = dcSpectrum;
        ex.Params = bytesOf({FRequest.Atten / 20});
        appendWord(ex.Params, firstMHz);
        appendWord(ex.Params, firstMHz + 1);
        ex.RequestTitle = "<Scanning of markers> Is transferred (";
        ex.HeaderTitle = nullptr;
        ex.CheckWrite = false;
        ex.ReportStatus = false;
        // The command's smallest answer is one MHz: the 8 levels the
        // receiver indexes by the position are always there.
        if (!Exchange(ex))
            return false;
        FBlockTag = int(i);
        Fire(&TRQDeviceInterface::OnMarkerLevelRead, int(i), static_cast<const uint8_t*>(FRxData.data() + 1),
             FMarkerPos, 0);
    }
    AnswerTaken();
    FStatus.Progress = 100;
    FStatus.Text = TxtMarkerScanDone;
    StatusChanged();
    return true;
}

// ---------------------------------------------------------------- channel levels

bool TRQDeviceInterface::ReadChannelLevels()
{
    const auto progress = [this](int percent) {
        FStatus.Progress = percent;
        StatusChanged();
    };
    const auto emptySerialLabel = [this] { HostCall([](TDeviceHost& host) { host.ClearSerialLabel(); }); };

    FStatus.Text = TxtScanningCarriers;
    progress(0);
    FChannelAtten = FDataAtten = FRequest.Atten;

    TExchange ex;
    ex.Command = dcChannelLevels;
    ex.Params = bytesOf({FRequest.Atten / 20, FCurrentPlan.load(), 1});
    ex.RequestTitle = "<Reading of the diagram of channels> Is transferred (";
    ex.ReportStatus = false;
    ex.AfterWrite = [&progress] { progress(20); };
    ex.AfterHeader = [this, &progress] {
        Sleep(FTiming.channelHeaderPauseMs);
        progress(40);
    };
    ex.AfterData = [&progress] {
        progress(60);
        progress(80);
    };
    ex.Data = &FLevelData;
    if (!Exchange(ex)) {
        if (LastFailStage() != TExchangeStage::Write)
            emptySerialLabel();
        return false;
    }
    // Six bytes a channel between the status and the check byte, and
    // nothing else: an answer of another length is not a list of channels.
    const std::size_t length = FLevelData.size();
    if ((length - 2) % TChannelLevels::kSize != 0) {
        emptySerialLabel();
        return Fail("Device error");
    }
    const int count = int((length - 2) / TChannelLevels::kSize);

    Sleep(FTiming.channelDonePauseMs);
    progress(0);
    AnswerTaken();
    Fire(&TRQDeviceInterface::OnChannelLevelsRead, static_cast<const uint8_t*>(FLevelData.data() + 1), count);

    // The owner's handler has set FLevelsMissing. The flagged column comes
    // from the request; without a valid one there is nothing to scan.
    const int column = FRequest.FlagColumn;
    const bool columnValid = column >= 0 && column < FRequest.ColumnCount && column <= 0xFF;
    bool scanned = true;
    if (FLevelsMissing && columnValid) {
        FScanChannel = uint8_t(column);
        scanned = ScanChannels(FScanChannel);
    } else {
        FRequest.Code = drIdle;
        JobDone();
    }
    // A single scan that failed has reported its failure; the step is tried
    // again and is not shown as done.
    if (scanned) {
        FStatus.Text = TxtScanningOK;
        progress(100);
    }
    return scanned;
}

// ---------------------------------------------------------------- channel scan

void TRQDeviceInterface::EndChannelScan()
{
    FRequest.ChannelScanBusy = false;
    FStatus.Progress = 100;
    StatusChanged();
    FRequest.Code = drIdle;
    JobDone();
}

bool TRQDeviceInterface::ScanChannels(uint8_t channel)
{
    FScanChannel = channel;
    FChannelAtten = FRequest.Atten;
    const QString scanText = TranslateText("Scan channels");
    FStatus.Text = FRequest.ChannelScanBusy ? TranslateText("Wait...") + QLatin1Char(' ') + scanText : scanText;
    StatusChanged();

    // A display without columns, or a channel beyond them (255 before any
    // scan), has nothing to scan: the request ends as after its last column.
    const int columns = FRequest.ColumnCount;
    if (columns <= 0 || int(channel) >= columns) {
        EndChannelScan();
        return true;
    }

    FDataAtten = FRequest.Atten;
    TExchange ex;
    ex.Command = dcChannelScan;
    ex.Params = bytesOf({FRequest.Atten / 20, FCurrentPlan.load(), channel});
    ex.RequestTitle = "<Reading of the diagram of channels> Is transferred (";
    ex.DataTitle = nullptr;
    ex.ReportStatus = false;
    ex.LossText = TranslateText("Loss of contact") + QLatin1Char(' ') + QString::number(int(dcChannelScan));
    if (!Exchange(ex)) {
        // No answer at all: counted like every failure, and the scan ends so
        // that its owner does not wait for columns that will not come.
        if (LastFailStage() == TExchangeStage::Header)
            EndChannelScan();
        return false;
    }
    // The command's bounds make L exactly 10: status, two bytes, the record
    // and the check byte.
    FScanResult = TChannelLevels::FromBytes(FRxData.data() + 3);
    LogTraffic(TranslateText("Data of the answer (") + QString::number(FTablePos) + TranslateText("):"),
               FTablePos, FRxData.data() + 3, TChannelLevels::kSize);

    Fire(&TRQDeviceInterface::OnChannelScanned, FScanChannel, FScanResult);

    if (FRequest.ChannelScanBusy) {
        FScanChannel = uint8_t(FScanChannel + 1);
        FStatus.Progress = std::min(100, (int(FScanChannel) * 100 + 100) / columns);
        StatusChanged();
        if (int(FScanChannel) < columns)
            return true;
        FRequest.Code = drIdle;
        JobDone();
        return true;
    }
    EndChannelScan();
    return true;
}
