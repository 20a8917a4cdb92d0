// The digital measurement windows' model against a device object whose
// thread does not run: the test fills the result records as the device
// thread would and calls the handlers in its place. The lists, the tuning
// each selection sends, the request sequence of the cycle, every field and
// gauge, the symbol-rate entry, a lost contact, and the COFDM window's
// parameters, tuning phase and statics.
#include "tools/DigMeasureModel.h"

#include "device/DeviceFloat.h"
#include "displays/ChannelTable.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace DigFields;

// Three analogue channels of 8 MHz and one digital entry.
ChannelTable testChannels()
{
    // Frequencies and bandwidths are in eighths of a megahertz, so 64 is 8 MHz. The stored
    // frequency is not the centre: 3770 is 471.25 MHz and the tests expect 474, while the digital
    // entry's 3960 is 495 MHz and they expect 499.
    std::vector<TFreqAndChann> e(4);
    const int freqs[] = {3770, 3834, 3898, 3960};
    const char* names[] = {"21", "22", "23", ""};
    for (int i = 0; i < 4; ++i) {
        e[std::size_t(i)].FreqIndex = freqs[i];
        e[std::size_t(i)].Bandwidth = 64;
        e[std::size_t(i)].IsDigital = i == 3 ? 1 : 0;
        e[std::size_t(i)].Name = QString::fromLatin1(names[i]);
    }
    ChannelTable t;
    t.SetEntries(e, QStringLiteral("Test"));
    return t;
}

// The word in params is stored as given, so the same helper makes QAM points, where it is a symbol
// rate, and COFDM points, where it is the packed parameter word. The frequency is in whole
// megahertz and is scaled to eighths here.
TNotebookFreqPlan010Point point(int mhz, bool digital, int modulation, uint16_t params, const char* name = "")
{
    TNotebookFreqPlan010Point p;
    p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(mhz * 8, digital);
    p.Band = 64;
    p.setNameText(QString::fromLatin1(name));
    p.Tuning.Modulation = uint8_t(modulation);
    p.Tuning.Params = params;
    return p;
}

TNotebookFreqPlan010 plan(const char* name, std::vector<TNotebookFreqPlan010Point> points)
{
    TNotebookFreqPlan010 p;
    p.setNameText(QString::fromLatin1(name));
    p.Points = std::move(points);
    // The count is taken from the member, since the parameter has just been moved from. It must
    // agree with the number of points and fits one byte.
    p.PointCount = uint8_t(p.Points.size());
    return p;
}

// The fixture plays both the device thread and the window. Tests write the device's records with
// Status, Data or Samples, then run a pass that asks the model for a request and reports it done.
// Time moves when a test changes now, and the start timer fires when a test calls StartTimerFired,
// so each sequence is repeatable.
class DigModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTable(QString(), nullptr);
        // These statics belong to the module and survive a model, so without the reset the last
        // modulation and the unlocked-read count of one test would leak into the next.
        DigMeasure2Statics().Reset();
        table = testChannels();
        device = std::make_unique<TRQDeviceInterface>();
    }

    template <class Model>
    std::unique_ptr<Model> Make(TConstellTarget* target = nullptr)
    {
        // The settings and events are assigned before Create, which fills the lists and may arm
        // the start through armStart. The callbacks capture the fixture, so a model must not
        // outlive it.
        auto m = std::make_unique<Model>(device.get(), target ? target : &constellation);
        m->channels = &table;
        // The clock reads the fixture's member at each call, so adding to now takes effect for
        // models that already exist.
        m->clock = [this] { return now; };
        m->decimalSeparator = u'.';
        m->events.armStart = [this] { ++armed; };
        m->events.message = [this](TDigMessage msg) { messages.push_back(msg); };
        m->events.close = [this] { ++closed; };
        m->Create();
        return m;
    }

    void Status(uint8_t flags, int8_t offset = 0, uint8_t modulation = 0, uint16_t params = 0, uint8_t sync = 0)
    {
        // The record is cleared first, so bytes that a test does not name are zero and nothing is
        // left of the previous status. The 16-bit parameter word goes in low byte first, and the
        // offset is stored as a two's complement byte.
        TDigitalStatus& s = device->FDigitalStatus;
        s.bytes.fill(0);
        s[TDigitalStatus::kFlags] = flags;
        s[TDigitalStatus::kOffset] = uint8_t(offset);
        s[TDigitalStatus::kModulation] = modulation;
        s[TDigitalStatus::kParams] = uint8_t(params & 0xFF);
        s[TDigitalStatus::kParams + 1] = uint8_t(params >> 8);
        // The sync byte holds two numbers: 0x73 means seven steps in the upper half and three done
        // in the lower.
        s[TDigitalStatus::kSyncCopy] = sync;
    }
    // Lock includes the signal bit: 3 is 2 with bit 0 added. With kSignal alone the meter is still
    // synchronising.
    static constexpr uint8_t kLocked = 3;
    static constexpr uint8_t kSignal = 2;

    void Data(uint16_t mer, float ber, float ber2 = 0, uint16_t errors = 0, int16_t margin = 0)
    {
        // The MER and the noise margin are in tenths, so 345 is 34.5 and 85 is 8.5. The two
        // windows read the ratios differently: the QAM window shows ber as its BER, while the
        // COFDM window shows ber2 there and ber in the second field.
        TDigitalData& d = device->FDigitalData;
        d.bytes.fill(0);
        d[TDigitalData::kMer] = uint8_t(mer & 0xFF);
        d[TDigitalData::kMer + 1] = uint8_t(mer >> 8);
        const TDeviceFloatBytes b = EncodeDeviceFloat(ber);
        d[TDigitalData::kBerExponent] = b.Exponent;
        d[TDigitalData::kBerMantissa] = b.Fraction;
        const TDeviceFloatBytes b2 = EncodeDeviceFloat(ber2);
        d[TDigitalData::kBer2Exponent] = b2.Exponent;
        d[TDigitalData::kBer2Mantissa] = b2.Fraction;
        d[TDigitalData::kErrors] = uint8_t(errors & 0xFF);
        d[TDigitalData::kErrors + 1] = uint8_t(errors >> 8);
        // The margin is converted to unsigned before it is split, so a negative value such as -12
        // keeps its two's complement bytes.
        d[TDigitalData::kNoiseMargin] = uint8_t(uint16_t(margin) & 0xFF);
        d[TDigitalData::kNoiseMargin + 1] = uint8_t(uint16_t(margin) >> 8);
    }

    // One pass of the device thread: the request handler the model
    // installed, then the completion. The request code of the pass.
    int Pass(TDigMeasureCore& m)
    {
        // EXPECT is used because ASSERT cannot leave a function that returns a value. The check
        // that follows keeps an empty handler from being called, which would throw.
        TDeviceRequestBlock block;
        EXPECT_TRUE(bool(device->OnNeedRequest));
        if (device->OnNeedRequest)
            device->OnNeedRequest(&block);
        const int code = block.Code;
        // The completion makes the model evaluate the records and choose its next request. The
        // records must therefore be filled before the pass, and the code returned is the request
        // just served, not the one RequestCode names afterwards.
        m.OnRequestDone(0);
        return code;
    }

    // A pass whose request fails: the device thread asks for the request
    // and completes nothing. The request code of the pass.
    int FailedPass()
    {
        // OnRequestDone is deliberately not called. The model can notice the failure when it is
        // asked for a request again without a completion in between.
        TDeviceRequestBlock block;
        EXPECT_TRUE(bool(device->OnNeedRequest));
        if (device->OnNeedRequest)
            device->OnNeedRequest(&block);
        return block.Code;
    }

    // A sample answer of n pairs, each at (i, -i): the COFDM form with both
    // counts n / 2 and the rest, the QAM form otherwise.
    void Samples(bool cofdm, int n, int i)
    {
        // The answer starts with two header bytes, and the COFDM form adds two count bytes before
        // the pairs. The counts are read as signed, so n must stay small enough for each half to
        // fit below 128.
        std::vector<uint8_t> answer = {uint8_t(cofdm ? 0x26 : 0x1E), 0};
        if (cofdm) {
            answer.push_back(uint8_t(n / 2));
            answer.push_back(uint8_t(n - n / 2));
        }
        for (int k = 0; k < n; ++k) {
            answer.push_back(uint8_t(i));
            answer.push_back(uint8_t(-i));
        }
        // One closing byte follows the pairs and must not be drawn as part of a sample.
        answer.push_back(0);
        device->FQuadratures.Store(answer.data(), answer.size());
    }

    // The start: the pending timer fires.
    void Start(TDigMeasureCore& m)
    {
        // The ASSERT lines leave this helper alone, not the calling test, so a caller goes on
        // after a failure here.
        ASSERT_TRUE(m.View().startArmed);
        m.StartTimerFired();
        ASSERT_EQ(m.RequestCode(), drDigitalStart);
    }

    // Starts, then reads until the status shows lock (status given).
    void StartAndLock(TDigMeasureCore& m, uint8_t modulation, uint16_t params, int8_t offset = 0)
    {
        Start(m);
        // The first status shows no signal, so the model passes through the unlocked state before
        // lock. Afterwards the lamp is green and the samples are the next request, which the
        // callers rely on.
        Status(0);
        EXPECT_EQ(Pass(m), drDigitalStart); // the completion of the first start
        EXPECT_EQ(Pass(m), drDigitalStart);
        Status(kLocked, offset, modulation, params);
        EXPECT_EQ(Pass(m), drDigitalStatus);
        EXPECT_EQ(m.View().lampColor, TDigLampColor::Green);
    }

    ChannelTable table;
    std::unique_ptr<TRQDeviceInterface> device;
    // The QAM tests draw into this picture of size 128. Tests that check a COFDM picture make
    // their own of size 256 and hand it to Make.
    ConstellModel constellation{128};
    // The time is in milliseconds. Tests add 2001 to step just past the two-second deadline of the
    // sample phase.
    qint64 now = 100000;
    int armed = 0;
    int closed = 0;
    std::vector<TDigMessage> messages;
};

