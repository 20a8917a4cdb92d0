#include "device/RQDeviceInterface.h"

#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "platform/Language.h"

namespace {

// Request codes of the digital measurements: a loss of contact there leaves
// the TV systems action alone.
bool isDigitalRequest(int code)
{
    return code == 33 || code == 34 || code == 35 || code == 37;
}

} // namespace

TRQDeviceInterface::TRQDeviceInterface(const Timing& timing)
    : FTiming(timing)
    , m_wake(std::make_shared<serial::WakeEvent>())
{
    FailureLimit = 2;
}

TRQDeviceInterface::~TRQDeviceInterface()
{
    if (FComm)
        FComm->Disconnect();
}

void TRQDeviceInterface::Synchronize(const std::function<void()>& call)
{
    if (m_sync)
        m_sync(call);
    else
        call();
}

void TRQDeviceInterface::StatusChanged()
{
    Synchronize([this] {
        if (OnStatusChanged)
            OnStatusChanged(&FStatus);
    });
}

void TRQDeviceInterface::NeedRequest()
{
    Synchronize([this] {
        if (OnNeedRequest)
            OnNeedRequest(&FRequest);
    });
}

void TRQDeviceInterface::ConnectionLost()
{
    Synchronize([this] {
        if (OnConnectionLost)
            OnConnectionLost(0);
    });
}

void TRQDeviceInterface::CreateComm()
{
    FComm = std::make_unique<TSerialComm>();
    FComm->SetSetupString(SerialSetupString());
    FComm->SetTimeoutReadInterval(FTiming.readIntervalMs);
    FComm->SetTimeoutReadTotalMultiplier(FTiming.readMultiplierMs);
    FComm->SetTimeoutReadTotalConstant(FTiming.readConstantMs);
    FComm->SetTimeoutWriteTotalMultiplier(FTiming.writeMultiplierMs);
    FComm->SetTimeoutWriteTotalConstant(FTiming.writeConstantMs);
    FComm->SetWakeEvent(m_wake);
}

QString TRQDeviceInterface::SerialSetupString() const
{
    return FSerialMode == 2 ? QStringLiteral("19200,n,8,2") : QStringLiteral("19200,n,8,1");
}

void TRQDeviceInterface::Terminate()
{
    m_terminated = true;
    m_wake->signal();
}

void TRQDeviceInterface::Sleep(int ms)
{
    if (ms <= 0)
        return;
    if (FSleep)
        FSleep(ms);
    else
        m_wake->wait(ms);
}

void TRQDeviceInterface::WaitForPacing()
{
    const uint64_t now = Now();
    if (now < FNextSendTime)
        Sleep(int(std::min<uint64_t>(FNextSendTime - now, uint64_t(FTiming.pacingMs))));
}

void TRQDeviceInterface::LogTraffic(const QString& head, int number, const uint8_t* data,
                                    std::size_t count)
{
    Q_UNUSED(number);
    // The line is only built while somebody can see it.
    if (!m_host || !m_host->TrafficListVisible())
        return;
    const QString line = TrafficLine(head, data, count);
    Synchronize([this, &line] {
        if (m_host)
            m_host->AppendTrafficLine(line);
    });
}

void TRQDeviceInterface::HandleLinkFailure(const QString& text)
{
    const auto abortIfStopping = [this] {
        if (Terminated())
            throw EAbort(TranslateText("Completion of a stream of a port"));
    };
    // A stop ends the job before any window is touched.
    abortIfStopping();

    FDataAtten = 0;
    FChannelAtten = 0;
    FStatus.Text = text;
    if (m_host && m_host->TrafficListVisible()) {
        Synchronize([this, &text] {
            if (m_host)
                m_host->AppendTrafficLine(text);
        });
    }
    ++FFailCount;
    StatusChanged();
    Sleep(FTiming.failurePauseMs);

    if (FFailCount > FailureLimit.load()) {
        // Loss of contact.
        LinkAlive = false;
        Synchronize([this] {
            if (m_host)
                m_host->ClearDeviceLabels();
        });
        FFailCount = 0;
        if (!isDigitalRequest(FRequest.Code)) {
            Synchronize([this] {
                if (m_host)
                    m_host->ShowTvSystemsAction();
            });
        }
        ConnectionLost();
        Sleep(FTiming.lossPauseMs);
        LinkAlive = false;
        NeedRequest();
        FailureLimit = -1;
    }
    abortIfStopping();
}

