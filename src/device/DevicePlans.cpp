// The channel plans and the TV system on the wire: reading the plan headers
// (request 8), the plans with their points (9) and the additional plans with
// the tuning of every point (32), one plan per pass of the loop; writing the
// changed plans in one pass (19); reading and writing the TV system (30, 31).
//
// Every answer is checked before anything of it is kept: a plan is read into
// a record of its own and stored whole, under the lock of the records, only
// when the answer holds what a plan can hold; the TV system likewise.
#include "device/RQDeviceInterface.h"

#include "device/ByteCursor.h"
#include "device/ChangedPlans.h"
#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "device/RequestParams.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using RequestParams::appendWord;
using RequestParams::bytesOf;

constexpr std::size_t kReadPiece = 10;     // plan answers come in pieces of 10 bytes
constexpr int kSizeUnit = 125;             // the meter reserves plan memory in 125-byte units
constexpr int kPlanDataPauses = 60;        // pauses after a plan data block
constexpr int kExtraDataPauses = 33;       // pauses after an additional-plan data block
constexpr uint8_t kNoRoom = 1;             // verdict of an announcement: no room

bool isPlanNumber(int number)
{
    return number >= 1 && number <= 255;
}

int progressOf(int item, int max)
{
    return max > 0 ? std::clamp(item * 100 / max, 0, 100) : 0;
}

// The bytes of a zero-terminated field up to its zero (at most max), and the
// zero byte.
void appendName(QByteArray& b, const uint8_t* name, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && name[n] != 0)
        ++n;
    b.append(reinterpret_cast<const char*>(name), qsizetype(n));
    b.append('\0');
}

int roundUpToUnit(int bytes)
{
    return (bytes + kSizeUnit - 1) / kSizeUnit * kSizeUnit;
}

// The payload of an answer: the data part without its status and check bytes.
std::vector<uint8_t> payloadOf(const std::vector<uint8_t>& data)
{
    if (data.size() < 2)
        return {};
    return std::vector<uint8_t>(data.begin() + 1, data.end() - 1);
}

// A plain text line in the traffic list, only while the list is shown.
void trafficText(TRQDeviceInterface& device, const QString& line)
{
    TDeviceHost* host = device.Host();
    if (host && host->TrafficListVisible())
        device.HostCall([&line](TDeviceHost& h) { h.AppendTrafficLine(line); });
}

QString numberedText(const char* head, int number, const char* tail)
{
    return TranslateText(head) + QString::number(number) + TranslateText(tail);
}

// The end of a plan read (9) or additional plan read (32): its closing status
// also goes to the traffic list.
void endPlanRead(TRQDeviceInterface& device, const QString& text)
{
    device.FStatus.Text = text;
    trafficText(device, device.FStatus.Text);
    device.FRequest.Code = drIdle;
    device.FStatus.Progress = 0;
    device.JobDone();
    device.StatusChanged();
}

// The request of plan item (9) or of its additional plan (32): both answers
// are read in pieces, and an empty one is a bad check byte.
TExchange planReadExchange(TDeviceCommand command, int item, const char* requestTitle)
{
    TExchange ex;
    ex.Command = command;
    ex.Params = bytesOf({item});
    ex.RequestTitle = requestTitle;
    ex.HeaderTitle = "Answer header (";
    ex.DataTitle = "Answer data (";
    ex.Number = item;
    ex.ZeroLengthText = "Bad CRC";
    ex.ReadPieceSize = kReadPiece;
    return ex;
}

} // namespace

// ---------------------------------------------------------------- shared records

TFreqPlanMap TRQDeviceInterface::PlansCopy() const
{
    std::lock_guard lock(m_recordsMutex);
    return FPlans;
}

void TRQDeviceInterface::SetPlans(const TFreqPlanMap& plans)
{
    std::lock_guard lock(m_recordsMutex);
    FPlans = plans;
}

TTvSysInfo TRQDeviceInterface::TvSystemCopy() const
{
    std::lock_guard lock(m_recordsMutex);
    return FTvSys;
}

void TRQDeviceInterface::SetTvSystem(const TTvSysInfo& system)
{
    std::lock_guard lock(m_recordsMutex);
    FTvSys = system;
}

// ---------------------------------------------------------------- plan headers (8)