// ------------------------------------------------------------- the lists

TEST_F(DigModelTest, WithoutACurrentPlanItOpensOnAllTvChannels)
{
    // The plan sits in slot 3 but is listed as item 1, because empty slots are left out and the
    // item for all channels comes first.
    device->FPlans[3] = plan("Head end", {point(474, true, 3, 6875)});
    device->FCurrentPlan = -1;
    auto m = Make<TDigMeasureModel>();
    const TDigView& v = m->View();
    EXPECT_EQ(v.plans, (QStringList{"All TV channels", "Head end"}));
    EXPECT_EQ(v.plan, 0);
    // Every channel of the table, analogue ones too, at its centre.
    EXPECT_EQ(v.freqs, (QStringList{"474.000", "482.000", "490.000", "499.000"}));
    EXPECT_EQ(v.chans, (QStringList{"21", "22", "23", ""}));
    EXPECT_EQ(v.names, (QStringList{"21", "22", "23", "[]"}));
    EXPECT_FALSE(v.nameVisible);
    EXPECT_EQ(v.freq, 0);
    EXPECT_EQ(v.modul.index, 0);
    EXPECT_TRUE(v.modul.enabled);
    EXPECT_EQ(v.symbolRate, "Auto");
    EXPECT_FALSE(v.symbolRateEnabled);
    // Nothing is sent before the start a second later.
    EXPECT_FALSE(device->OnNeedRequest);
    EXPECT_TRUE(v.startArmed);
    m->StartTimerFired();
    // Zero for both values means automatic detection. The frequency sent is the channel's centre,
    // 474, not the 471.25 MHz stored in the table.
    EXPECT_EQ(device->FDigitalTuning, (TDigitalTuning{0, 0}));
    EXPECT_EQ(device->FDigitalFreq, PackedFreq::Pack(474, 0, false));
    EXPECT_EQ(Pass(*m), drDigitalStart);
}

TEST_F(DigModelTest, ThePlanOfTheDeviceIsFoundByItsKey)
{
    // A plan without points is not listed, so slot 1 has no item, and the blanks around a plan's
    // name are trimmed.
    device->FPlans[1] = plan("Empty", {});
    device->FPlans[4] = plan("Four", {point(474, true, 3, 6900)});
    device->FPlans[7] = plan("  Seven  ", {point(482, true, 3, 6900)});
    struct Case {
        int current;
        int item;
    };
    // The current plan is a slot number and has to be translated into a list position: slot 7 is
    // item 2. A slot that is empty, unlisted or out of range falls back to item 0 instead of
    // selecting a wrong plan.
    for (const Case& c : {Case{7, 2}, Case{4, 1}, Case{1, 0}, Case{5, 0}, Case{-1, 0}, Case{0, 0}, Case{120, 0}}) {
        device->FCurrentPlan = c.current;
        auto m = Make<TDigMeasureModel>();
        EXPECT_EQ(m->View().plans, (QStringList{"All TV channels", "Four", "Seven"})) << c.current;
        EXPECT_EQ(m->View().plan, c.item) << c.current;
        // The keys run parallel to the list. Key 0 stands for all channels and the others are slot
        // numbers.
        EXPECT_EQ(m->PlanKeyTable(), (std::vector<int>{0, 4, 7}));
    }
}