bool TRQDeviceInterface::Fail(const char* text)
{
    // A device that went away (unplugged adapter) is closed, so that the
    // loop opens it again instead of failing against a dead descriptor.
    if (FComm && FComm->HungUp())
        FComm->Disconnect();
    HandleLinkFailure(TranslateText(text));
    return false;
}

bool TRQDeviceInterface::Exchange(const TExchange& ex)
{
    const TDeviceCommandInfo* info = FindDeviceCommand(ex.Command);
    Q_ASSERT(info);
    const TDeviceFrame frame = TDeviceFrame::Make(ex.Command, ex.Params);
    const int number = ex.Number.value_or(FTablePos);
    const auto title = [number](const char* text) {
        return TranslateText(text) + QString::number(number) + TranslateText("):");
    };

    if (ex.ReportStatus)
        StatusChanged();
    if (info->pacing != TPacing::None)
        WaitForPacing();
    if (Terminated())
        return Fail("Loss of contact");
    if (!IsConnected())
        return Fail("Loss of contact");

    try {
        FComm->Purge(pfRxClear);
    } catch (const EInOutError&) {
        // The device went away since the last exchange: a lost contact, not
        // a fault of the program.
        if (!FComm->HungUp())
            throw;
        return Fail("Loss of contact");
    }
    const auto* frameBytes = reinterpret_cast<const uint8_t*>(frame.bytes.constData());
    const unsigned written = FComm->Write(frameBytes, unsigned(frame.size()));
    if (ex.CheckWrite.value_or(info->checkWrite) && written != unsigned(frame.size()))
        return Fail("Loss of contact");
    if (ex.RequestTitle)
        LogTraffic(title(ex.RequestTitle), number, frameBytes, std::size_t(frame.size()));
    Sleep(ex.ReadDelayMs);

    uint8_t header[kAnswerHeaderSize] = {};
    if (FComm->Read(header, kAnswerHeaderSize) < kAnswerHeaderSize)
        return Fail("Loss of contact");
    if (ex.HeaderTitle)
        LogTraffic(title(ex.HeaderTitle), number, header, kAnswerHeaderSize);
    if (ex.AfterHeader)
        ex.AfterHeader();

    const unsigned length = TDeviceAnswerHeader::FromBytes(header).length;
    if (length == 0)
        return Fail(ex.ZeroLengthText);
    if (length < info->minLength || length > info->maxLength) {
        // A garbled header: reading L bytes could stall for minutes and the
        // command could not use them anyway. Whatever follows is discarded.
        FComm->Purge(pfRxClear);
        return Fail("Device error");
    }

    std::vector<uint8_t>& data = ex.Data ? *ex.Data : FRxData;
    data.assign(length, 0);
    const unsigned got = FComm->Read(data.data(), length);
    if (got < length) {
        const QString head = TranslateText("Loss of contact, it is received") + QLatin1String("  ") +
                             QString::number(got) + QLatin1Char(' ') + TranslateText("from") +
                             QLatin1Char(' ') + QString::number(length) + TranslateText(":");
        LogTraffic(head, number, data.data(), got);
        return Fail("Loss of contact");
    }
    if (ex.DataTitle)
        LogTraffic(title(ex.DataTitle), number, data.data(), length);
    if (!AnswerCheckOk(header, data.data(), length))
        return Fail("Bad CRC");

    if (info->pacing == TPacing::Paced)
        FNextSendTime = Now() + uint64_t(FTiming.pacingMs);
    if (ex.ResetFailCount)
        FFailCount = 0;
    return true;
}