void TRQDeviceInterface::ReadPlanListHeader()
{
    const int item = FRequest.Item;
    const auto finish = [this] {
        trafficText(*this, TranslateText("Reading of a list of plans is completed"));
        FStatus.Text = TranslateText("Reading of a list of plans is OK");
        FRequest.Code = drIdle;
        JobDone();
        FStatus.Progress = 0;
        StatusChanged();
    };
    // A number no plan can have ends the job: it would go on the wire as
    // its low byte and read another plan.
    if (!isPlanNumber(item)) {
        finish();
        return;
    }
    if (item == 1)
        WithPlans([](TFreqPlanMap& plans) { plans.clear(); });
    FStatus.Text = TranslateText("Reading of header of a channel plan") + QLatin1Char(' ') + QString::number(item) +
                   TranslateText("...");
    FStatus.Progress = progressOf(item, MaxPlanCount);

    TExchange ex;
    ex.Command = dcPlanHeader;
    ex.Params = bytesOf({item});
    ex.RequestTitle = "<Reading of header of a channel plan> Is transferred (";
    ex.Number = item;
    if (!Exchange(ex))
        return;
    // The command's bounds make L exactly 20: status, count, name[17], check.
    const uint8_t count = FRxData[1];
    if (count != 0) {
        trafficText(*this, numberedText("+Plan[", item, "]:") + QString::number(count));
        WithPlans([this, item](TFreqPlanMap& plans) {
            TNotebookFreqPlan010& plan = plans[uint8_t(item)];
            plan.PointCount = FRxData[1];
            std::copy_n(FRxData.begin() + 2, TNotebookFreqPlan010::kNameSize, plan.Name.begin());
            // A name of 17 characters has no room for its zero byte.
            plan.Name.back() = 0;
        });
    }
    if (item >= MaxPlanCount)
        finish();
    else
        FRequest.Item = item + 1;
}

// ---------------------------------------------------------------- plans (9)

void TRQDeviceInterface::ReadPlan()
{
    const int item = FRequest.Item;
    const auto finish = [this] { endPlanRead(*this, TxtPlanListReadingDone); };
    if (!isPlanNumber(item)) {
        finish();
        return;
    }
    if (item == 1)
        WithPlans([](TFreqPlanMap& plans) { plans.clear(); });
    FStatus.Text = TxtPlanReading + QLatin1Char(' ') + QString::number(item) + QStringLiteral("...");
    FStatus.Progress = progressOf(item, MaxPlanCount);

    if (!Exchange(planReadExchange(dcPlanPoints, item, "<Reading of a channel plan> Is transferred (")))
        return;

    const std::vector<uint8_t> payload = payloadOf(FRxData);
    if (FDeviceType != 0 && !payload.empty() && payload[0] != 0) {
        // Read into a plan of its own: nothing is stored from an answer that
        // holds more than a plan can.
        TNotebookFreqPlan010 plan;
        ByteCursor cursor(payload, int8_t(payload[0]));
        cursor.ReadByte(plan.PointCount);
        ByteCursor::WireName name{};
        const bool named = cursor.ReadName(name) == 0;
        std::copy_n(name.begin(), TNotebookFreqPlan010::kNameSize, plan.Name.begin());
        bool tooMany = plan.PointCount > TNotebookFreqPlan010::kMaxPoints;
        if (named) {
            TNotebookFreqPlan010Point point;
            while (!tooMany && cursor.ReadPlanPoint(point) == 0) {
                if (plan.Points.size() >= std::size_t(TNotebookFreqPlan010::kMaxPoints))
                    tooMany = true;
                else
                    plan.Points.push_back(point);
            }
        }
        if (tooMany) {
            HandleLinkFailure(TranslateText("Device error"));
            return;
        }
        trafficText(*this, numberedText("+Plan[", item, "]:") + QString::number(plan.PointCount));
        WithPlans([&plan, item](TFreqPlanMap& plans) {
            TNotebookFreqPlan010& entry = plans[uint8_t(item)];
            entry.PointCount = plan.PointCount;
            entry.Name = plan.Name;
            entry.Points = std::move(plan.Points);
        });
    }
    if (item >= FItemCount)
        finish();
    else
        FRequest.Item = item + 1;
}

// ---------------------------------------------------------------- additional plans (32)

