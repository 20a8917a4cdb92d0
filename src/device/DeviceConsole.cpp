// The instrument's text console: plain lines on the same port, outside the
// framed protocol. The program uses it for one job, switching the
// demodulator of a digital instrument between DVB-C and DVB-T, which the
// console takes only after its unlock line. The unlock word is a setting
// that comes with the instrument; it is never shown: the traffic list and
// the status line get the line with the word masked.
#include "device/RQDeviceInterface.h"

#include "device/DeviceErrors.h"
#include "platform/Language.h"

namespace {

const QByteArray kUnlockSuffix = QByteArrayLiteral(" on\n\r");
constexpr std::size_t kUnlockWordLength = 6;

// Keeps the port's three read time-outs and puts them back when it goes, on
// every way out of the drain (a stop, an exception of a handler).
class ReadTimeoutsKept {
public:
    explicit ReadTimeoutsKept(TSerialComm& comm)
        : m_comm(comm)
        , m_interval(comm.TimeoutReadInterval())
        , m_multiplier(comm.TimeoutReadTotalMultiplier())
        , m_constant(comm.TimeoutReadTotalConstant())
    {
    }
    ~ReadTimeoutsKept()
    {
        try {
            m_comm.SetTimeoutReadInterval(m_interval);
            m_comm.SetTimeoutReadTotalMultiplier(m_multiplier);
            m_comm.SetTimeoutReadTotalConstant(m_constant);
        } catch (...) {
            // The values were the port's own a moment ago; a port that
            // refuses them now has been closed, and opens with them again.
        }
    }
    ReadTimeoutsKept(const ReadTimeoutsKept&) = delete;
    ReadTimeoutsKept& operator=(const ReadTimeoutsKept&) = delete;

private:
    TSerialComm& m_comm;
    int m_interval;
    int m_multiplier;
    int m_constant;
};

} // namespace

bool TRQDeviceInterface::IsConsoleUnlockWord(const QByteArray& word)
{
    if (std::size_t(word.size()) != kUnlockWordLength)
        return false;
    for (char c : word) {
        if (c < 'a' || c > 'z')
            return false;
    }
    return true;
}

QByteArray TRQDeviceInterface::MaskConsoleLine(const QByteArray& line, const QByteArray& word)
{
    if (word.isEmpty())
        return line;
    QByteArray shown = line;
    return shown.replace(word, QByteArray(word.size(), '*'));
}

void TRQDeviceInterface::SendConsoleCommand(const QByteArray& text)
{
    SendConsoleLine(text, text);
}

void TRQDeviceInterface::SendConsoleLine(const QByteArray& text, const QByteArray& shown)
{
    if (StopWanted())
        throw EAbort(TranslateText("Completion of a stream of a port"));
    // Console lines are neither framed nor paced: no wait for the pacing
    // time, and neither it nor the failure count changes on success.
    if (IsConnected()) {
        try {
            FComm->Purge(pfRxClear);
        } catch (const EInOutError&) {
            if (!FComm->HungUp())
                throw;
        }
    }
    const unsigned size = unsigned(text.size());
    const unsigned written = IsConnected() && size > 0 ? FComm->Write(text.constData(), size) : 0;
    if (written < size) {
        // The line end is left out of the status line.
        FailWith(TranslateText("Loss of contact") + QLatin1Char(' ') + QString::fromLatin1(shown).trimmed());
        return;
    }
    LogTraffic(TranslateText("Send string command:"), 0, reinterpret_cast<const uint8_t*>(shown.constData()),
               std::size_t(shown.size()));
    if (!IsConnected())
        return;

    // The reply is drained and discarded: byte by byte until the console has
    // been quiet for one read, or for at most the drain time when it keeps
    // talking.
    ReadTimeoutsKept kept(*FComm);
    FComm->SetTimeoutReadInterval(FTiming.consoleIntervalMs);
    FComm->SetTimeoutReadTotalMultiplier(0);
    FComm->SetTimeoutReadTotalConstant(FTiming.consoleConstantMs);
    const uint64_t deadline = Now() + uint64_t(FTiming.consoleDrainMs);
    uint8_t byte = 0;
    while (FComm->Read(&byte, 1) == 1 && Now() < deadline && !StopWanted()) {
    }
    if (StopWanted())
        throw EAbort(TranslateText("Completion of a stream of a port"));
}

void TRQDeviceInterface::SetDemod(const char* line)
{
    const QByteArray word = FRequest.ConsoleUnlockWord;
    if (!IsConsoleUnlockWord(word)) {
        // Without its word the console takes no command: nothing is sent.
        FStatus.Text = TranslateText("The console unlock word is not configured");
        FStatus.Progress = 0;
        StatusChanged();
        JobDone();
        return;
    }
    const QByteArray unlock = word + kUnlockSuffix;
    SendConsoleLine(unlock, MaskConsoleLine(unlock, word));
    // Sent whether the unlock line went out or not: the console ignores a
    // command it was not unlocked for.
    SendConsoleCommand(QByteArray(line));
    // The word is not kept beyond its request; the owner hands it again.
    FRequest.ConsoleUnlockWord.clear();
    JobDone();
}

void TRQDeviceInterface::SetDemodDvbC()
{
    SetDemod("set demod dvb-c\n\r");
}

void TRQDeviceInterface::SetDemodDvbT()
{
    SetDemod("set demod dvb-t\n\r");
}