TEST_F(DigModelTest, APlanPointIsMeasuredWithItsOwnTuning)
{
    // The analogue point comes first on purpose. It is left out of the lists, so a row no longer
    // equals the index of its point.
    device->FPlans[2] = plan("P", {point(466, false, 0, 0, "analog"), point(474, true, 3, 6875, "MUX1"),
                                   point(482, true, 0, 6900), point(490, true, 7, 0x4405, "T2"),
                                   point(498, true, 5, 6952, "Q256"), point(506, true, 12, 6900)});
    device->FCurrentPlan = 2;
    auto m = Make<TDigMeasureModel>();
    const TDigView& v = m->View();
    EXPECT_EQ(v.plan, 1);
    EXPECT_TRUE(v.nameVisible);
    // Only digital points are listed; a point without a name shows its
    // channel in brackets.
    EXPECT_EQ(v.freqs, (QStringList{"474.000", "482.000", "490.000", "498.000", "506.000"}));
    EXPECT_EQ(v.chans, (QStringList{"21", "22", "23", "", ""}));
    EXPECT_EQ(v.names, (QStringList{"MUX1", "[22]", "T2", "Q256", "[]"}));
    // Row 0 refers to point 1, and so on. Taking the row itself as the index would measure each
    // channel with its neighbour's tuning.
    EXPECT_EQ(m->FreqObjects(), (std::vector<int>{1, 2, 3, 4, 5}));
    struct Case {
        int row;
        uint8_t modulation;
        uint16_t params;
        const char* rate;
    };
    const Case cases[] = {
        {0, 3, 0x1ADB, "6875"}, // 3, DB, 1A
        {1, 0, 0, "Auto"},      // modulation 0: automatic
        {2, 0, 0, "Auto"},      // a COFDM point: automatic
        {3, 5, 6952, "6952"},
        {4, 0, 0, "Auto"},      // modulation 12
    };
    for (const Case& c : cases) {
        // The view is held by reference and shows the new row at once, while the device gets the
        // tuning when the start timer fires. The loop checks both moments.
        m->FreqClick(c.row);
        EXPECT_EQ(m->Tuning(), (TDigitalTuning{c.modulation, c.params})) << c.row;
        EXPECT_EQ(v.symbolRate, QString::fromLatin1(c.rate)) << c.row;
        EXPECT_EQ(v.modul.index, c.modulation) << c.row;
        // The plan's values are used as they stand.
        EXPECT_FALSE(v.modul.enabled);
        EXPECT_FALSE(v.symbolRateEnabled);
        m->StartTimerFired();
        EXPECT_EQ(device->FDigitalTuning, (TDigitalTuning{c.modulation, c.params})) << c.row;
    }
    // The channel and name lists select the same row.
    m->NameClick(0);
    EXPECT_EQ(v.freq, 0);
    // Row 3 is point 4 of the plan, whose modulation 5 and rate 6952 must come back through the
    // channel list as well.
    m->ChanClick(3);
    EXPECT_EQ(v.freq, 3);
    EXPECT_EQ(m->Tuning(), (TDigitalTuning{5, 6952}));
}

TEST_F(DigModelTest, APlanWithoutDigitalPointsStartsNothing)
{
    // Unlike an empty plan, one with analogue points alone is still listed, so these two plans are
    // items 1 and 2.
    device->FPlans[2] = plan("Analog", {point(466, false, 0, 0), point(474, false, 0, 0)});
    device->FPlans[3] = plan("Digital", {point(474, true, 3, 6900)});
    device->FCurrentPlan = 2;
    auto m = Make<TDigMeasureModel>();
    const TDigView& v = m->View();
    EXPECT_EQ(v.plan, 1);
    EXPECT_TRUE(v.freqs.isEmpty());
    EXPECT_TRUE(v.chans.isEmpty());
    EXPECT_EQ(v.modul.index, 0);
    EXPECT_FALSE(v.startArmed);
    EXPECT_EQ(armed, 0);
    // Even a timer that fires anyway must not install a request handler while no channel is
    // selected.
    m->StartTimerFired();
    EXPECT_FALSE(device->OnNeedRequest);
    // A measurement that runs when the user picks such a plan: the next
    // status read shows why nothing is measured.
    m->PlanClick(2);
    StartAndLock(*m, 3, 6900);
    // The count is taken after lock, so the comparison shows that picking the analogue plan arms
    // no new start.
    const int before = armed;
    m->PlanClick(1);
    EXPECT_EQ(armed, before);
    // The running cycle is not cut off. The samples already due are read once more, and because
    // the deadline has passed the error figures follow them.
    now += 2001;
    EXPECT_EQ(Pass(*m), drQuadratures);
    EXPECT_EQ(Pass(*m), drDigitalData);
    EXPECT_EQ(v.lampCaption, "Channel not select!");
    EXPECT_EQ(v.lampColor, TDigLampColor::Red);
    EXPECT_FALSE(v.syncVisible);
}

// ------------------------------------------------------------- the cycle