void TRQDeviceInterface::ReadExtraPlan()
{
    const int item = FRequest.Item;
    const auto finish = [this] { endPlanRead(*this, TxtExtraPlanReading); };
    if (!isPlanNumber(item)) {
        finish();
        return;
    }
    FStatus.Text = TxtExtraPlanReading + QStringLiteral("  ") + QString::number(item) + QStringLiteral("...");
    FStatus.Progress = progressOf(item, MaxPlanCount);

    if (!Exchange(planReadExchange(dcExtraPlan, item, "<Reading of a additional plan> Is transferred (")))
        return;

    const std::vector<uint8_t> payload = payloadOf(FRxData);
    if (!payload.empty()) {
        const std::size_t triples = (payload.size() - 1) / TDigitalTuning::kSize;
        // Only a plan the map holds takes the tuning: an additional plan of
        // an empty slot makes no plan.
        const bool merged = WithPlans([&](TFreqPlanMap& plans) {
            TNotebookFreqPlan010* plan = FindPlan(plans, item);
            if (!plan)
                return false;
            const std::size_t n = std::min(plan->Points.size(), triples);
            for (std::size_t i = 0; i < n; ++i)
                plan->Points[i].Tuning = TDigitalTuning::readFrom(payload.data() + 1 + TDigitalTuning::kSize * i);
            return true;
        });
        if (merged)
            trafficText(*this, numberedText("+AddPlan[", item, "]:") + QStringLiteral("1"));
    }
    if (item >= FItemCount)
        finish();
    else
        FRequest.Item = item + 1;
}

// ---------------------------------------------------------------- plan write (19)

namespace {

// The body of a plan data block: the point count, the plan name and its zero
// byte, then every point in its wire form. The count is the number of points
// the block carries.
QByteArray planBody(const TNotebookFreqPlan010& plan, bool withPoints)
{
    QByteArray body;
    body.append(char(uint8_t(plan.Points.size())));
    appendName(body, plan.Name.data(), TNotebookFreqPlan010::kNameMaxChars);
    if (!withPoints)
        return body;
    for (const TNotebookFreqPlan010Point& p : plan.Points) {
        appendWord(body, p.Freq);
        body.append(char(p.NoiseShift));
        body.append(char(p.Band));
        appendName(body, p.Name.data(), TNotebookFreqPlan010Point::kNameMaxChars);
    }
    return body;
}

// The additional plan of a plan: its number, the point count and the tuning
// of every point.
QByteArray extraPlanParams(int number, const TNotebookFreqPlan010& plan)
{
    QByteArray params = bytesOf({number, int(plan.Points.size())});
    for (const TNotebookFreqPlan010Point& p : plan.Points) {
        uint8_t t[TDigitalTuning::kSize];
        p.Tuning.writeTo(t);
        params.append(reinterpret_cast<const char*>(t), TDigitalTuning::kSize);
    }
    return params;
}

} // namespace

