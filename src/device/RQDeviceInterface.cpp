#include "device/RQDeviceInterface.h"

#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

Q_LOGGING_CATEGORY(lcDevice, "tarvel.device")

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
    , m_pauseWake(std::make_shared<serial::WakeEvent>())
    , m_requestChanged(std::make_shared<serial::WakeEvent>())
    , m_requestAsked(std::make_shared<serial::WakeEvent>())
{
    FailureLimit = 2;
    PlanWriteDelay = 0.001;
    SetSerialMode(6);
}

TRQDeviceInterface::~TRQDeviceInterface()
{
    // The loop uses the members: it ends before any of them goes.
    Terminate();
    WaitFor(-1);
    if (FComm)
        FComm->Disconnect();
}

void TRQDeviceInterface::Synchronize(const std::function<void()>& call)
{
    if (m_sync) {
        m_sync(call);
        return;
    }
    if (!IsUserInterfaceThread() && StopWanted())
        throw EThreadStopped();
    TThreadBase::Synchronize(call);
}

void TRQDeviceInterface::HostCall(const std::function<void(TDeviceHost&)>& call)
{
    Synchronize([this, &call] {
        if (m_host)
            call(*m_host);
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
    FComm->SetRestCancelEvent(m_requestChanged);
    // The open state the windows read follows the port itself, whoever of
    // the thread's paths opened or closed it.
    FComm->OnConnect = [this](TSerialComm*) { m_portOpen = true; };
    FComm->OnDisconnect = [this](TSerialComm*) { m_portOpen = false; };
}

QString TRQDeviceInterface::SerialSetupString() const
{
    return FSerialMode == 2 ? QStringLiteral("19200,n,8,2") : QStringLiteral("19200,n,8,1");
}

void TRQDeviceInterface::SetSerialMode(int mode)
{
    FSerialMode = mode;
    if (Started() && !Finished()) {
        // The loop closes the port at the top of its next pass (the port
        // object is the thread's: it is not even looked at from here).
        m_reopenPort = true;
        return;
    }
    // No loop runs: the caller is the only user of the port.
    if (FComm)
        FComm->Disconnect();
}

void TRQDeviceInterface::RequestStop()
{
    FStopRequested = true;
    m_wake->signal();
}

void TRQDeviceInterface::RequestChanged()
{
    m_requestChanged->signal();
    m_requestAsked->signal();
}

void TRQDeviceInterface::AskForRequest()
{
    m_requestAsked->signal();
}

void TRQDeviceInterface::OnTerminateRequested()
{
    m_wake->signal();
}

void TRQDeviceInterface::OnPauseRequested()
{
    m_pauseWake->signal();
}

void TRQDeviceInterface::OnParked(bool closePort)
{
    m_pauseWake->clear();
    if (closePort && FComm)
        FComm->Disconnect();
}

void TRQDeviceInterface::IdleSleep(int ms, bool untilRequestAsked)
{
    if (ms <= 0)
        return;
    if (FSleep) {
        FSleep(ms);
        return;
    }
    // A pause request that came while the thread was busy is still pending
    // here: the sleep ends at once and the loop parks at its top. A change of
    // the request is cleared when the next pass takes it.
    if (untilRequestAsked)
        serial::waitAny(*m_wake, *m_pauseWake, *m_requestAsked, ms);
    else
        serial::waitEither(*m_wake, *m_pauseWake, ms);
}

void TRQDeviceInterface::PortLost()
{
    FUnsupported = false;
    FUnsupportedShown = false;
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

void TRQDeviceInterface::StartPacing()
{
    FNextSendTime = Now() + uint64_t(FTiming.pacingMs);
    m_pacingTick = FNextSendTime;
    m_pacingEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(FTiming.pacingMs);
}

void TRQDeviceInterface::WaitForPacing()
{
    if (!FClock && !FSleep && FNextSendTime == m_pacingTick && m_pacingTick != 0) {
        // The pause the last answer started, to the microsecond.
        m_wake->waitUntil(m_pacingEnd);
        return;
    }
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
    HostCall([&line](TDeviceHost& host) { host.AppendTrafficLine(line); });
}

void TRQDeviceInterface::CountLoss(bool contact)
{
    ++m_losses;
    if (contact)
        m_contactLost = true;
}

void TRQDeviceInterface::HandleLinkFailure(const QString& text)
{
    const auto abortIfStopping = [this] {
        if (StopWanted())
            throw EAbort(TranslateText("Completion of a stream of a port"));
    };
    // A stop ends the job before any window is touched.
    abortIfStopping();

    // A device that went away (unplugged adapter) is closed, so that the
    // loop opens it again instead of failing against a dead descriptor. No
    // answer can come from it: its contact is lost now, not after two more
    // failures, and the window that holds the instrument hears of it as of a
    // meter that went silent.
    const bool hungUp = FComm && FComm->HungUp();
    if (hungUp) {
        FComm->Disconnect();
        PortLost();
    }

    FDataAtten = 0;
    FChannelAtten = 0;
    // A failure after well-framed answers of the same step (a payload the
    // step refuses) is one more in the row they seemed to end.
    if (m_failsBeforeAnswer) {
        FFailCount = std::max(FFailCount.load(), *m_failsBeforeAnswer);
        m_failsBeforeAnswer.reset();
    }
    FStatus.Text = text;
    if (m_host && m_host->TrafficListVisible()) {
        HostCall([&text](TDeviceHost& host) { host.AppendTrafficLine(text); });
    }
    ++FFailCount;
    StatusChanged();
    Sleep(FTiming.failurePauseMs);

    if (hungUp || FFailCount > FailureLimit.load()) {
        // Loss of contact. An old module that went silent was reported when
        // it was found; the loss does not report it again.
        LinkAlive = false;
        FUnsupported = false;
        CountLoss(true);
        HostCall([](TDeviceHost& host) {
            host.ClearSerialLabel();
            host.ClearModelPanel();
        });
        FFailCount = 0;
        if (!isDigitalRequest(FRequest.Code)) {
            HostCall([](TDeviceHost& host) { host.ShowTvSystemsAction(); });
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
    return FailWith(TranslateText(text));
}

bool TRQDeviceInterface::FailWith(const QString& translated)
{
    HandleLinkFailure(translated);
    return false;
}

bool TRQDeviceInterface::Exchange(const TExchange& ex)
{
    const TDeviceCommandInfo* info = FindDeviceCommand(ex.Command);
    Q_ASSERT(info);
    const TDeviceFrame frame = TDeviceFrame::Make(ex.Command, ex.Params);
    const int number = ex.Number.value_or(FTablePos);
    const int dataNumber = ex.DataNumber.value_or(number);
    const auto titled = [](const char* text, int n) {
        return TranslateText(text) + QString::number(n) + TranslateText("):");
    };
    const auto title = [&titled, number](const char* text) { return titled(text, number); };
    const auto failAt = [this](TExchangeStage stage, const QString& text) {
        m_lastFailStage = stage;
        return FailWith(text);
    };
    const QString lossText = ex.LossText.value_or(TranslateText("Loss of contact"));
    m_lastFailStage = TExchangeStage::None;

    if (ex.ReportStatus)
        StatusChanged();
    if (info->pacing != TPacing::None)
        WaitForPacing();
    if (StopWanted())
        return failAt(TExchangeStage::Write, lossText);
    if (!IsConnected())
        return failAt(TExchangeStage::Write, lossText);

    try {
        FComm->Purge(pfRxClear);
    } catch (const EInOutError&) {
        // The device went away since the last exchange: a lost contact, not
        // a fault of the program.
        if (!FComm->HungUp())
            throw;
        return failAt(TExchangeStage::Write, lossText);
    }
    const auto* frameBytes = reinterpret_cast<const uint8_t*>(frame.bytes.constData());
    const unsigned written = FComm->Write(frameBytes, unsigned(frame.size()));
    if (ex.CheckWrite.value_or(info->checkWrite) && written != unsigned(frame.size()))
        return failAt(TExchangeStage::Write, lossText);
    const uint64_t writtenAt = Now();
    if (ex.RequestTitle)
        LogTraffic(ex.NumberedRequestTitle ? title(ex.RequestTitle) : TranslateText(ex.RequestTitle), number,
                   frameBytes, std::size_t(frame.size()));
    if (ex.AfterWrite)
        ex.AfterWrite();
    Sleep(ex.ReadDelayMs);

    uint8_t header[kAnswerHeaderSize] = {};
    unsigned headerGot = FComm->Read(header, kAnswerHeaderSize);
    if (headerGot < kAnswerHeaderSize && ex.HeaderRetryMs > 0 && !StopWanted() &&
        Now() - writtenAt < uint64_t(ex.HeaderRetryMs)) {
        // Only the bytes still missing: what came first stays in place.
        headerGot += FComm->Read(header + headerGot, unsigned(kAnswerHeaderSize) - headerGot);
    }
    if (headerGot < kAnswerHeaderSize)
        return failAt(TExchangeStage::Header, lossText);
    std::copy(std::begin(header), std::end(header), FRxHeader.begin());
    if (ex.HeaderTitle)
        LogTraffic(title(ex.HeaderTitle), number, header, kAnswerHeaderSize);
    if (ex.AfterHeader)
        ex.AfterHeader();

    const unsigned length = TDeviceAnswerHeader::FromBytes(header).length;
    if (length == 0) {
        const bool isLoss = std::strcmp(ex.ZeroLengthText, "Loss of contact") == 0;
        return failAt(TExchangeStage::Length, isLoss ? lossText : TranslateText(ex.ZeroLengthText));
    }
    if (length < info->minLength || length > info->maxLength) {
        // A garbled header: reading L bytes could stall for minutes and the
        // command could not use them anyway. Whatever follows is discarded.
        FComm->Purge(pfRxClear);
        return failAt(TExchangeStage::Length, TranslateText("Device error"));
    }

    std::vector<uint8_t>& data = ex.Data ? *ex.Data : FRxData;
    data.assign(length, 0);
    unsigned got = 0;
    if (ex.ReadPieceSize == 0) {
        got = FComm->Read(data.data(), length);
    } else {
        while (got < length) {
            const unsigned piece = std::min(unsigned(ex.ReadPieceSize), length - got);
            const unsigned n = FComm->Read(data.data() + got, piece);
            got += n;
            if (n < piece)
                break;
        }
    }
    if (got < length) {
        const QString head = TranslateText("Loss of contact, it is received") + QLatin1String("  ") +
                             QString::number(got) + QLatin1Char(' ') + TranslateText("from") +
                             QLatin1Char(' ') + QString::number(length) + TranslateText(":");
        LogTraffic(head, number, data.data(), got);
        return failAt(TExchangeStage::Data, lossText);
    }
    if (ex.DataTitle)
        LogTraffic(titled(ex.DataTitle, dataNumber), dataNumber, data.data(), length);
    if (ex.AfterData)
        ex.AfterData();
    if (!AnswerCheckOk(header, data.data(), length))
        return failAt(TExchangeStage::Check, TranslateText("Bad CRC"));

    if (info->pacing == TPacing::Paced)
        StartPacing();
    if (ex.ResetFailCount) {
        if (!m_failsBeforeAnswer)
            m_failsBeforeAnswer = FFailCount.load();
        FFailCount = 0;
    }
    return true;
}

void TRQDeviceInterface::AnswerTaken()
{
    FFailCount = 0;
    m_failsBeforeAnswer.reset();
}

// ---------------------------------------------------------------- identification

bool TRQDeviceInterface::ReadModuleData()
{
    FModuleInfo[TModuleInfo::kSerial] = 0;
    FStatus.Progress = 0;
    StatusChanged();
    TExchange ex;
    ex.Command = dcModuleData;
    ex.RequestTitle = "<Module data request> It Is transferred:";
    ex.DataNumber = FRequest.Item;
    ex.ReportStatus = false;
    if (!Exchange(ex))
        return false;
    // The command's length bounds hold the block; nothing is read beyond L.
    if (!FModuleInfo.FromAnswer(FRxData.data(), FRxData.size()))
        return Fail("Device error");
    return true;
}

bool TRQDeviceInterface::ReadBaseModuleData()
{
    FBaseInfo31[0] = 0;
    StatusChanged();
    TExchange ex;
    ex.Command = dcBaseModuleData;
    ex.RequestTitle = "<Base module data request> It Is transferred (";
    ex.DataNumber = FRequest.Item;
    ex.ReportStatus = false;
    ex.ResetFailCount = false;
    if (!Exchange(ex))
        return false;
    // The type is taken from a checked answer only (the check byte covers
    // header byte 1), and the block must be as long as the series says.
    const uint8_t type = FRxHeader[TDeviceAnswerHeader::kTypeOffset];
    const bool stored = IsSeries32Type(type) ? FBaseInfo32.FromAnswer(FRxData.data(), FRxData.size())
                                             : FBaseInfo31.FromAnswer(FRxData.data(), FRxData.size());
    if (!stored)
        return Fail("Device error");
    FDeviceType = type;
    FLoggerPageCount = LoggerPageCountOf(type);
    AnswerTaken();
    StatusChanged();
    return true;
}

bool TRQDeviceInterface::ReadDeviceState()
{
    FDeviceState3 = 255;
    FStatus.Text = TxtDeviceDataReading;
    FStatus.Progress = 0;
    StatusChanged();
    TExchange ex;
    ex.Command = dcDeviceState;
    ex.RequestTitle = "<Base module data request> It Is transferred (";
    ex.DataNumber = FRequest.Item;
    ex.ReportStatus = false;
    if (!Exchange(ex))
        return false;
    FDevicePlan = int8_t(FRxData[1]);
    FDeviceTvSystem = FRxData[2];
    FDeviceState3 = FRxData[3];
    DeviceDataRead();
    FRequest.Code = drIdle;
    JobDone();
    FStatus.Text = TxtDeviceDataReadingDone;
    StatusChanged();
    return true;
}

void TRQDeviceInterface::Identify()
{
    if (m_contactLost) {
        // After a loss the meter is asked again no faster than the retry
        // interval; meanwhile the pass waits as an idle one does, and the
        // request stays in force.
        const uint64_t now = Now();
        if (now < m_nextIdentifyAt) {
            IdleSleep(int(std::min<uint64_t>(m_nextIdentifyAt - now, uint64_t(std::max(1, FTiming.idleSleepMs)))));
            return;
        }
        FStatus.Text = TxtLossOfContact;
    }
    // A failed read ends the step with the request still in force: the
    // identification is tried again on the next pass and never completes
    // on an answer that was not checked. The next try after a loss comes
    // no sooner than the retry interval after this one has ended.
    const bool moduleRead = ReadModuleData();
    m_nextIdentifyAt = Now() + uint64_t(std::max(0, FTiming.identifyRetryMs));
    if (!moduleRead)
        return;
    FUnsupported = FModuleCode() == 90;
    if (FUnsupported) {
        // The meter answers: what the status says now is that it cannot be
        // served, not that its contact is lost.
        m_contactLost = false;
        const QString text = TranslateText("Device is not supported");
        if (!FUnsupportedShown) {
            ConnectionLost();
            FStatus.Text = text;
            FStatus.Progress = 0;
            StatusChanged();
            FUnsupportedShown = true;
        } else if (FStatus.Text != text) {
            FStatus.Text = text;
            FStatus.Progress = 0;
            StatusChanged();
        }
        return;
    }
    if (!ReadBaseModuleData())
        return;
    m_contactLost = false;
    JobDone();
    FRequest.Code = drIdle;
}

// ---------------------------------------------------------------- the loop

void TRQDeviceInterface::Execute()
{
    MaxPlanCount = 16;
    CreateComm();
    FUnsupported = false;
    FUnsupportedShown = false;
    FScanChannel = 255;
    while (!Terminated() && FComm) {
        PausePoint();
        if (Terminated())
            break;
        bool goOn = true;
        try {
            goOn = RunPass();
        } catch (const EThreadStopped&) {
            goOn = false;
        } catch (const std::exception& e) {
            goOn = !StopWanted() && RecoverFromException(e.what());
        } catch (...) {
            goOn = !StopWanted() && RecoverFromException("unknown exception");
        }
        if (!goOn)
            break;
    }
    if (FComm && FComm->Connected())
        FComm->Disconnect();
    FStopRequested = false;
}

void TRQDeviceInterface::TakeRequest()
{
    Synchronize([this] {
        const NeedRequestEvent handler = OnNeedRequest;
        if (handler)
            handler(&FRequest);
        ++m_requestsTaken;
    });
    // The request is the owner's latest: what it asked before no longer
    // ends a read or the idle pause of this pass.
    m_requestChanged->clear();
    m_requestAsked->clear();
}

bool TRQDeviceInterface::RunPass()
{
    // A serial mode change closes the port; the connection attempt below
    // opens it with the new line settings.
    if (m_reopenPort.exchange(false))
        FComm->Disconnect();
    if (FComm->Connected()) {
        TakeRequest();
        // The owner reset the link while the thread waited for its request
        // (a new serial mode): the port is reopened first, so that nothing
        // is asked on the connection that is about to close.
        if (m_reopenPort.load() && !FStopRequested)
            return true;
    }
    if (StoreMode && !StorePortName.isEmpty())
        FRequest.PortName = StorePortName;
    if (FStopRequested) {
        FStopRequested = false;
        return false;
    }
    if (!FComm->Connected()) {
        ConnectAttempt();
        return true;
    }
    if (FComm->PortName() != FRequest.PortName) {
        PortChanged();
        return true;
    }
    Dispatch(FRequest.Code);
    return true;
}

void TRQDeviceInterface::ConnectAttempt()
{
    // Before the owner has named a port (the first pass) there is nothing to
    // open: it is asked for the name, so that no status names an empty port.
    if (FRequest.PortName.isEmpty() && !(StoreMode && !StorePortName.isEmpty()))
        NeedRequest();
    const QString portName = FRequest.PortName;
    FComm->SetPortName(portName);
    FStatus.PortName = portName;
    HostCall([](TDeviceHost& host) { host.ResetDeviceLink(); });
    // The owner's reset sets the serial mode for the port about to open; it
    // asks for no further reopen, and the line settings follow that mode.
    m_reopenPort = false;
    FComm->SetSetupString(SerialSetupString());
    try {
        FComm->Connect();
        m_portOpenedOnce = true;
        m_portProblemTold.clear();
        HostCall([](TDeviceHost& host) {
            host.DisableDeviceActions();
            host.ClearSerialLabel();
        });
    } catch (const EFOpenError& e) {
        PortLost();
        if (StoreMode && !m_portOpenedOnce)
            HostCall([](TDeviceHost& host) { host.StorePortFailed(); });
        FStatus.Text = PortOpenFailed(portName, e.error());
        FRequest.Code = drIdle;
        HostCall([](TDeviceHost& host) {
            host.ClearSerialLabel();
            host.ClearModelPanel();
        });
        LinkAlive = false;
        CountLoss(false);
        NeedRequest();
        // One loss for one failed attempt.
        ConnectionLost();
        StatusChanged();
        IdleSleep(FTiming.portRetryMs);
        HostCall([](TDeviceHost& host) { host.ResetDeviceLink(); });
        m_reopenPort = false;
        HostCall([](TDeviceHost& host) { host.ShowTvSystemsAction(); });
    }
    FStatus.Progress = 0;
    StatusChanged();
    IdleSleep(FTiming.idleSleepMs);
}

void TRQDeviceInterface::PortChanged()
{
    const QString oldName = FComm->PortName();
    FComm->Disconnect();
    PortLost();
    FStatus.PortName = oldName;
    FStatus.Text = oldName + TranslateText(": port is closed");
    HostCall([](TDeviceHost& host) { host.ClearSerialLabel(); });
    FStatus.Progress = 0;
    StatusChanged();
    IdleSleep(FTiming.idleSleepMs);
}

bool TRQDeviceInterface::Performs(int code)
{
    // Keep with Dispatch(): the requests whose steps are built.
    switch (code) {
    case drIdle:
    case drUserJob1:
    case drUserJob2:
    case drMarkerLevels:
    case drSpectrum:
    case drChannelLevels:
    case drModuleData:
    case drIdentify:
    case drDeviceState:
    case drChannelScan:
    case drCalibration0:
    case drCalibration20:
    case drCalibration40:
    case drTemperatureTest:
    case drTemperatureTable:
    case drDynamicTable:
    case drDigitalData:
    case drDigitalStart:
    case drDigitalStatus:
    case drQuadratures:
    case drChanLoggerHeaders:
    case drChanLoggerPage:
    case drExtraLoggerPage:
    case drSpecLoggerHeaders:
    case drSpecLoggerPage:
    case drWriteLoggerPage:
    case drDeleteChanPage:
    case drDeleteSpecPage:
    case drPlanHeaders:
    case drPlanPoints:
    case drExtraPlans:
    case drWritePlan:
    case drReadTvSystem:
    case drWriteTvSystem:
    case drDemodDvbC:
    case drDemodDvbT:
        return true;
    default:
        return false;
    }
}

void TRQDeviceInterface::Dispatch(int code)
{
    // A step of its own: the answers of the last one are taken.
    m_failsBeforeAnswer.reset();
    switch (code) {
    case drIdle: {
        // After a loss the idle line says so until the meter is identified
        // again.
        const QString idle = m_contactLost ? TxtLossOfContact.text() : TxtStop.text();
        if (FStatus.Text != idle) {
            FStatus.Text = idle;
            FStatus.Progress = 0;
            StatusChanged();
        }
        // A stop or a new request of the owner ends the pause: whoever
        // waits for the idle request taken does not wait out the pause.
        IdleSleep(FTiming.idleSleepMs, true);
        // An adapter pulled out while nothing is asked is a loss as well:
        // it is told now, not at the next request the user makes (which it
        // would stop), and the port is opened again once it is back.
        if (FComm->CheckHangUp())
            HandleLinkFailure(TxtLossOfContact.text());
        break;
    }
    case drUserJob1:
    case drUserJob2: {
        // Run in the device thread itself; nothing in the program installs
        // them, so an empty slot idles instead of spinning.
        const UserJobEvent& job = code == drUserJob1 ? OnUserJob1 : OnUserJob2;
        if (job)
            job(this, code);
        else
            IdleSleep(FTiming.idleSleepMs);
        break;
    }
    case drModuleData:
        // Completes whether the read succeeded or not: the asking window
        // tells the two apart by the module block.
        ReadModuleData();
        JobDone();
        FRequest.Code = drIdle;
        break;
    case drIdentify:
        Identify();
        break;
    case drDeviceState:
        ReadDeviceState();
        break;
    case drMarkerLevels:
        ReadMarkerLevels();
        break;
    case drSpectrum:
        ReadSpectrum();
        break;
    case drChannelLevels:
        ReadChannelLevels();
        break;
    case drChannelScan:
        ScanChannels(FScanChannel);
        break;
    case drChanLoggerHeaders:
        ReadChannelLoggerHeader();
        break;
    case drChanLoggerPage:
        ReadChannelLoggerPage();
        break;
    case drExtraLoggerPage:
        ReadExtraLoggerPage();
        break;
    case drSpecLoggerHeaders:
        ReadSpectrumLoggerHeader();
        break;
    case drSpecLoggerPage:
        ReadSpectrumLoggerPage();
        break;
    case drWriteLoggerPage:
        WriteLoggerPage();
        break;
    case drDeleteChanPage:
        DeletePageRequest(2);
        break;
    case drDeleteSpecPage:
        DeletePageRequest(3);
        break;
    case drPlanHeaders:
        ReadPlanListHeader();
        break;
    case drPlanPoints:
        ReadPlan();
        break;
    case drExtraPlans:
        ReadExtraPlan();
        break;
    case drWritePlan:
        WritePlans();
        break;
    case drReadTvSystem:
        ReadTvSystem();
        break;
    case drWriteTvSystem:
        WriteTvSystem();
        break;
    case drCalibration0:
    case drCalibration20:
    case drCalibration40:
        ReadCalibrationTable(code - drCalibration0);
        break;
    case drTemperatureTest:
        ReadTemperatureTest();
        break;
    case drTemperatureTable:
        ReadTemperatureTable();
        break;
    case drDynamicTable:
        ReadDynamicTest();
        break;
    case drDigitalData:
        ReadDigitalData();
        break;
    case drDigitalStart:
        StartDigitalMeasuring();
        break;
    case drDigitalStatus:
        ReadDigitalStatus();
        break;
    case drQuadratures: {
        const TDeviceTypeInfo* info = DeviceTypeInfo();
        if (info && info->sampleCommand == dcQuadratures2)
            ReadQuadratures2();
        else
            ReadQuadratures();
        break;
    }
    case drDemodDvbC:
        SetDemodDvbC();
        break;
    case drDemodDvbT:
        SetDemodDvbT();
        break;
    default:
        // A request of the table that this build does not perform is
        // reported; codes without an operation (3 to 6, 29, above 40) do
        // nothing. Either way the thread asks its owner again after the
        // idle pause.
        if (code >= drMarkerLevels && code <= drDemodDvbT && code != 29)
            NotSupported(code);
        else
            IdleSleep(FTiming.idleSleepMs);
        break;
    }
}

void TRQDeviceInterface::NotSupported(int code)
{
    FStatus.Text = TranslateText("Request is not supported") + QStringLiteral(": ") + QString::number(code);
    FStatus.Progress = 0;
    StatusChanged();
    FRequest.Code = drIdle;
    IdleSleep(FTiming.idleSleepMs);
}

bool TRQDeviceInterface::RecoverFromException(const char* what)
{
    qCWarning(lcDevice) << "device pass failed:" << what;
    LinkAlive = false;
    FUnsupported = false;
    CountLoss(false);
    // Each call on its own: a handler that fails again must not keep the
    // others from running.
    const auto guarded = [this](const std::function<void()>& call) {
        try {
            call();
        } catch (const EThreadStopped&) {
            return false;
        } catch (...) {
            qCWarning(lcDevice) << "a handler failed while the link recovered";
        }
        return !StopWanted();
    };
    if (!guarded([this] { HostCall([](TDeviceHost& host) { host.ClearModelPanel(); }); }))
        return false;
    if (!guarded([this] { ConnectionLost(); }))
        return false;
    if (!guarded([this] { HostCall([](TDeviceHost& host) { host.ShowTvSystemsAction(); }); }))
        return false;
    // Back off before the next pass, so a fault that repeats costs a pause
    // each time instead of a busy loop.
    IdleSleep(FTiming.exceptionBackoffMs);
    return !StopWanted();
}