TEST_F(DigModelTest, QamCycleAndItsFields)
{
    auto m = Make<TDigMeasureModel>();
    const TDigView& v = m->View();
    // Choosing a modulation by hand fills in 6900 and opens the rate for typing, and both values
    // go out with the start.
    m->ModulClick(3);
    EXPECT_EQ(v.symbolRate, "6900");
    EXPECT_TRUE(v.symbolRateEnabled);
    Start(*m);
    EXPECT_EQ(device->FDigitalTuning, (TDigitalTuning{3, 6900}));
    std::vector<int> codes;
    // The first completion after the start asks for the start again.
    codes.push_back(Pass(*m));
    codes.push_back(Pass(*m));
    // No signal yet.
    EXPECT_EQ(v.lampCaption, "no signal");
    EXPECT_EQ(v.lampColor, TDigLampColor::Red);
    // Signal, synchronising: three of seven steps.
    Status(kSignal, 0, 0, 0, 0x73);
    codes.push_back(Pass(*m));
    EXPECT_TRUE(v.syncVisible);
    EXPECT_EQ(v.syncMax, 7);
    EXPECT_EQ(v.syncProgress, 3);
    EXPECT_EQ(v.lampCaption, "");
    // Lock: QAM 64 at 6900 kBaud, 0.25 MHz below.
    Status(kLocked, -2, 3, 6900, 0x77);
    // The offset -2 is -2/8 = -0.250. The left gauge counts down from 500, so it stands at 500 -
    // 250 = 250, while the right one stays at 0.
    codes.push_back(Pass(*m));
    EXPECT_EQ(v.lampCaption, "lock");
    EXPECT_EQ(v.lampColor, TDigLampColor::Green);
    EXPECT_FALSE(v.syncVisible);
    EXPECT_EQ(v.text[dfShowMod], "QAM 64");
    EXPECT_EQ(v.text[dfShowSym], "6900");
    EXPECT_EQ(v.text[dfTuneErr], "-0.250");
    EXPECT_EQ(v.gauge[dgTuneErr2], 250);
    EXPECT_EQ(v.gauge[dgTuneErr1], 0);
    EXPECT_EQ(constellation.Modulation(), 3);
    // Samples until two seconds have passed since the start.
    std::vector<uint8_t> answer = {0x1E, 0};
    // The first coordinate cycles through 0, 20 and 40. The value 20 falls on k = 1, 4, ... 49,
    // which is 17 of the 50 pairs.
    for (int k = 0; k < 50; ++k) {
        answer.push_back(uint8_t(k % 3 * 20));
        answer.push_back(uint8_t(-20));
    }
    answer.push_back(0x55);
    device->FQuadratures.Store(answer.data(), answer.size());
    codes.push_back(Pass(*m));
    // The period runs while locked.
    EXPECT_TRUE(v.periodTimer);
    codes.push_back(Pass(*m));
    // The same stored answer is read in two passes, so samples add up: 2 x 50 = 100 in all and 2 x
    // 17 = 34 hits on one position.
    EXPECT_EQ(constellation.Samples().size(), 100u);
    EXPECT_EQ(constellation.HitCount(constellation.KeyOf(20, -20)), 34u);
    // The next request was settled when the last pass completed, so one more sample read comes
    // before the error figures.
    now += 2001;
    codes.push_back(Pass(*m));
    // The error figures.
    Data(345, 2.5e-5f, 1.2e-3f, 7, 85);
    codes.push_back(Pass(*m));
    // This is the whole order: the start twice, the status until lock, the samples until the
    // deadline, then the error figures. After those the cycle returns to the status, not to the
    // start.
    EXPECT_EQ(codes, (std::vector<int>{34, 34, 35, 35, 37, 37, 37, 33}));
    EXPECT_EQ(m->RequestCode(), drDigitalStatus);
    EXPECT_EQ(v.text[dfMer], "34.5");
    EXPECT_EQ(v.gauge[dgMer], 345);
    EXPECT_EQ(v.text[dfBer], "2.5E-5");
    EXPECT_EQ(v.gauge[dgErr], 285);
    EXPECT_EQ(v.text[dfErrors], "7");
    EXPECT_EQ(v.text[dfNM], "8.5");
    // The clock has moved by 2001 ms since lock, and the part second is dropped.
    EXPECT_EQ(v.text[dfPeriod], "00:00:02");
    // The counter adds every answer's errors; the status comes next.
    EXPECT_EQ(Pass(*m), drDigitalStatus);
    // The deadline is set anew in each round, so the clock has to move again before the second
    // read of the error figures.
    now += 2001;
    EXPECT_EQ(Pass(*m), drQuadratures);
    EXPECT_EQ(Pass(*m), drDigitalData);
    EXPECT_EQ(v.text[dfErrors], "14");
    // The record was not changed between the two reads. Both add their 7 errors, because the
    // meter's figure counts as new with each answer.
    EXPECT_EQ(m->ErrorCount(), 14);
    // The period restarts with the counter.
    m->ClearErrCounter();
    EXPECT_EQ(v.text[dfErrors], "0");
    EXPECT_EQ(v.text[dfPeriod], "00:00:00");
}

