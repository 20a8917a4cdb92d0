// The digital measurement commands of the device thread: the start of a
// measurement with the channel and tuning a window set, the demodulator
// status, the error figures and the constellation samples. None of them
// ends its request: the measurement window picks the next one in its
// completion handler. What the windows read is in DigitalRecords.h.
#include "device/RQDeviceInterface.h"

#include "platform/Language.h"

#include <algorithm>
#include <mutex>

namespace {

// The first parameter byte of the start command.
constexpr uint8_t kStartKind = 0x04;

} // namespace

void TRQDeviceInterface::SetDigitalParams(unsigned char standard, float mhz, TDigitalTuning tuning)
{
    std::lock_guard lock(m_digitalMutex);
    FDigitalStandard = standard;
    FDigitalFreq = PackDigitalFrequency(double(mhz));
    FDigitalTuning = tuning;
}

bool TRQDeviceInterface::DigitalExchange(TDeviceCommand command, const QByteArray& params, const char* requestTitle,
                                         std::vector<uint8_t>& data)
{
    FStatus.Progress = 0;
    StatusChanged();
    TExchange ex;
    ex.Command = command;
    ex.Params = params;
    ex.RequestTitle = requestTitle;
    ex.DataNumber = FRequest.Item;
    ex.ReportStatus = false;
    ex.Data = &data;
    return Exchange(ex);
}

bool TRQDeviceInterface::StartDigitalMeasuring()
{
    QByteArray params;
    {
        std::lock_guard lock(m_digitalMutex);
        uint8_t tuning[TDigitalTuning::kSize] = {};
        FDigitalTuning.writeTo(tuning);
        params.append(char(kStartKind));
        params.append(char(uint8_t(FDigitalFreq & 0xFF)));
        params.append(char(uint8_t(FDigitalFreq >> 8)));
        for (uint8_t b : tuning)
            params.append(char(b));
        params.append(QByteArray(4, '\0'));
    }
    FStatus.Text = TranslateText("Start digital measuring");
    if (!DigitalExchange(dcDigitalStart, params, "<Start digital measuring> It Is transferred (", FRxData))
        return false;
    // The command's bounds hold the verdict byte.
    FDigitalStartResult = FRxData[1];
    if (FDigitalStartResult != 0)
        return Fail("Cannot start digital measuring");
    JobDone();
    FStatus.Text = TranslateText("Starting digital measuring is complete");
    StatusChanged();
    return true;
}

bool TRQDeviceInterface::ReadDigitalStatus()
{
    if (!DigitalExchange(dcDigitalStatus, {}, "<Status of digital measuring> It Is transferred (", FRxData))
        return false;
    if (!FDigitalStatus.FromAnswer(FRxData.data(), FRxData.size()))
        return Fail("Device error");
    JobDone();
    StatusChanged();
    return true;
}

bool TRQDeviceInterface::ReadDigitalData()
{
    if (!DigitalExchange(dcDigitalData, {}, "<Reading of digital measuring data> It Is transferred (", FRxData))
        return false;
    if (!FDigitalData.FromAnswer(FRxData.data(), FRxData.size()))
        return Fail("Device error");
    JobDone();
    StatusChanged();
    return true;
}

bool TRQDeviceInterface::ReadQuadratures()
{
    FStatus.Text = TranslateText("Reading of quaratures datas");
    QByteArray params;
    params.append(char(uint8_t(FQuadratureCount & 0xFF)));
    // Read beside the samples: an answer that fails its check leaves the
    // samples of the last good one for the window.
    std::vector<uint8_t> data;
    if (!DigitalExchange(dcQuadratures, params, "<Reading of quaratures datas> It Is transferred (", data))
        return false;
    // The pairs that came are used, however many were asked for; an answer
    // without one is refused (and counts as a failure of the step).
    TQuadratures samples;
    samples.Store(data.data(), data.size());
    if (samples.QamSamples(std::max(FQuadratureCount, 0)).count == 0)
        return Fail("Device error");
    FQuadratures = samples;
    JobDone();
    FStatus.Text = TranslateText("Reading of quaratures datas");
    StatusChanged();
    return true;
}

bool TRQDeviceInterface::ReadQuadratures2()
{
    FStatus.Text = TranslateText("Reading of quaratures datas");
    std::vector<uint8_t> data;
    if (!DigitalExchange(dcQuadratures2, {}, "<Reading of quaratures datas> It Is transferred (", data))
        return false;
    // The pairs that came are used, bounded by the bytes received and by
    // the two counts (each taken as 0..127, as the window adds them); an
    // answer that holds no such pair is refused. The area is cleared first:
    // a shorter answer leaves nothing of the one before it.
    TQuadratures samples;
    samples.Store(data.data(), data.size());
    if (samples.CofdmSamples().count == 0)
        return Fail("Device error");
    FQuadratures = samples;
    JobDone();
    StatusChanged();
    return true;
}