void TRQDeviceInterface::WritePlans()
{
    const bool oneSeries = FDeviceType >= 144 && FDeviceType <= 146;
    // The factor is a single-precision value: 0.01 lies just below 0.01,
    // and a block of length word 500 gets pauses of 4 ms.
    PlanWriteDelay = double(oneSeries ? 0.01f : 0.001f);
    const double delay = PlanWriteDelay;
    const bool withExtra = FDeviceType != 24 && FDeviceType != 144;
    const bool extraShare = FDeviceType == 120 || FDeviceType == 136;

    // The list as the job found it: a refusal leaves it so. Every plan
    // written (or dealt with) leaves the list at once, so that after a
    // failure it holds the plans not yet written, the failed one first.
    const TChangedPlans original = ChangedPlans;
    const int total = std::clamp(original.Count, 0, int(TChangedPlans::kCapacity));
    const bool single = total < 2;
    const auto progressAt = [total](int e, double fraction) {
        return int(e * 100.0 / total + (100.0 / total) * fraction);
    };
    const auto singleProgress = [this, single](int percent) {
        if (!single)
            return;
        FStatus.Progress = percent;
        StatusChanged();
    };
    const auto done = [] { ChangedPlans.DropFront(1); };
    const auto refuse = [this, &original] {
        FStatus.Text = TranslateText("Not enough memory to record the frequency plan!");
        StatusChanged();
        Sleep(FTiming.failurePauseMs);
        ConnectionLost();
        WriteOverflow = true;
        ChangedPlans = original;
        JobDone();
        if (StopWanted())
            throw EAbort(TranslateText("Completion of a stream of a port"));
    };
    // An announcement and its verdict; false when the job ends here.
    const auto announce = [this, &refuse](TDeviceCommand command, int number, int sizeWord,
                                          const std::function<void()>& afterHeader) {
        TExchange ex;
        ex.Command = command;
        ex.Params = bytesOf({number});
        appendWord(ex.Params, sizeWord);
        ex.RequestTitle = "<the Inquiry for recording of the plan> It Is transferred}:";
        ex.NumberedRequestTitle = false;
        ex.HeaderTitle = nullptr;
        ex.ReportStatus = false;
        ex.ResetFailCount = false;
        ex.AfterHeader = afterHeader;
        if (!Exchange(ex))
            return false;
        // The command's bounds hold the verdict byte.
        if (FRxData[1] == kNoRoom) {
            refuse();
            return false;
        }
        return true;
    };
    // A data block, the pauses the meter needs to store it (each of the
    // length word times the factor, truncated), and its short answer, whose
    // check byte is verified like every other. progress(i, before) runs
    // before and after pause i.
    const auto sendBlock = [this, delay](TDeviceCommand command, const QByteArray& params, const char* title,
                                         int pauses, const std::function<void(int, bool)>& progress) {
        const int lengthWord = int(params.size()) + 2;
        const int pauseMs = int(std::trunc(lengthWord * delay));
        TExchange ex;
        ex.Command = command;
        ex.Params = params;
        ex.RequestTitle = title;
        ex.NumberedRequestTitle = false;
        ex.HeaderTitle = nullptr;
        ex.DataTitle = nullptr;
        ex.CheckWrite = true;
        ex.ReportStatus = false;
        ex.ResetFailCount = false;
        ex.AfterWrite = [this, pauses, pauseMs, &progress] {
            for (int i = 0; i < pauses; ++i) {
                progress(i, true);
                Sleep(pauseMs);
                progress(i, false);
            }
        };
        return Exchange(ex);
    };

    for (int e = 0; e < total; ++e) {
        const int number = original.Numbers[std::size_t(e)];
        FPlanToWrite = number;
        // A number outside 1..255 would go on the wire as its low byte and
        // change another plan; one the map does not hold asks for nothing
        // (a plan is deleted only when the map holds it without points).
        std::optional<TNotebookFreqPlan010> plan;
        if (isPlanNumber(number))
            plan = WithPlans([number](TFreqPlanMap& plans) -> std::optional<TNotebookFreqPlan010> {
                const TNotebookFreqPlan010* p = FindPlan(plans, number);
                return p ? std::optional(*p) : std::nullopt;
            });
        if (!plan) {
            done();
            continue;
        }
        if (plan->PointCount == 0 || plan->Points.empty()) {
            FLoggerPage = number;
            FStatus.Progress = progressAt(e, 1);
            StatusChanged();
            if (!DeleteLoggerPage(1)) {
                HandleLinkFailure(TranslateText("Loss of contact"));
                return;
            }
            done();
            continue;
        }
        // More points than a plan holds: the meter has no room for them.
        if (plan->Points.size() > std::size_t(TNotebookFreqPlan010::kMaxPoints)) {
            refuse();
            return;
        }

        FStatus.Text = TranslateText("Writing of the plan") + QLatin1Char(' ') + QString::number(number) +
                       TranslateText("...");
        if (!single) {
            FStatus.Progress = progressAt(e, 1);
            StatusChanged();
        }
        const QByteArray body = planBody(*plan, FDeviceType != 0);
        const int pointCount = int(plan->Points.size());
        int sizeWord = roundUpToUnit(int(body.size()));
        if (extraShare)
            sizeWord += roundUpToUnit(3 * pointCount + 1);
        sizeWord &= 0xFFFF;

        if (!announce(dcWritePlan, number, sizeWord, nullptr))
            return;
        QByteArray params = bytesOf({number});
        params.append(body);
        // A single plan shows its progress during the pauses: 1 .. 60 after
        // each pause when the additional plan follows, else 41 .. 100 before
        // each one.
        const auto planProgress = [&singleProgress, withExtra](int i, bool before) {
            if (withExtra && !before)
                singleProgress(i + 1);
            else if (!withExtra && before)
                singleProgress(41 + i);
        };
        if (!sendBlock(dcWritePlanData, params, "<Recording of the plan> It is transferred:", kPlanDataPauses,
                       planProgress))
            return;

        if (withExtra) {
            singleProgress(61);
            singleProgress(62);
            if (!announce(dcWriteExtraPlan, number, sizeWord, [&singleProgress] { singleProgress(63); }))
                return;
            singleProgress(64);
            const QByteArray extra = extraPlanParams(number, *plan);
            singleProgress(65);
            singleProgress(66);
            const auto extraProgress = [&singleProgress](int i, bool before) {
                if (!before)
                    singleProgress(68 + i);
            };
            if (!sendBlock(dcWriteExtraPlanData, extra, "<Recording of the additional plan> It is transferred:",
                           kExtraDataPauses, extraProgress))
                return;
        }
        AnswerTaken();
        done();
    }
    JobDone();
    FRequest.Code = drIdle;
    StartPacing();
    AnswerTaken();
}