TEST_F(DigModelTest, ErrorRateFields)
{
    struct Case {
        uint8_t modulation;
        uint16_t mer;
        float ber;
        int16_t margin;
        const char* merText;
        const char* berText;
        const char* marginText;
        const char* errors;
        int gauge;
    };
    // A zero MER or BER means not measured yet. No MER blanks the margin too, and no BER blanks
    // the error count. At 3.0E-4 a positive margin is marked as an upper bound, "<3.2", while at
    // 1.0E-4 it stands plain; a negative margin is never marked in these cases. Modulation 0 shows
    // a margin of 0.0.
    const Case cases[] = {
        {3, 320, 3.0e-4f, 32, "32.0", "3.0E-4", "<3.2", "5", 180},
        {3, 320, 1.0e-4f, 32, "32.0", "1.0E-4", "3.2", "5", 200},
        {3, 320, 3.0e-4f, -12, "32.0", "3.0E-4", "-1.2", "5", 180},
        {0, 320, 1.0e-4f, 32, "32.0", "1.0E-4", "0.0", "5", 200},
        {3, 0, 1.0e-4f, 32, "Sampling...", "1.0E-4", "Sampling...", "5", 200},
        {3, 320, 0.0f, 32, "32.0", "Sampling...", "3.2", "Sampling...", 0},
        {3, 520, 1.0e-2f, 32, "52.0", "1.0E-2", "<3.2", "5", 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own model, because the error counter adds up and would otherwise show
        // 10 in the second case.
        auto m = Make<TDigMeasureModel>();
        StartAndLock(*m, c.modulation, 6900);
        now += 2001;
        EXPECT_EQ(Pass(*m), drQuadratures);
        Data(c.mer, c.ber, 0, 5, c.margin);
        EXPECT_EQ(Pass(*m), drDigitalData);
        const TDigView& v = m->View();
        EXPECT_EQ(v.text[dfMer], QString::fromUtf8(c.merText)) << c.mer;
        EXPECT_EQ(v.text[dfBer], QString::fromUtf8(c.berText)) << c.ber;
        EXPECT_EQ(v.text[dfNM], QString::fromUtf8(c.marginText)) << c.ber << " " << c.margin;
        EXPECT_EQ(v.text[dfErrors], QString::fromUtf8(c.errors));
        EXPECT_EQ(v.gauge[dgErr], c.gauge) << c.ber;
        // The MER bar ends at 40.0, so 52.0 fills it while the text still shows the full value.
        EXPECT_EQ(v.gauge[dgMer], std::min<int>(c.mer, 400));
    }
}

TEST_F(DigModelTest, TuningErrorBarOfTheQamWindow)
{
    struct Case {
        int offset;
        const char* text;
        int right;
        int left;
    };
    // A step is 125 on the bar. The right half grows from 0 and the left half shrinks from 500, so
    // no error reads 0 and 500. Steps beyond 4 are cut off: 5 x 125 = 625 shows as 500, and -5
    // leaves 0, while the text keeps 0.625.
    for (const Case& c : {Case{0, "0.000", 0, 500}, Case{2, "0.250", 250, 500}, Case{-2, "-0.250", 0, 250},
                          Case{5, "0.625", 500, 500}, Case{-5, "-0.625", 0, 0}}) {
        auto m = Make<TDigMeasureModel>();
        StartAndLock(*m, 3, 6900, int8_t(c.offset));
        EXPECT_EQ(m->View().text[dfTuneErr], QString::fromLatin1(c.text));
        EXPECT_EQ(m->View().gauge[dgTuneErr1], c.right) << c.offset;
        EXPECT_EQ(m->View().gauge[dgTuneErr2], c.left) << c.offset;
    }
}

TEST_F(DigModelTest, LockGainedStraightFromNoSignalIsShown)
{
    auto m = Make<TDigMeasureModel>();
    Start(*m);
    Status(0);
    Pass(*m);
    Pass(*m);
    ASSERT_EQ(m->View().lampCaption, "no signal");
    ASSERT_FALSE(m->View().syncVisible);
    // No synchronising read in between.
    Status(kLocked, 0, 5, 6900);
    Pass(*m);
    EXPECT_EQ(m->View().lampCaption, "lock");
    EXPECT_EQ(m->View().lampColor, TDigLampColor::Green);
    EXPECT_EQ(m->View().text[dfShowMod], "QAM 256");
}

TEST_F(DigModelTest, LosingLockFadesTheConstellation)
{
    auto m = Make<TDigMeasureModel>();
    StartAndLock(*m, 1, 6900);
    std::vector<uint8_t> answer = {0x1E, 0};
    // The pairs fall on two neighbouring positions with 25 hits each, so the number of occupied
    // positions can be followed while the picture fades.
    for (int k = 0; k < 50; ++k) {
        answer.push_back(uint8_t(k < 25 ? 10 : 11));
        answer.push_back(10);
    }
    answer.push_back(0);
    device->FQuadratures.Store(answer.data(), answer.size());
    EXPECT_EQ(Pass(*m), drQuadratures);
    ASSERT_EQ(constellation.HitCount(constellation.KeyOf(10, 10)), 25u);
    Status(kSignal, 0, 0, 0, 0x71);
    std::vector<std::size_t> positions;
    for (int read = 0; read < 3; ++read) {
        // The first pass serves the sample request that was already due. Its completion finds lock
        // gone and returns to the status at once, although the two seconds have not passed.
        EXPECT_EQ(Pass(*m), read == 0 ? drQuadratures : drDigitalStatus);
        positions.push_back(constellation.PositionCount());
    }
    // The picture is not wiped at the moment lock is lost. Both positions survive two passes and
    // are gone after the third.
    EXPECT_EQ(positions, (std::vector<std::size_t>{2, 2, 0}));
    EXPECT_EQ(m->RequestCode(), drDigitalStatus);
    EXPECT_TRUE(m->View().text[dfShowMod].isEmpty());
    EXPECT_FALSE(m->View().periodTimer);
}

TEST_F(DigModelTest, SymbolRateEntry)
{
    auto m = Make<TDigMeasureModel>();
    const TDigView& v = m->View();
    m->ModulClick(1);
    struct Case {
        const char* typed;
        bool accepted;
        const char* shown;
    };
    // A refused entry is replaced by the nearest allowed rate and reported once: 999 becomes 1000
    // and 7201 becomes 7200. Text that is not a whole number counts as 0 and so also becomes 1000.
    // The limits themselves are accepted.
    for (const Case& c : {Case{"999", false, "1000"}, Case{"7201", false, "7200"}, Case{"6900,5", false, "1000"},
                          Case{"", false, "1000"}, Case{"1000", true, "1000"}, Case{"7200", true, "7200"}}) {
        messages.clear();
        m->SetSymbolRateText(QString::fromLatin1(c.typed));
        EXPECT_EQ(m->SymbolRateExit(), c.accepted) << c.typed;
        EXPECT_EQ(v.symbolRate, QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(messages.size(), c.accepted ? 0u : 1u) << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(messages[0], TDigMessage::SymbolRateRange);
        }
    }
    EXPECT_EQ(m->SymbolRateKey(u','), RateKey::Reject);
    EXPECT_EQ(m->SymbolRateKey(u'7'), RateKey::Pass);
    // A good rate typed and left is measured.
    m->StartTimerFired();
    m->SetSymbolRateText(QStringLiteral("6875"));
    // The count is taken after the earlier start has fired, so the checks below see just the
    // starts that leaving the field and Enter arm.
    const int before = armed;
    EXPECT_TRUE(m->SymbolRateExit());
    EXPECT_EQ(armed, before + 1);
    m->StartTimerFired();
    EXPECT_EQ(device->FDigitalTuning, (TDigitalTuning{1, 6875}));
    // Leaving it again without a change starts nothing; Enter does.
    EXPECT_TRUE(m->SymbolRateExit());
    EXPECT_EQ(armed, before + 1);
    EXPECT_EQ(m->SymbolRateKey(u'\r'), RateKey::Enter);
    EXPECT_EQ(armed, before + 2);
    // A start that comes while a wrong rate is being typed sends nothing.
    m->SetSymbolRateText(QStringLiteral("68"));
    // The device keeps the last good tuning, 6875, because 68 is below the allowed range.
    m->StartTimerFired();
    EXPECT_EQ(device->FDigitalTuning, (TDigitalTuning{1, 6875}));
}

// The samples fail (the thread completes no request 37): the cycle goes on
// with the error figures, and while they keep failing the constellation
// says so; the text goes with the first samples that come.
TEST_F(DigModelTest, FailedSamplesGiveWayToTheErrorFiguresAndAreToldWhileTheyKeepFailing)
{
    for (const bool cofdm : {false, true}) {
        SCOPED_TRACE(cofdm ? "COFDM" : "QAM");
        ConstellModel picture(cofdm ? 256 : 128);
        // Both windows are driven through the shared base class after the start, so one sequence
        // of checks serves both.
        std::unique_ptr<TDigMeasureCore> m;
        if (cofdm) {
            auto c = Make<TDigMeasureModel2>(&picture);
            c->ModulClick(3, true);
            StartAndLock(*c, 8, 0x4405);
            m = std::move(c);
        } else {
            auto q = Make<TDigMeasureModel>(&picture);
            q->ModulClick(3);
            StartAndLock(*q, 3, 6900);
            m = std::move(q);
        }
        const TDigView& v = m->View();
        // The clock is not moved in this test. The step to the error figures is therefore caused
        // by the failure, not by the deadline.
        EXPECT_EQ(FailedPass(), drQuadratures);
        // One failure: the error figures next, nothing told yet.
        Data(345, 2.5e-5f, 1.2e-3f, 7, 85);
        EXPECT_EQ(Pass(*m), drDigitalData);
        EXPECT_EQ(v.text[dfMer], "34.5");
        EXPECT_FALSE(v.samplesMissing);
        EXPECT_EQ(Pass(*m), drDigitalStatus);
        // Failing again: told, and again the error figures.
        EXPECT_EQ(FailedPass(), drQuadratures);
        EXPECT_EQ(Pass(*m), drDigitalData);
        // It takes a second failure in a row to be told, so a single lost answer does not make the
        // text flicker.
        EXPECT_TRUE(v.samplesMissing);
        EXPECT_EQ(v.text[dfErrors], "14");
        EXPECT_EQ(Pass(*m), drDigitalStatus);
        EXPECT_EQ(FailedPass(), drQuadratures);
        EXPECT_EQ(Pass(*m), drDigitalData);
        EXPECT_TRUE(v.samplesMissing);
        EXPECT_TRUE(picture.Samples().empty());
        // Samples come: the text goes and the picture shows them.
        EXPECT_EQ(Pass(*m), drDigitalStatus);
        Samples(cofdm, 10, 40);
        EXPECT_EQ(Pass(*m), drQuadratures);
        EXPECT_FALSE(v.samplesMissing);
        // All ten pairs lie on one position. None are left from the failed reads, since the
        // picture was still empty before this answer.
        EXPECT_EQ(picture.HitCount(picture.KeyOf(40, -40)), 10u);
        // A completed request other than the samples is no sample failure.
        EXPECT_EQ(m->RequestCode(), cofdm ? drDigitalData : drQuadratures);
        // The handler stays in the device when the model goes, so it is cleared here to let the
        // next round begin with a device that has none.
        m.reset();
        device->OnNeedRequest = nullptr;
    }
}

// The pairs of a sample answer that the window draws: as many as came, up to
// the 50 the QAM window asks for, up to the two counts in the COFDM window.
TEST_F(DigModelTest, TheWindowsDrawThePairsThatCame)
{
    struct Case {
        bool cofdm;
        int count1, count2;   // COFDM counts
        int pairs;            // sent
        std::size_t drawn;
    };
    // The number drawn is the smaller of what came and what is allowed. QAM allows 50, so 80 pairs
    // give 50. COFDM allows the sum of its counts: 100 + 100 is limited by the 30 sent, and 5 + 5
    // gives 10. A negative count adds nothing, so 20 and -3 give 20.
    const Case cases[] = {
        {false, 0, 0, 20, 20}, {false, 0, 0, 80, 50}, {true, 100, 100, 30, 30},
        {true, 5, 5, 60, 10},  {true, 20, -3, 60, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pairs) + (c.cofdm ? " COFDM" : " QAM"));
        ConstellModel picture(c.cofdm ? 256 : 128);
        std::unique_ptr<TDigMeasureCore> m;
        if (c.cofdm) {
            auto w = Make<TDigMeasureModel2>(&picture);
            w->ModulClick(3, true);
            StartAndLock(*w, 8, 0x4405);
            m = std::move(w);
        } else {
            auto w = Make<TDigMeasureModel>(&picture);
            w->ModulClick(3);
            StartAndLock(*w, 3, 6900);
            m = std::move(w);
        }
        std::vector<uint8_t> answer = {uint8_t(c.cofdm ? 0x26 : 0x1E), 0};
        if (c.cofdm) {
            answer.push_back(uint8_t(c.count1));
            answer.push_back(uint8_t(c.count2));
        }
        for (int k = 0; k < c.pairs; ++k) {
            // The remainder keeps the coordinates within a signed byte. Positions may repeat,
            // which is why the samples are counted and not the positions.
            answer.push_back(uint8_t(k % 40));
            answer.push_back(uint8_t(-(k % 40)));
        }
        answer.push_back(0);
        device->FQuadratures.Store(answer.data(), answer.size());
        EXPECT_EQ(Pass(*m), drQuadratures);
        EXPECT_EQ(picture.Samples().size(), c.drawn);
        m.reset();
        device->OnNeedRequest = nullptr;
    }
}

TEST_F(DigModelTest, LostContactClosesTheWindow)
{
    auto m = Make<TDigMeasureModel>();
    StartAndLock(*m, 3, 6900);
    m->OnLinkLost(0);
    EXPECT_EQ(messages, (std::vector<TDigMessage>{TDigMessage::ConnectLoss}));
    EXPECT_EQ(closed, 1);
    // The handler stays installed after the loss but has to answer with code 0, so the device
    // thread is given nothing more to send.
    EXPECT_EQ(m->RequestCode(), 0);
    EXPECT_FALSE(m->View().periodTimer);
    TDeviceRequestBlock block;
    device->OnNeedRequest(&block);
    EXPECT_EQ(block.Code, 0);
}

TEST_F(DigModelTest, TheRequestHandlerOutlivesTheModelHarmlessly)
{
    auto m = Make<TDigMeasureModel>();
    Start(*m);
    m.reset();
    TDeviceRequestBlock block;
    // The block is given a code beforehand. A handler that finds its model gone must leave the
    // block as it is, so the code has to come back unchanged.
    block.Code = drQuadratures;
    device->OnNeedRequest(&block);
    EXPECT_EQ(block.Code, drQuadratures);
}

// ------------------------------------------------------------------ COFDM

TEST_F(DigModelTest, CofdmParametersChosenByHand)
{
    auto m = Make<TDigMeasureModel2>();
    const TDigView& v = m->View();
    EXPECT_EQ(v.modSet.index, 0);
    for (const TDigListState& l : v.params) {
        EXPECT_EQ(l.look, TDigListLook::Auto);
        EXPECT_FALSE(l.enabled);
    }
    // "COFDM-QAM64" after "Auto": the defaults.
    m->ModulClick(3, true);
    EXPECT_EQ(m->Tuning(), (TDigitalTuning{8, 0x4405}));
    m->StartTimerFired();
    uint8_t bytes[3];
    // The three bytes are the modulation, then the parameter word with its low byte first: 0x4405
    // goes out as 05, 44.
    device->FDigitalTuning.writeTo(bytes);
    EXPECT_EQ(bytes[0], 8);
    EXPECT_EQ(bytes[1], 0x05);
    EXPECT_EQ(bytes[2], 0x44);
    // Without a hierarchy there is no separate LP stream to choose a rate for, so that list shows
    // a dash and is locked while the hierarchy list stays open.
    EXPECT_EQ(v.params[clCodeRateLP].look, TDigListLook::Dash);
    EXPECT_FALSE(v.params[clCodeRateLP].enabled);
    EXPECT_TRUE(v.params[clHierarchy].enabled);
    // "COFDM-QAM16" keeps them.
    m->ParamClick(clGuard, 3);
    m->ModulClick(2, true);
    // Guard 3 replaces bits 2-3 alone, turning 0x4405 into 0x440D. The other choices survive the
    // change of modulation.
    EXPECT_EQ(m->Tuning(), (TDigitalTuning{7, uint16_t((0x4405 & ~0x0C) | (3 << 2))}));
    // A hierarchy opens the LP code rate.
    m->HierClick(2, true);
    EXPECT_EQ(v.params[clCodeRateLP].look, TDigListLook::Items);
    EXPECT_TRUE(v.params[clCodeRateLP].enabled);
    m->ParamClick(clCodeRateLP, 3);
    // Shifting by 7 and 4 picks out the LP rate and the hierarchy, which shows that the two
    // choices went into the word and not just into the lists.
    EXPECT_EQ((m->Tuning().Params >> 7) & 7, 3);
    EXPECT_EQ((m->Tuning().Params >> 4) & 3, 2);
    // QPSK has no hierarchy: "-" and the LP rate shows "-".
    m->ModulClick(1, true);
    EXPECT_EQ(v.params[clHierarchy].index, 0);
    EXPECT_FALSE(v.params[clHierarchy].enabled);
    EXPECT_EQ(v.params[clCodeRateLP].look, TDigListLook::Dash);
    EXPECT_EQ(m->Tuning().Modulation, 6);
    // The hierarchy 2 chosen before must be dropped from the word as well as from the list, or
    // QPSK would be sent with a hierarchy it does not have.
    EXPECT_EQ((m->Tuning().Params >> 4) & 3, 0);
    // Back to "Auto": everything automatic.
    m->ModulClick(0, true);
    EXPECT_EQ(m->Tuning(), (TDigitalTuning{0, 0}));
    EXPECT_EQ(DigMeasure2Statics().LastModSetIndex, 0);
}