// ---------------------------------------------------------------- TV system (30, 31)

void TRQDeviceInterface::ReadTvSystem()
{
    FStatus.Text = TxtTvSystemReading;
    FStatus.Progress = 0;
    StatusChanged();

    std::vector<uint8_t> data;
    TExchange ex;
    ex.Command = dcReadTvSystem;
    ex.RequestTitle = "Reading of TV system";
    ex.DataNumber = FRequest.Item;
    ex.ReportStatus = false;
    ex.Data = &data;
    if (!Exchange(ex))
        return;
    // Status, the 64-byte header, 8 bytes a channel, check: a system of
    // more channels than one can hold, or an answer too short for its
    // channels, is no TV system, and the copy stays as it was.
    const std::size_t n = data[1];
    if (n > TTvSysInfo::kMaxChannels || data.size() < 2 + TTvSysInfo::kHeaderSize + TSysChannel::kSize * n) {
        HandleLinkFailure(TranslateText("Device error"));
        return;
    }
    WithTvSystem([&data, n](TTvSysInfo& sys) {
        sys.readHeader(data.data() + 1);
        sys.Channels.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            sys.Channels[i] = TSysChannel::readFrom(data.data() + 1 + TTvSysInfo::kHeaderSize + TSysChannel::kSize * i);
    });
    AnswerTaken();
    FRequest.Code = drIdle;
    DeviceDataRead();
    JobDone();
    FStatus.Text = TxtTvSystemReadingDone;
    StatusChanged();
}

void TRQDeviceInterface::WriteTvSystem()
{
    const auto progress = [this](int percent) {
        FStatus.Progress = percent;
        StatusChanged();
    };
    FStatus.Text = TranslateText("Inquiring for TV system recording...");
    progress(0);

    TExchange ask;
    ask.Command = dcWriteTvSystemRequest;
    ask.RequestTitle = "<Inquiring for TV system recording> It Is transferred}:";
    ask.NumberedRequestTitle = false;
    ask.ReportStatus = false;
    ask.ResetFailCount = false;
    ask.AfterHeader = [&progress] { progress(30); };
    if (!Exchange(ask))
        return;
    // The command's bounds hold the verdict byte.
    if (FRxData[1] != 0) {
        HandleLinkFailure(TranslateText("Cannot to write TV system"));
        return;
    }
    progress(50);

    // The channel count sent is the number of channels sent, and a system
    // never carries more than it can hold.
    const TTvSysInfo sys = TvSystemCopy();
    const std::size_t n = std::min(sys.Channels.size(), TTvSysInfo::kMaxChannels);
    uint8_t header[TTvSysInfo::kHeaderSize];
    sys.writeHeader(header);
    header[0] = uint8_t(n);
    QByteArray params(reinterpret_cast<const char*>(header), qsizetype(TTvSysInfo::kHeaderSize));
    for (std::size_t i = 0; i < n; ++i) {
        uint8_t c[TSysChannel::kSize];
        sys.Channels[i].writeTo(c);
        params.append(reinterpret_cast<const char*>(c), qsizetype(TSysChannel::kSize));
    }
    TExchange send;
    send.Command = dcWriteTvSystemData;
    send.Params = params;
    send.RequestTitle = "<Writing of TV system> It Is transferred}:";
    send.NumberedRequestTitle = false;
    send.HeaderTitle = nullptr;
    send.ReportStatus = false;
    send.ResetFailCount = false;
    send.AfterHeader = [&progress] { progress(90); };
    if (!Exchange(send))
        return;
    // A write that went through ends the run of failures.
    AnswerTaken();
    FStatus.Progress = 100;
    JobDone();
    FStatus.Text = TranslateText("Writing of TV system header is complete");
    StatusChanged();
}