TEST_F(DigModelTest, CofdmPlanPointsAreTakenOver)
{
    // This word differs from the defaults in most of its fields, so a field that is not taken over
    // from the plan shows up in the lists.
    const uint16_t word7 = uint16_t(1 | 3 << 2 | 1 << 4 | 1 << 6 | 2 << 7 | 2 << 10 | 2 << 13);
    // Carriers 3 and LP 6 have no items.
    const uint16_t odd = uint16_t(3 | 2 << 2 | 2 << 4 | 6 << 7 | 3 << 10 | 1 << 13);
    device->FPlans[1] = plan("T", {point(474, true, 7, word7), point(482, true, 3, 6900),
                                   point(490, true, 9, 0x4405), point(498, true, 8, odd)});
    device->FCurrentPlan = 1;
    auto m = Make<TDigMeasureModel2>();
    const TDigView& v = m->View();
    struct Case {
        int row;
        int modSet;
        TDigitalTuning tuning;
        CofdmParams lists;
    };
    // The list item is the modulation code less 5, so 7 is item 2 and 8 is item 3. In the last row
    // carriers 3 becomes 1 and LP 6 becomes 0, while the fields with valid values are kept. The
    // tuning sent has to hold the corrected word, not the plan's.
    const Case cases[] = {
        // COFDM-QAM16, 8k, 1/4, Alpha=1, inv, LP 3/4, HP 3/4, 8 MHz.
        {0, 2, {7, word7}, {1, 3, 1, 1, 2, 2, 2}},
        // A QAM point, and a code the window has no item for: "Auto".
        {1, 0, {0, 0}, {}},
        {2, 0, {0, 0}, {}},
        // Values outside their lists keep the lists' defaults.
        {3, 3, {8, uint16_t(1 | 2 << 2 | 2 << 4 | 0 << 7 | 3 << 10 | 1 << 13)}, {1, 2, 2, 0, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        m->FreqClick(c.row);
        EXPECT_EQ(v.modSet.index, c.modSet) << c.row;
        EXPECT_EQ(m->Tuning(), c.tuning) << c.row;
        EXPECT_FALSE(v.modSet.enabled) << c.row;
        for (int i = 0; i < CofdmListCount; ++i) {
            EXPECT_FALSE(v.params[std::size_t(i)].enabled) << c.row << " " << i;
            // With automatic detection the lists show "Auto" whatever their index is, so the index
            // is compared for the COFDM rows alone.
            if (c.modSet != 0) {
                EXPECT_EQ(v.params[std::size_t(i)].index, c.lists[std::size_t(i)]) << c.row << " " << i;
                EXPECT_EQ(v.params[std::size_t(i)].look, i == clCodeRateLP && c.lists[clHierarchy] == 0
                                                              ? TDigListLook::Dash
                                                              : TDigListLook::Items);
            } else {
                EXPECT_EQ(v.params[std::size_t(i)].look, TDigListLook::Auto);
            }
        }
    }
    // "All TV channels" opens the modulation again.
    m->PlanClick(0);
    EXPECT_TRUE(v.modSet.enabled);
    EXPECT_EQ(v.modSet.index, 0);
}

TEST_F(DigModelTest, CofdmStatusFields)
{
    struct Case {
        int offset;
        uint8_t modulation;
        uint16_t word;
        const char* mod;
        const char* tune;
        int right;
        int left;
        std::array<const char*, 7> fields; // spectrum, width, carriers, interval, hierarchy, HP, LP
    };
    // This word uses the far ends of several lists: width 0 is 6 MHz, carriers 2 is 4k, guard 0 is
    // 1/32 and LP 4 is 7/8. Its hierarchy is not zero, so the LP rate is shown and not a dash.
    const uint16_t alpha = uint16_t(2 | 0 << 2 | 2 << 4 | 1 << 6 | 4 << 7 | 0 << 10 | 0 << 13);
    // A step of the offset is 166 on the bar, so 2 gives 332 and 3 fills the half at 498. Offset 4
    // has no text, but its bar still stands at the end. A QAM signal names its modulation and
    // shows "Auto" in the first four fields; an unknown code gives "None" and leaves them empty.
    const Case cases[] = {
        {2, 8, 0x4405, "COFDM-QAM64", "0.333", 332, 498, {"norm", "8", "8k", "1/16", "-", "2/3", "-"}},
        {-3, 7, alpha, "COFDM-QAM16", "-0.500", 0, 0, {"inv", "6", "4k", "1/32", "Alpha=2", "1/2", "7/8"}},
        // Values without items leave their fields as they were.
        {4, 8, uint16_t(3 | 3 << 13 | 7 << 10 | 7 << 7), "COFDM-QAM64", "", 498, 498,
         {"norm", "", "", "1/32", "-", "", ""}},
        {0, 3, 6900, "QAM 64", "0.000", 0, 498, {"Auto", "Auto", "Auto", "Auto", "", "", ""}},
        {0, 0, 0, "None", "0.000", 0, 498, {"", "", "", "", "", "", ""}},
        {1, 12, 0, "None", "0.167", 166, 498, {"", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        // A new model starts with empty fields, so a field that a status does not write reads as
        // empty here and not as the previous case's text.
        auto m = Make<TDigMeasureModel2>(&constellation);
        m->ModulClick(3, true);
        StartAndLock(*m, c.modulation, c.word, int8_t(c.offset));
        const TDigView& v = m->View();
        EXPECT_EQ(v.text[dfShowMod], QString::fromLatin1(c.mod)) << c.modulation;
        EXPECT_EQ(v.text[dfTuneErr], QString::fromLatin1(c.tune)) << c.offset;
        EXPECT_EQ(v.gauge[dgTuneErr1], c.right) << c.offset;
        EXPECT_EQ(v.gauge[dgTuneErr2], c.left) << c.offset;
        // The order must match the texts in the cases, where the HP rate comes before the LP rate,
        // unlike in the parameter word.
        const TDigField fields[] = {dfSpectrum, dfChWidth, dfCarriers, dfInterval, dfHier, dfCodeRateHP, dfCodeRateLP};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(v.text[fields[i]], QString::fromLatin1(c.fields[std::size_t(i)])) << c.word << " " << i;
    }
}

TEST_F(DigModelTest, CofdmCycleReadsSamplesOnceBetweenTheStatusAndTheData)
{
    ConstellModel cofdm(256);
    auto m = Make<TDigMeasureModel2>(&cofdm);
    m->ModulClick(3, true);
    StartAndLock(*m, 8, 0x4405);
    EXPECT_EQ(cofdm.Modulation(), 8);
    // Counts 3 and -2 (taken as 0), five pairs sent.
    std::vector<uint8_t> answer = {0x26, 0, 3, uint8_t(-2)};
    for (int k = 0; k < 5; ++k) {
        answer.push_back(uint8_t(100));
        answer.push_back(uint8_t(-100));
    }
    answer.push_back(0);
    device->FQuadratures.Store(answer.data(), answer.size());
    std::vector<int> codes;
    codes.push_back(Pass(*m));
    // The samples go straight to the data.
    EXPECT_EQ(cofdm.HitCount(cofdm.KeyOf(100, -100)), 3u);
    // The ratios are chosen to land at opposite ends of the six-decade gauge: 1E-2 gives 0 and
    // 1E-8 gives 600. Swapping the two fields would be seen at once.
    Data(300, 1.0e-8f, 1.0e-2f, 4, 50);
    codes.push_back(Pass(*m));
    const TDigView& v = m->View();
    // Pre-BER from bytes 5, 6; post-BER from bytes 3, 4.
    EXPECT_EQ(v.text[dfBer], "1.0E-2");
    EXPECT_EQ(v.gauge[dgErr], 0);
    EXPECT_EQ(v.text[dfBer2], "1.0E-8");
    EXPECT_EQ(v.gauge[dgErr2], 600);
    EXPECT_EQ(v.gauge[dgMer], 300);
    EXPECT_EQ(v.text[dfErrors], "4");
    // Past the deadline a status read goes straight to the data.
    now += 2001;
    codes.push_back(Pass(*m));
    EXPECT_EQ(codes, (std::vector<int>{37, 33, 35}));
    EXPECT_EQ(m->RequestCode(), drDigitalData);
    // Both ratios not yet measured.
    Data(300, 0, 0, 9, 50);
    Pass(*m);
    EXPECT_EQ(v.text[dfBer], "Sampling...");
    EXPECT_EQ(v.text[dfBer2], "Sampling...");
    EXPECT_EQ(v.text[dfErrors], "Sampling...");
    // The counter still takes the 9 errors, 4 + 9 = 13, although the text is held back until both
    // ratios are measured.
    EXPECT_EQ(m->ErrorCount(), 13);
    // Without lock the picture loses its grid.
    Status(kSignal);
    // The request due is the status, so this pass reads the lost lock and takes the modulation
    // away from the picture.
    Pass(*m);
    EXPECT_EQ(cofdm.Modulation(), -1);
}

TEST_F(DigModelTest, CofdmSyncBarShowsFromTheTwelfthUnlockedRead)
{
    auto m = Make<TDigMeasureModel2>();
    m->ModulClick(3, true);
    Start(*m);
    Status(0);
    // These two passes end in "no signal". Such reads do not count towards the twelve, as the
    // total of 13 after the loop shows.
    Pass(*m);
    Pass(*m);
    ASSERT_EQ(m->View().lampCaption, "no signal");
    Status(kSignal, 0, 0, 0, 0x72);
    std::vector<bool> shown;
    for (int read = 1; read <= 13; ++read) {
        Pass(*m);
        shown.push_back(m->View().syncVisible);
    }
    // Eleven reads stay without the bar and the twelfth brings it, so a short search for lock does
    // not flash it up.
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, false, false, false, false, false, false, false,
                                        false, true, true}));
    EXPECT_EQ(m->View().syncProgress, 2);
    // The count belongs to the module: a new window goes on from it.
    EXPECT_EQ(DigMeasure2Statics().UnlockedPolls, 13);
    EXPECT_EQ(DigMeasure2Statics().LastModSetIndex, 3);
    // Lock ends it.
    Status(kLocked, 0, 8, 0x4405);
    Pass(*m);
    EXPECT_EQ(DigMeasure2Statics().UnlockedPolls, 0);
    EXPECT_EQ(m->View().lampCaption, "lock");
}

TEST_F(DigModelTest, CofdmTuningPhase)
{
    for (uint8_t verdict : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        // The device's verdict is in place before the phase begins, but the model acts on it when
        // the phase ends. Of the three values, 1 alone is a failure.
        device->FDigitalStartResult = verdict;
        messages.clear();
        closed = 0;
        auto m = Make<TDigMeasureModel2>();
        const TDigView& v = m->View();
        // The selection stays open until the first tick, which shows the panel and locks the
        // lists.
        EXPECT_TRUE(v.selectionEnabled);
        EXPECT_TRUE(m->TuningPhase());
        m->TuningTick();
        EXPECT_TRUE(v.tuningPanelVisible);
        EXPECT_FALSE(v.selectionEnabled);
        for (int tick = 2; tick <= 6; ++tick)
            m->TuningTick();
        EXPECT_TRUE(v.tuningPanelVisible);
        EXPECT_EQ(v.tuningProgress, 6);
        // The seventh tick ends the phase and hides the panel. On failure the message and the
        // close come here; otherwise the selection opens again.
        m->TuningTick();
        EXPECT_FALSE(m->TuningPhase());
        EXPECT_FALSE(v.tuningPanelVisible);
        if (verdict == 1) {
            EXPECT_EQ(messages, (std::vector<TDigMessage>{TDigMessage::TuningError}));
            EXPECT_EQ(closed, 1);
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(closed, 0);
            EXPECT_TRUE(v.selectionEnabled);
        }
        // Ticks after the end change nothing, so a timer that is still running does no harm and
        // the progress stays at 7.
        m->TuningTick();
        EXPECT_EQ(v.tuningProgress, 7);
    }
}

} // namespace
