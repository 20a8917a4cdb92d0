// The Data Logger requests called directly over the emulator: the page lists,
// channel pages with their digital values, spectrum pages block by block,
// the write job and the delete exchange, with the answers that must be
// refused and the faults of the line.
#include "DeviceTestSupport.h"
#include "LoggerTestSupport.h"
#include "RqLogger.h"
#include "RqProfiles.h"

#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "device/LogLine.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <limits>

namespace {

using devtest::answerWith;
using devtest::DeviceFixture;
using logtest::chanPagesInUse;
using logtest::digitalBytes;
using logtest::headerOf;
using logtest::keysOf;
using logtest::pointBytes;
using logtest::specHeaderOf;
using logtest::specPagesInUse;

// Turns the expected bytes of a frame, written as hex digits, into the raw bytes that the emulator
// records, so both can be compared directly.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Fixture of the request tests. The device's callbacks are turned into records: done holds the
// item numbers of completions, statuses and progress the successive states, events the completions
// and connection losses in their common order. Tests set FRequest by hand and call one request
// method at a time, then compare these records, the device's page maps and the frames the emulator
// received.
class Logger : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // A completion goes into two records: done for its count and number, events for its place
        // relative to a loss of connection.
        device->OnJobDone = [this](int item) {
            done.push_back(item);
            events << QStringLiteral("done:%1").arg(item);
        };
        // Text and progress are copied at each call, because a test also looks at the states
        // passed through and not only at the last one. Both lists grow together here, but tests
        // clear progress alone, so their indices need not match afterwards.
        device->OnStatusChanged = [this](TDeviceStatus* s) {
            statuses << s->Text;
            progress.push_back(s->Progress);
        };
        device->OnConnectionLost = [this](int) {
            ++lost;
            events << QStringLiteral("lost");
        };
        host.visible = false;
        UseType(24);
    }

    // Changes the model in all places that must agree: the emulator, the device with its type and
    // page count, and the responder that keeps the pages. The responder is made anew, so settings
    // such as setSpecPages or setDeleteRefused belong after this call; those made before it are
    // lost with the old object.
    void UseType(uint8_t type)
    {
        profile = emu::profileFor(type);
        emulator.setDeviceType(type);
        device->FDeviceType = type;
        device->FLoggerPageCount = profile.loggerPages;
        logger = std::make_unique<emu::LoggerResponder>(emulator, profile);
    }

    // One call of the request method belonging to a code, with its result handed back. The
    // deletions take their page from FLoggerPage and not from FRequest.Item, and pass the kind: 2
    // for a channel page, 3 for a spectrum page.
    bool Step(int code)
    {
        switch (code) {
        case drChanLoggerHeaders: return device->ReadChannelLoggerHeader();
        case drChanLoggerPage: return device->ReadChannelLoggerPage();
        case drExtraLoggerPage: return device->ReadExtraLoggerPage();
        case drSpecLoggerHeaders: return device->ReadSpectrumLoggerHeader();
        case drSpecLoggerPage: return device->ReadSpectrumLoggerPage();
        case drWriteLoggerPage: return device->WriteLoggerPage();
        case drDeleteChanPage: return device->DeleteLoggerPage(2);
        case drDeleteSpecPage: return device->DeleteLoggerPage(3);
        default: ADD_FAILURE() << "no step for " << code; return false;
        }
    }

    // A list from Item 1 until the device leaves the code; the steps taken.
    int RunList(int code, int limit = 400)
    {
        // The cursor is put on page 1 before the loop, which then repeats the request until the
        // device itself changes the code. The limit keeps a list that never ends from hanging the
        // test run; 400 lies well above the 113 steps of a 112-page list.
        device->FRequest.Item = 1;
        device->FRequest.Code = code;
        int steps = 0;
        while (device->FRequest.Code == code && steps < limit) {
            // A failed step is a test failure here, so a test that wants the list to break off has
            // to run its own loop.
            EXPECT_TRUE(Step(code));
            ++steps;
        }
        return steps;
    }

    // Channel page n, with request 36 where the page waits for it.
    void ReadChanPage(int n)
    {
        // Without digital values the first step finishes the page and leaves the code at drIdle.
        // With them the step succeeds but the code stays, the page is held back, and the second
        // request has to complete it. An ASSERT that fails in this helper leaves only the helper;
        // the calling test goes on.
        device->FRequest.Item = n;
        device->FRequest.Code = drChanLoggerPage;
        ASSERT_TRUE(Step(drChanLoggerPage));
        // The unchanged code is the sign that the page waits. The switch to the second request is
        // made here by hand, as the device does not change the code itself.
        if (device->FRequest.Code == drChanLoggerPage) {
            ASSERT_EQ(device->PageAwaitingDigitalValues(), n);
            device->FRequest.Code = drExtraLoggerPage;
            ASSERT_TRUE(Step(drExtraLoggerPage));
        }
        ASSERT_EQ(device->FRequest.Code.load(), drIdle);
    }

    // Spectrum page n over from .. to; the blocks asked.
    int ReadSpecPage(int n, double from, double to, int limit = 100)
    {
        // Sets the restart flag so that the read begins at the first block, whatever an earlier
        // read left behind. The returned count includes blocks that were refused and asked again:
        // a page of one block whose first answer is bad gives 2.
        device->FRequest.Item = n;
        device->FRequest.FreqFrom = from;
        device->FRequest.FreqTo = to;
        device->FRequest.Restart = true;
        device->FRequest.Code = drSpecLoggerPage;
        int steps = 0;
        while (device->FRequest.Code == drSpecLoggerPage && steps < limit) {
            // The result is not checked, since a refused block returns without ending the read and
            // the loop then asks for it once more.
            Step(drSpecLoggerPage);
            ++steps;
        }
        return steps;
    }

    // Picks the spectrum block requests out of all recorded frames and decodes their ranges.
    // Parameter 0 is the page, 1 and 2 the first MHz, 3 and 4 the end, low byte first; the end is
    // one past the last MHz read. Bytes 46 00 5A 00 thus give 70 and 90, a block of 70 to 89 MHz.
    std::vector<std::pair<int, int>> BlockFramesMHz() const
    {
        std::vector<std::pair<int, int>> out;
        for (const emu::ReceivedFrame& f : emulator.frames()) {
            // Each byte goes through uint8_t first, because a plain char may be signed: 130 is
            // 0x82 and would otherwise turn negative and spoil the sum.
            if (f.command == dcSpecLoggerPage)
                out.emplace_back(uint8_t(f.params[1]) | (uint8_t(f.params[2]) << 8),
                                 uint8_t(f.params[3]) | (uint8_t(f.params[4]) << 8));
        }
        return out;
    }

    // Command numbers in the order in which the emulator received them, for tests that must show
    // that nothing else was sent.
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> c;
        for (const emu::ReceivedFrame& f : emulator.frames())
            c.push_back(f.command);
        return c;
    }

    // A page with n points, its count byte right.
    static TNotebookChan09 PageOf(int n, const char* name = "Test page")
    {
        // Builds the same page for the same arguments, so a test can compare it with what comes
        // back. The three bytes of a point follow different periods, which makes a shifted or
        // swapped byte visible: point 31 is 51, 43, -1. The last byte runs from -2 to 2 to cover
        // negative values as well.
        TNotebookChan09 p;
        // The count must agree with the number of points pushed below; the write job refuses a
        // page whose count promises points it does not hold.
        p.PointCount = uint8_t(n);
        p.PlanIndex = 2;
        p.CheckState = 1;
        p.Minute = 30;
        p.Hour = 12;
        p.Day = 24;
        p.Month = 6;
        p.Year = 25;
        p.Template.VMin = 60;
        p.Template.VMax = 80;
        p.setNameText(QString::fromLatin1(name));
        for (int i = 0; i < n; ++i)
            p.Points.push_back({int8_t(50 + i % 30), int8_t(40 + i % 7), int8_t(i % 5 - 2)});
        return p;
    }

    // What the chosen model is able to do, used by the tests to work out what they expect.
    emu::DeviceProfile profile;
    // Plays the meter's side and holds the meter's own pages, against which the device's maps are
    // compared.
    std::unique_ptr<emu::LoggerResponder> logger;
    std::vector<int> done;
    std::vector<int> progress;
    QStringList events;
};

// ---------------------------------------------------------------- frames

TEST_F(Logger, RequestFramesOfEveryCommand)
{
    // Compares whole request frames byte by byte, so that a change in the layout shows even where
    // the emulator would still understand the request.
    UseType(120);
    struct Case {
        int code;
        int item;
        const char* frame;
    };
    // Only the spectrum case uses this range. Its frame carries 70 and 90, not 130, because the
    // range is asked in blocks of 20 MHz.
    device->FRequest.FreqFrom = 70;
    device->FRequest.FreqTo = 130;
    const Case cases[] = {
        {drChanLoggerHeaders, 5, "550103001205" "15"},
        {drChanLoggerPage, 5, "550103000805" "0F"},
        {drExtraLoggerPage, 5, "550103002205" "25"},
        {drSpecLoggerHeaders, 1, "550103001301" "10"},
        {drSpecLoggerPage, 3, "550107000A0346005A00" "13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        emulator.clearRecords();
        device->FRequest.Item = c.item;
        device->FRequest.Code = c.code;
        device->FRequest.Restart = true;
        // Only the request matters here, so the result of the step is left aside.
        Step(c.code);
        ASSERT_FALSE(emulator.frames().empty());
        EXPECT_EQ(emulator.frames().front().raw.toHex().toUpper(), QByteArray(c.frame));
    }
    // A deletion of channel page 9 and of spectrum page 4.
    emulator.clearRecords();
    // A deletion reads its page from FLoggerPage; FRequest.Item still holds 3 from the last case
    // and must not appear in the frame. The two parameters are the kind and then the page: 02 09
    // and 03 04.
    device->FLoggerPage = 9;
    ASSERT_TRUE(device->DeleteLoggerPage(2));
    device->FLoggerPage = 4;
    ASSERT_TRUE(device->DeleteLoggerPage(3));
    ASSERT_EQ(emulator.frames().size(), 2u);
    EXPECT_EQ(emulator.frames()[0].raw, hex("5501040016020918"));
    EXPECT_EQ(emulator.frames()[1].raw, hex("5501040016030414"));
}

// ---------------------------------------------------------------- page lists

struct ListCase {
    // A model together with the way the meter answers for a page not in use: with that page marked
    // as empty, or, when nextInUse is set, by jumping to the next page that is in use.
    uint8_t type;
    bool nextInUse;
};

// Logger already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class LoggerLists : public Logger, public ::testing::WithParamInterface<ListCase> {};

// Runs the full channel list and, where the model has them, the spectrum list, and compares the
// maps with the meter's own pages. Both ways of answering must give the same map, although the
// number of requests differs.
TEST_P(LoggerLists, ListHoldsExactlyThePagesInUseWithTheirHeaders)
{
    const ListCase c = GetParam();
    UseType(c.type);
    // Has to follow UseType, which replaces the responder.
    logger->setListsAnswerNextInUse(c.nextInUse);
    // Pages read before are dropped by a list from the first page.
    device->FChanPages[9] = PageOf(4);

    const int steps = RunList(drChanLoggerHeaders);
    const emu::LoggerChanPages pages = logger->chanPages();
    const std::vector<int> inUse = chanPagesInUse(pages);
    // The keys are compared before the loop, because the map's operator[] would create a missing
    // page and so hide its absence.
    EXPECT_EQ(keysOf(device->FChanPages), inUse);
    for (int n : inUse)
        EXPECT_EQ(headerOf(device->FChanPages[uint8_t(n)]), pages.at(n).header) << n;
    // One header per page, and one answer past the last; or one per page in
    // use when the meter answers the next page in use.
    EXPECT_EQ(steps, c.nextInUse ? int(inUse.size()) + 1 : profile.loggerPages + 1);
    // One completion for the whole list, carrying the cursor at which it ended: 113 for 112 pages,
    // or one past the last page in use when the meter jumps ahead.
    EXPECT_EQ(done, std::vector<int>{c.nextInUse ? inUse.back() + 1 : profile.loggerPages + 1});
    EXPECT_EQ(device->FRequest.Code.load(), drIdle);
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end(), [](int p) { return p >= 0 && p <= 100; }));
    // The progress goes back to 0 at the end, so the highest value reached has to be looked for in
    // the record and not in the last state.
    EXPECT_EQ(progress.back(), 0);
    EXPECT_EQ(statuses.last(), "Reading of pages of channel data logger is successfully completed");

    if (!profile.spectrumPages)
        return;
    // Cleared so that the maximum below comes from the spectrum list alone.
    progress.clear();
    const int specSteps = RunList(drSpecLoggerHeaders);
    const emu::LoggerSpecPages spec = logger->specPages();
    const std::vector<int> specInUse = specPagesInUse(spec);
    EXPECT_EQ(keysOf(device->FSpecPages), specInUse);
    for (int n : specInUse) {
        // The spectrum map has a signed byte as its key, unlike the channel map with its unsigned
        // one. Spectrum pages end at 110, which still fits.
        const TNotebookSpectrum09& page = device->FSpecPages[int8_t(n)];
        EXPECT_EQ(page.headerBytes(), specHeaderOf(spec.at(n))) << n;
        EXPECT_TRUE(page.Levels.empty());
    }
    // 110 spectrum pages and the one answer past the last make 111 requests; with jumps there is
    // one request per page in use and the closing one.
    EXPECT_EQ(specSteps, c.nextInUse ? int(specInUse.size()) + 1 : 111);
    EXPECT_EQ(progress.back(), 0);
    EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), 100);
    EXPECT_EQ(statuses.last(), "Reading of spectrum data logger pages is completed");
}

INSTANTIATE_TEST_SUITE_P(Types, LoggerLists,
                         ::testing::Values(ListCase{24, false}, ListCase{120, false}, ListCase{136, true},
                                           ListCase{144, false}, ListCase{145, true}, ListCase{146, false}),
                         [](const ::testing::TestParamInfo<ListCase>& i) {
                             // GoogleTest needs unique suffixes made of letters, digits and
                             // underscores, so the flag is spelled out as a word: 136 gives
                             // 136NextInUse.
                             return std::to_string(i.param.type) + (i.param.nextInUse ? "NextInUse" : "");
                         });

// The meter's answers to the list, one per request, from a script.
struct ListScriptCase {
    const char* name;
    int code;
    std::vector<int> answers;        // page numbers answered, in turn
    std::vector<int> stored;         // the pages the list then holds
    int requests;                    // exchanges until the list ends
};

// Lets GoogleTest print the name of a failing case instead of the raw contents of the structure.
void PrintTo(const ListScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoggerListScript : public Logger, public ::testing::WithParamInterface<ListScriptCase> {};

// Feeds the list with scripted page numbers. A number at or above the cursor moves it to the page
// after, a number below it or beyond the last page ends the list. Since the cursor can only grow,
// no script can keep the list running for ever.
TEST_P(LoggerListScript, CursorOnlyMovesForward)
{
    const ListScriptCase& c = GetParam();
    // The script and its position are shared with the handler, which is a lambda with constant
    // captures: it can advance the position only through the pointer, and copies of the handler go
    // on counting together.
    auto answers = std::make_shared<std::vector<int>>(c.answers);
    auto next = std::make_shared<std::size_t>(0);
    const bool chan = c.code == drChanLoggerHeaders;
    emulator.setHandler(chan ? dcChanLoggerHeader : dcSpecLoggerHeader,
                        [answers, next, chan](const emu::Request&) {
                            // Once the script is used up the answer is 255, which lies above the
                            // last page of either kind and so ends the list.
                            const int n = *next < answers->size() ? (*answers)[(*next)++] : 255;
                            QByteArray p(1, char(n));
                            // The answer is the page number followed by the header: 35 bytes for a
                            // channel page, 27 for a spectrum page. All stay zero except the one
                            // byte that decides whether the page is in use: byte 0 for channels,
                            // byte 2 for spectra.
                            QByteArray header(chan ? 35 : 27, '\0');
                            // Page 7 is empty; every other page is in use.
                            if (chan)
                                header[0] = char(n == 7 ? 0 : 3);
                            else
                                header[2] = char(n == 7 ? 0 : 100);
                            return answerWith(p + header);
                        });
    const int steps = RunList(c.code);
    EXPECT_EQ(steps, c.requests);
    EXPECT_EQ(chan ? keysOf(device->FChanPages) : keysOf(device->FSpecPages), c.stored);
    // A list that is cut short by a bad number still completes once, like one that ran to its end.
    EXPECT_EQ(done.size(), 1u);
    EXPECT_EQ(device->FRequest.Code.load(), drIdle);
}

// The script 4, 9, 6, 10 shows the rule: request 1 draws 4 and the cursor goes to 5, then 9 moves
// it to 10, and 6 is below that and ends the list after 3 requests. Pages 4 and 9 are stored and
// the 10 is never fetched.
INSTANTIATE_TEST_SUITE_P(
    Scripts, LoggerListScript,
    ::testing::Values(
        // The last page is still a page; only a greater number ends the list.
        ListScriptCase{"LastChannelPageIsAPage", drChanLoggerHeaders, {1, 2, 112, 113}, {1, 2, 112}, 4},
        ListScriptCase{"LastSpectrumPageIsAPage", drSpecLoggerHeaders, {5, 110, 111}, {5, 110}, 3},
        ListScriptCase{"SpectrumListEndsAt255", drSpecLoggerHeaders, {4, 255}, {4}, 2},
        // A page not in use moves the cursor on and is not stored.
        ListScriptCase{"EmptyPageIsSkipped", drChanLoggerHeaders, {3, 7, 9, 200}, {3, 9}, 4},
        ListScriptCase{"FreeSpectrumPageIsSkipped", drSpecLoggerHeaders, {7, 8, 200}, {8}, 3},
        // An answer below the cursor would ask for the same pages for ever.
        ListScriptCase{"PageZeroEndsTheList", drChanLoggerHeaders, {0, 0, 0}, {}, 1},
        ListScriptCase{"NumberBelowTheCursorEndsIt", drChanLoggerHeaders, {4, 9, 6, 10}, {4, 9}, 3},
        ListScriptCase{"SpectrumNumberBelowTheCursor", drSpecLoggerHeaders, {2, 1}, {2}, 2}),
    [](const ::testing::TestParamInfo<ListScriptCase>& i) { return std::string(i.param.name); });

TEST_F(Logger, ListLogsEveryPageAndItsEnd)
{
    // The traffic and page lines expected below are looked for with a visible host; the fixture
    // normally runs with it hidden.
    host.visible = true;
    emulator.setHandler(dcChanLoggerHeader, [](const emu::Request& r) {
        // The request for page 1 is answered with page 2; the next request then asks for 3, and
        // 200 ends the list.
        const int n = uint8_t(r.params[0]) == 1 ? 2 : 200;
        QByteArray header(35, '\0');
        // A negative count byte still means a page in use, as only zero marks an empty one.
        header[0] = char(-3);
        return answerWith(QByteArray(1, char(n)) + header);
    });
    RunList(drChanLoggerHeaders);
    // The line carries 3, one above the answered page 2, and the count byte as a signed number.
    EXPECT_TRUE(host.lines.contains("+Page[3]:-3"));
    EXPECT_EQ(host.lines.last(), "Reading of pages of channel data logger is successfully completed");
    EXPECT_TRUE(host.lines.first().startsWith("<Reading of header of a channels data logger> Is transferred (1): "));
    EXPECT_EQ(statuses.first(), "Reading of page header 1 Channel Data Logger");
    // The status names the page answered last.
    EXPECT_EQ(statuses[1], "Reading of page header 2 Channel Data Logger");
}

TEST_F(Logger, CursorOutsideThePagesEndsTheListWithoutAsking)
{
    // With 112 pages the cursor may still stand at 113, the request that draws the answer past the
    // last page. 114 is the first value that is refused.
    for (int item : {0, -4, 114, 300}) {
        done.clear();
        device->FRequest.Item = item;
        device->FRequest.Code = drChanLoggerHeaders;
        // Returns true although nothing was sent: the request is over and completes once, and it
        // does not count as a failed exchange.
        EXPECT_TRUE(device->ReadChannelLoggerHeader());
        EXPECT_EQ(device->FRequest.Code.load(), drIdle) << item;
        EXPECT_EQ(done.size(), 1u);
    }
    EXPECT_TRUE(emulator.frames().empty());
}

// A new list is collected apart from the map and takes its place only when it is complete. A break
// therefore leaves the old pages whole, and the cursor stays where it was so that the list can
// continue.
TEST_F(Logger, ListThatBreaksOffKeepsTheListBefore)
{
    RunList(drChanLoggerHeaders);
    // A copy, since the map itself is to be compared with its former state later.
    const TChanPageMap before = device->FChanPages;
    ASSERT_FALSE(before.empty());
    // The meter stops answering in the middle of the next list: the pages
    // of the first list stay, none of the second is stored.
    logger->setChanPages({{1, emu::LoggerResponder::makeChanPage(3, "New", 9, true, false)}});
    // The last two values say how often the fault strikes and how many answers pass before it:
    // here 5 good ones, then silence until the faults are cleared.
    emulator.setFault(dcChanLoggerHeader, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1, 5});
    device->FRequest.Item = 1;
    device->FRequest.Code = drChanLoggerHeaders;
    // Five steps succeed and move the cursor from 1 to 6; the other two fail and leave it there.
    for (int i = 0; i < 7; ++i)
        Step(drChanLoggerHeaders);
    EXPECT_EQ(device->FRequest.Code.load(), drChanLoggerHeaders);
    EXPECT_EQ(device->FChanPages, before);
    // Once the meter answers again the list goes on where it stopped.
    emulator.clearFaults();
    const int item = device->FRequest.Item;
    EXPECT_EQ(item, 6);
    while (device->FRequest.Code == drChanLoggerHeaders)
        Step(drChanLoggerHeaders);
    // The finished list replaces the whole map, so the pages of the first list that the meter no
    // longer has are gone too.
    EXPECT_EQ(keysOf(device->FChanPages), std::vector<int>{1});
}

// ---------------------------------------------------------------- channel pages

class LoggerPages : public Logger, public ::testing::WithParamInterface<uint8_t> {};

// Lists the pages first, then reads each one in use and compares header, points and digital values
// byte for byte with the meter's copy. The run over all models covers both ways through
// ReadChanPage.
TEST_P(LoggerPages, EveryPageReadsAsTheMeterKeepsIt)
{
    UseType(GetParam());
    RunList(drChanLoggerHeaders);
    const emu::LoggerChanPages pages = logger->chanPages();
    for (int n : chanPagesInUse(pages)) {
        SCOPED_TRACE(n);
        ReadChanPage(n);
        const TNotebookChan09& page = device->FChanPages[uint8_t(n)];
        EXPECT_EQ(headerOf(page), pages.at(n).header);
        EXPECT_EQ(pointBytes(page), pages.at(n).points);
        EXPECT_EQ(digitalBytes(page), pages.at(n).digital);
        EXPECT_EQ(done.back(), n);
    }
    // 36 followed 11 on exactly the models with digital page values.
    const auto asked = logger->asked();
    // Compares the requests the meter counted with the model's ability, so a needless second
    // request fails the test as surely as a missing one.
    EXPECT_EQ(asked.extraPages > 0, profile.digitalPageValues);
    // The 17-character name and the Cyrillic one come back whole.
    EXPECT_EQ(device->FChanPages[7].nameText(), "Seventeen chars!!");
    EXPECT_EQ(device->FChanPages[40].nameText(), QString::fromUtf8("Подъезд 4"));
    // A page kept without a date comes back with the marker value as its year.
    EXPECT_EQ(device->FChanPages[3].Year, NoDateYear);
}

INSTANTIATE_TEST_SUITE_P(Types, LoggerPages, ::testing::Values(24, 120, 136, 144, 145, 146));

TEST_F(Logger, ShortNamesChangeOnlyTheHeaderBytesThatCame)
{
    // The name is then sent only up to its closing zero. The header has 18 bytes before the name
    // and 17 for the name: "Page 1" and its zero fill 7 of these, so 25 bytes come and the last 10
    // must keep what they held.
    logger->setShortNames(true);
    RunList(drChanLoggerHeaders);
    // A name that the window has changed since the list: a page read whose
    // name comes short keeps the rest of the field.
    TNotebookChan09& listed = device->FChanPages[1];
    // Filled with a letter that the meter's name does not contain, so the bytes that did not come
    // can be told from those that did.
    listed.Name.fill('x');
    ReadChanPage(1);
    const QByteArray header = logger->chanPages().at(1).header;
    const QByteArray got = headerOf(device->FChanPages[1]);
    EXPECT_EQ(got.left(18 + 7), header.left(18 + 7)) << "\"Page 1\" and its zero";
    EXPECT_EQ(got.mid(25), QByteArray(10, 'x'));
}

// Describes an answer by its parts. The device sees only the total length and the count, and has
// to work out the header length as the total less 3 bytes per point.
struct PageAnswerCase {
    const char* name;
    int m;            // data byte 1
    int headerPart;   // header bytes in the answer, byte 0 (m) included
    int pointBytes;   // bytes after the header part
    enum { Stored, Empty, Refused } outcome;
};

void PrintTo(const PageAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoggerPageAnswer : public Logger, public ::testing::WithParamInterface<PageAnswerCase> {};

// Sends an answer built to measure and checks one of three outcomes: the page stored, stored as
// empty, or refused with the old page untouched.
TEST_P(LoggerPageAnswer, OnlyAConsistentAnswerIsStored)
{
    const PageAnswerCase& c = GetParam();
    emulator.setHandler(dcChanLoggerPage, [c](const emu::Request&) {
        // The header bytes are 0x40 plus their position and the point bytes count up from 1, so
        // the checks can compute what each place must hold and notice a shift by one byte.
        QByteArray p(1, char(c.m));
        for (int i = 1; i < c.headerPart; ++i)
            p.append(char(0x40 + i));
        for (int i = 0; i < c.pointBytes; ++i)
            p.append(char(i + 1));
        return answerWith(p);
    });
    // The page as the list and an earlier read left it.
    TNotebookChan09 before = PageOf(3, "Listed name");
    // Digital values from an earlier read, to see which outcomes keep them and which drop them.
    before.AddPoints.assign(3, {40, 0x7F, 0});
    device->FChanPages[5] = before;
    device->FRequest.Item = 5;
    device->FRequest.Code = drChanLoggerPage;
    // Called directly with its result left aside, because it differs between the outcomes below.
    device->ReadChannelLoggerPage();
    const TNotebookChan09& page = device->FChanPages[5];
    switch (c.outcome) {
    case PageAnswerCase::Stored: {
        EXPECT_EQ(device->FRequest.Code.load(), drIdle);
        EXPECT_EQ(done, std::vector<int>{5});
        ASSERT_EQ(page.Points.size(), std::size_t(c.m));
        EXPECT_EQ(page.PointCount, c.m);
        EXPECT_EQ(page.Points[0].Level, 1);
        // The third byte of the last point has the number 3 times the count. For 127 points that
        // is 381, which is 125 in one byte; both sides are cut the same way.
        EXPECT_EQ(uint8_t(page.Points[std::size_t(c.m - 1)].VA), uint8_t(3 * c.m));
        const QByteArray header = headerOf(page);
        const QByteArray old = headerOf(before);
        for (int i = 1; i < 35; ++i)
            EXPECT_EQ(uint8_t(header[i]), i < c.headerPart ? 0x40 + i : uint8_t(old[i])) << i;
        // Digital values are not part of this answer.
        EXPECT_EQ(page.AddPoints, before.AddPoints);
        break;
    }
    case PageAnswerCase::Empty:
        EXPECT_EQ(device->FRequest.Code.load(), drIdle);
        EXPECT_EQ(done, std::vector<int>{5});
        // Zero points make a valid answer: the page stays in the map but loses its points and also
        // its digital values, which a stored page would have kept.
        EXPECT_EQ(page.PointCount, 0);
        EXPECT_TRUE(page.Points.empty());
        EXPECT_TRUE(page.AddPoints.empty());
        // Header bytes that came are taken when the header part is whole
        // enough; the others keep their values.
        for (int i = 1; i < 35; ++i) {
            // A header part below 18 bytes is not taken at all. An answer of the count alone is
            // therefore accepted and changes nothing else in the header.
            const bool taken = c.headerPart >= 18 && i < c.headerPart;
            EXPECT_EQ(uint8_t(headerOf(page)[i]), taken ? 0x40 + i : uint8_t(headerOf(before)[i])) << i;
        }
        break;
    case PageAnswerCase::Refused:
        EXPECT_EQ(statuses.last(), "Device error");
        // Refusal counts as one failure, keeps the code so that the page is asked again, and
        // completes nothing.
        EXPECT_EQ(device->FFailCount, 1);
        EXPECT_EQ(device->FRequest.Code.load(), drChanLoggerPage);
        EXPECT_TRUE(done.empty());
        EXPECT_EQ(page, before);
        break;
    }
}

// The borders are a header part of 18 and of 35 bytes and a count of 127. With 2 points, 23 bytes
// leave 17 for the header and 42 leave 36, so both are refused; 127 points take 381 bytes after
// the header.
INSTANTIATE_TEST_SUITE_P(
    Answers, LoggerPageAnswer,
    ::testing::Values(PageAnswerCase{"TwoPointsShortestHeader", 2, 18, 6, PageAnswerCase::Stored},
                      PageAnswerCase{"TwoPointsWholeHeader", 2, 35, 6, PageAnswerCase::Stored},
                      PageAnswerCase{"MostPoints", 127, 35, 381, PageAnswerCase::Stored},
                      PageAnswerCase{"HeaderOneByteShort", 2, 17, 6, PageAnswerCase::Refused},
                      PageAnswerCase{"HeaderOneByteLong", 2, 36, 6, PageAnswerCase::Refused},
                      PageAnswerCase{"CountAboveTheLargest", 128, 35, 20, PageAnswerCase::Refused},
                      PageAnswerCase{"CountBeyondTheAnswer", 200, 35, 20, PageAnswerCase::Refused},
                      PageAnswerCase{"NoPoints", 0, 35, 0, PageAnswerCase::Empty},
                      PageAnswerCase{"NoPointsOnlyTheCount", 0, 1, 0, PageAnswerCase::Empty},
                      PageAnswerCase{"NoPointsButBytesBeyond", 0, 35, 6, PageAnswerCase::Refused}),
    [](const ::testing::TestParamInfo<PageAnswerCase>& i) { return std::string(i.param.name); });

// No list has been read before, so the page has no entry yet; reading it must create one, and that
// one only.
TEST_F(Logger, PageReadOfAPageMissingFromTheMapInsertsIt)
{
    ASSERT_TRUE(device->FChanPages.empty());
    ReadChanPage(2);
    EXPECT_EQ(keysOf(device->FChanPages), std::vector<int>{2});
    EXPECT_EQ(device->FChanPages[2].Points.size(), 30u);
}

// Between the two requests the new points are visible nowhere: the map is as the list left it and
// nothing has completed. Only the second answer stores points and digital values together, so a
// reader of the map never meets new points with old values.
TEST_F(Logger, DigitalModelsKeepThePageBackUntilItsDigitalValuesCame)
{
    UseType(145);
    RunList(drChanLoggerHeaders);
    done.clear();
    // The copy serves both halves of the test: first as the state while page 1 is held back, then
    // as the state page 2 must keep when its second request fails.
    const TChanPageMap listed = device->FChanPages;
    device->FRequest.Item = 1;
    device->FRequest.Code = drChanLoggerPage;
    ASSERT_TRUE(device->ReadChannelLoggerPage());
    EXPECT_EQ(device->FRequest.Code.load(), drChanLoggerPage);
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(device->PageAwaitingDigitalValues(), 1);
    EXPECT_EQ(device->FChanPages, listed);
    device->FRequest.Code = drExtraLoggerPage;
    ASSERT_TRUE(device->ReadExtraLoggerPage());
    EXPECT_EQ(device->PageAwaitingDigitalValues(), 0);
    EXPECT_EQ(done, std::vector<int>{1});
    EXPECT_EQ(device->FChanPages[1].Points.size(), 12u);
    EXPECT_EQ(digitalBytes(device->FChanPages[1]), logger->chanPages().at(1).digital);

    // The digital read breaking off leaves the page as the list had it.
    device->FRequest.Item = 2;
    device->FRequest.Code = drChanLoggerPage;
    ASSERT_TRUE(device->ReadChannelLoggerPage());
    // The answer breaks off after 7 bytes. The points of page 2 have already been received at this
    // time, but they must not reach the map alone.
    emulator.setFault(dcExtraLoggerPage, {emu::FaultKind::CutData, 7});
    device->FRequest.Code = drExtraLoggerPage;
    EXPECT_FALSE(device->ReadExtraLoggerPage());
    EXPECT_EQ(device->FChanPages[2], listed.at(2));
}

struct ExtraCase {
    const char* name;
    int points;          // Points of the page
    int oldAddPoints;    // AddPoints before
    int flag;            // data byte 1
    int triples;         // triples in the answer
    int expectedSize;    // AddPoints after
    int replaced;        // entries taken from the answer
};

void PrintTo(const ExtraCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoggerExtra : public Logger, public ::testing::WithParamInterface<ExtraCase> {};

// Calls the second request on its own for a page already in the map. The number of entries
// afterwards follows the points of the page, whatever number of triples the answer brings.
TEST_P(LoggerExtra, DigitalValuesFitThePoints)
{
    const ExtraCase& c = GetParam();
    UseType(120);
    emulator.setHandler(dcExtraLoggerPage, [c](const emu::Request&) {
        QByteArray p(1, char(c.flag));
        for (int i = 0; i < c.triples; ++i)
            p += QByteArray::fromRawData("\x1E\x6E\x11", 3);
        return answerWith(p);
    });
    TNotebookChan09 page = PageOf(c.points);
    page.AddPoints.assign(std::size_t(c.oldAddPoints), {7, 8, 9});
    device->FChanPages[4] = page;
    device->FRequest.Item = 4;
    device->FRequest.Code = drExtraLoggerPage;
    ASSERT_TRUE(device->ReadExtraLoggerPage());
    EXPECT_EQ(device->FRequest.Code.load(), drIdle);
    const TNotebookChan09& got = device->FChanPages[4];
    ASSERT_EQ(int(got.AddPoints.size()), c.expectedSize);
    for (int i = 0; i < c.expectedSize; ++i) {
        // The expected entry has three sources, the later one winning: the "no measurement" value
        // for new places, the old entry where there was one, and the answer as far as its triples
        // reach.
        TNotebookChanAddPoint want = i < c.oldAddPoints ? TNotebookChanAddPoint{7, 8, 9} : TNotebookChanAddPoint::NoMeasurement;
        if (i < c.replaced)
            want = {0x1E, 0x6E, 0x11};
        EXPECT_EQ(got.AddPoints[std::size_t(i)], want) << i;
    }
    EXPECT_EQ(got.Points, page.Points);
}

// With 5 points and 2 triples, places 0 and 1 come from the answer and the other 3 are old entries
// or "no measurement". A flag of 0 means that the answer holds no values: the 6 old entries then
// stay, although the page has only 3 points.
INSTANTIATE_TEST_SUITE_P(
    Answers, LoggerExtra,
    ::testing::Values(ExtraCase{"AsManyAsPoints", 4, 0, 1, 4, 4, 4},
                      ExtraCase{"FewerTriplesThanPoints", 5, 0, 1, 2, 5, 2},
                      ExtraCase{"FewerTriplesKeepTheOldOnes", 5, 5, 1, 2, 5, 2},
                      ExtraCase{"ExtraTriplesAreIgnored", 2, 0, 1, 6, 2, 2},
                      ExtraCase{"LongerAddPointsAreCut", 3, 6, 1, 1, 3, 1},
                      ExtraCase{"NoValuesLeaveThePage", 3, 6, 0, 3, 6, 0},
                      ExtraCase{"NoTriplesAtAll", 3, 0, 1, 0, 3, 0}),
    [](const ::testing::TestParamInfo<ExtraCase>& i) { return std::string(i.param.name); });

TEST_F(Logger, DigitalValuesAreReadInPiecesAndAShortPieceSaysHowFarItGot)
{
    // The broken answer must be logged with both numbers, the bytes received and the bytes
    // expected, and it leaves the code in place for another try.
    UseType(120);
    host.visible = true;
    emulator.setFault(dcExtraLoggerPage, {emu::FaultKind::CutData, 23});
    device->FRequest.Item = 1;
    device->FRequest.Code = drExtraLoggerPage;
    EXPECT_FALSE(device->ReadExtraLoggerPage());
    // Page 1 of 12 points: 2 + 36 + 1 data bytes; 23 came.
    const QString line = host.lines.filter("Loss of contact, it is received").value(0);
    EXPECT_TRUE(line.startsWith("Loss of contact, it is received  23 from 39: ")) << line.toStdString();
    EXPECT_EQ(statuses.last(), "Loss of contact");
    EXPECT_EQ(device->FRequest.Code.load(), drExtraLoggerPage);
    EXPECT_TRUE(host.lines.first().startsWith("<Reading of a additional logger page> Is transferred (1): "));
    EXPECT_TRUE(host.lines[1].startsWith("Answer header (1): "));
}

// A page number travels in one byte and starts at 1, so 256 would arrive as 0. Such a request ends
// at once with a status and a completion carrying the refused number, before a frame is sent.
TEST_F(Logger, PageNumbersTheWireCannotCarryAreRefused)
{
    UseType(120);
    for (int code : {drChanLoggerPage, drExtraLoggerPage, drSpecLoggerPage}) {
        for (int item : {0, 256, 300, -1}) {
            done.clear();
            device->FRequest.Item = item;
            // A valid range, so that the spectrum request can only fail because of its page
            // number.
            device->FRequest.FreqFrom = 70;
            device->FRequest.FreqTo = 80;
            device->FRequest.Code = code;
            EXPECT_TRUE(Step(code));
            EXPECT_EQ(device->FRequest.Code.load(), drIdle);
            EXPECT_EQ(done, std::vector<int>{item});
            EXPECT_EQ(statuses.last(), QString("Incorrect page number %1").arg(item));
        }
    }
    // Spectrum pages end at 110.
    device->FRequest.Item = 111;
    device->FRequest.Code = drSpecLoggerPage;
    device->ReadSpectrumLoggerPage();
    EXPECT_EQ(statuses.last(), "Incorrect page number 111");
    // Neither a frame nor a map entry may come from a refused number; an entry could arise merely
    // from looking it up with operator[].
    EXPECT_TRUE(emulator.frames().empty());
    EXPECT_TRUE(device->FChanPages.empty());
    EXPECT_TRUE(device->FSpecPages.empty());
}

// ---------------------------------------------------------------- spectrum pages

struct SpecRangeCase {
    // A page, its range with both ends included, and the blocks expected for it, whose ends are
    // not included.
    int page;
    int from;
    int to;
    std::vector<std::pair<int, int>> blocks;   // first and end MHz of each
};

class LoggerSpecRange : public Logger, public ::testing::WithParamInterface<SpecRangeCase> {};

// The meter gets one page with exactly the asked range, so its levels must equal the joined
// blocks. There are 8 levels per MHz and both ends count: 70 to 130 is 61 MHz and 488 levels.
TEST_P(LoggerSpecRange, BlocksCoverTheRangeWithBothEndsAndLevelsMatch)
{
    const SpecRangeCase& c = GetParam();
    logger->setSpecPages({{c.page, emu::LoggerResponder::makeSpecPage(c.from, c.to, 1, "Range", c.page, true)}});
    const int steps = ReadSpecPage(c.page, c.from, c.to);
    EXPECT_EQ(steps, int(c.blocks.size()));
    EXPECT_EQ(BlockFramesMHz(), c.blocks);
    const TNotebookSpectrum09& page = device->FSpecPages[int8_t(c.page)];
    EXPECT_EQ(page.Levels, logger->specPages().at(c.page).levels);
    EXPECT_EQ(page.Levels.size(), std::size_t(8 * (c.to - c.from + 1)));
    EXPECT_EQ(done, std::vector<int>{c.page});
    EXPECT_EQ(device->FRequest.Code.load(), drIdle);
    EXPECT_EQ(statuses.last(), "Reading of a spectrum data logger is successfully completed");
    EXPECT_EQ(progress.back(), 0);
}

// A block spans at most 20 MHz. 70 to 89 fits one block exactly, while 70 to 90 needs a second one
// for the single MHz 90, because the upper end belongs to the range.
INSTANTIATE_TEST_SUITE_P(
    Ranges, LoggerSpecRange,
    ::testing::Values(SpecRangeCase{1, 70, 130, {{70, 90}, {90, 110}, {110, 130}, {130, 131}}},
                      SpecRangeCase{2, 70, 75, {{70, 76}}},
                      SpecRangeCase{3, 70, 90, {{70, 90}, {90, 91}}},
                      SpecRangeCase{4, 70, 89, {{70, 90}}},
                      SpecRangeCase{110, 899, 900, {{899, 901}}}));

TEST_F(Logger, WholeRangeTakesFortyFiveBlocks)
{
    // 5 to 900 is 896 MHz. 44 blocks of 20 reach 885, the 45th takes the remaining 16 and ends at
    // 901; 896 times 8 gives the 7168 levels.
    const int steps = ReadSpecPage(2, 5, 900);
    EXPECT_EQ(steps, 45);
    EXPECT_EQ(BlockFramesMHz().back(), std::make_pair(885, 901));
    EXPECT_EQ(device->FSpecPages[2].Levels.size(), 7168u);
    EXPECT_EQ(device->FSpecPages[2].Levels, logger->specPages().at(2).levels);
}

// The status names the last MHz read, not the end in the frame: the block asked as 90 to 110 is
// shown as 90 to 109.
TEST_F(Logger, BlockStatusShowsItsMHz)
{
    ReadSpecPage(7, 90, 110);
    // "###0.0##" with the system's decimal separator.
    const QString sep = QLocale().decimalPoint();
    const QString first = "Scanning of page 7 Spectrum Data Logger 90" + sep + "0-109" + sep + "0 MHz";
    const QString last = "Scanning of page 7 Spectrum Data Logger 110" + sep + "0-110" + sep + "0 MHz";
    EXPECT_TRUE(statuses.contains(first)) << statuses.join('|').toStdString();
    EXPECT_TRUE(statuses.contains(last)) << statuses.join('|').toStdString();
}

TEST_F(Logger, LevelsTakeTheirHighBitsFromTheWord)
{
    // 10 bytes make one MHz: the low bytes of 8 points, then a word, low byte first, with two high
    // bits for each point. The range of 100 to 100 asks for exactly one MHz, so the fixed answer
    // has the right length.
    emulator.setHandler(dcSpecLoggerPage, [](const emu::Request&) {
        // One MHz: low bytes 0x34, 0 ... 0 and the word 0xC002: high bits 2
        // for point 0 and 3 for point 7.
        return answerWith(QByteArray::fromHex("340000000000000002C0"));
    });
    ReadSpecPage(5, 100, 100);
    const auto& levels = device->FSpecPages[5].Levels;
    ASSERT_EQ(levels.size(), 8u);
    EXPECT_EQ(levels[0], 2 * 256 + 0x34);
    EXPECT_EQ(levels[1], 0);
    EXPECT_EQ(levels[7], 3 * 256);
}

// A block must have 10 bytes for each MHz asked. The request for 470 to 476 expects 60 bytes and
// first gets 50; it is refused, nothing of it is kept, and the same block is asked again.
TEST_F(Logger, BlockOfAnotherLengthIsRefusedAndAskedAgain)
{
    // The first answer is one MHz short.
    auto first = std::make_shared<bool>(true);
    // The handler gets its own shared copy of the page, so its levels remain available for every
    // call and for the comparison at the end.
    auto real = std::make_shared<emu::LoggerSpecPage>(logger->specPages().at(3));
    emulator.setHandler(dcSpecLoggerPage, [first, real](const emu::Request& r) {
        const int from = uint8_t(r.params[1]) | (uint8_t(r.params[2]) << 8);
        const int end = uint8_t(r.params[3]) | (uint8_t(r.params[4]) << 8);
        QByteArray p;
        // Packs the levels in the meter's format, leaving out the last MHz on the first call only.
        for (int mhz = from; mhz < end - (*first ? 1 : 0); ++mhz) {
            int high = 0;
            for (int e = 0; e < 8; ++e) {
                const int v = real->levels[std::size_t((mhz - real->fmin) * 8 + e)];
                p.append(char(v & 0xFF));
                // Two high bits per point, moved up by two for each following one: a level of
                // 0x234 at point 0 gives the low byte 0x34 and the bits 10 at the bottom of the
                // word, point 7 fills the top two bits.
                high |= ((v >> 8) & 3) << (2 * e);
            }
            p.append(char(high & 0xFF));
            p.append(char(high >> 8));
        }
        *first = false;
        return answerWith(p);
    });
    const int steps = ReadSpecPage(3, 470, 475);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(statuses.contains("Device error"));
    EXPECT_EQ(BlockFramesMHz(), (std::vector<std::pair<int, int>>{{470, 476}, {470, 476}}));
    EXPECT_EQ(device->FSpecPages[3].Levels, real->levels);
}

TEST_F(Logger, PageIsStoredOnlyWhenItsLastBlockHasCome)
{
    // Recognisable old levels, which must survive until the whole page has come.
    device->FSpecPages[2].Levels = {1, 2, 3};
    // The fault strikes once, after 10 good answers.
    emulator.setFault(dcSpecLoggerPage, {emu::FaultKind::CutData, 50, 0, 0xFFFF, 1, 10});
    device->FRequest.Item = 2;
    device->FRequest.FreqFrom = 5;
    device->FRequest.FreqTo = 900;
    device->FRequest.Restart = true;
    device->FRequest.Code = drSpecLoggerPage;
    for (int i = 0; i < 11; ++i)
        device->ReadSpectrumLoggerPage();
    // Ten blocks went well, the eleventh broke off: the page still holds
    // what it held, and the read goes on from the block that failed.
    EXPECT_EQ(device->FSpecPages[2].Levels, (TNotebookSpectrum09PointSet{1, 2, 3}));
    EXPECT_EQ(device->FRequest.Code.load(), drSpecLoggerPage);
    while (device->FRequest.Code == drSpecLoggerPage)
        device->ReadSpectrumLoggerPage();
    const auto blocks = BlockFramesMHz();
    // The eleventh request failed and the twelfth repeats it. The 45 blocks of the page and this
    // one repetition make 46.
    EXPECT_EQ(blocks[10], blocks[11]);
    EXPECT_EQ(blocks.size(), 46u);
    EXPECT_EQ(device->FSpecPages[2].Levels, logger->specPages().at(2).levels);
}

// The flag may be set at any time during a read. The blocks collected so far are dropped and the
// read begins again at 70 MHz.
TEST_F(Logger, RestartInTheMiddleStartsThePageOver)
{
    device->FRequest.Item = 1;
    device->FRequest.FreqFrom = 70;
    device->FRequest.FreqTo = 130;
    device->FRequest.Restart = true;
    device->FRequest.Code = drSpecLoggerPage;
    device->ReadSpectrumLoggerPage();
    device->ReadSpectrumLoggerPage();
    // The device takes the flag back once it has acted on it; if it stayed set, each step would
    // begin again at the first block.
    EXPECT_FALSE(device->FRequest.Restart);
    device->FRequest.Restart = true;
    while (device->FRequest.Code == drSpecLoggerPage)
        device->ReadSpectrumLoggerPage();
    EXPECT_EQ(BlockFramesMHz(),
              (std::vector<std::pair<int, int>>{{70, 90}, {90, 110}, {70, 90}, {90, 110}, {110, 130}, {130, 131}}));
    EXPECT_EQ(device->FSpecPages[1].Levels, logger->specPages().at(1).levels);
}

// Blocks already collected belong to one page and one range. A change of either must start afresh
// by itself, or levels of page 1 would end up in page 7.
TEST_F(Logger, AnotherPageOrRangeStartsOverWithoutARestart)
{
    device->FRequest.Item = 1;
    device->FRequest.FreqFrom = 70;
    device->FRequest.FreqTo = 130;
    device->FRequest.Restart = true;
    device->FRequest.Code = drSpecLoggerPage;
    device->ReadSpectrumLoggerPage();
    // The window asks for page 7 without setting the restart flag.
    device->FRequest.Item = 7;
    device->FRequest.FreqFrom = 90;
    device->FRequest.FreqTo = 110;
    while (device->FRequest.Code == drSpecLoggerPage)
        device->ReadSpectrumLoggerPage();
    EXPECT_EQ(BlockFramesMHz(), (std::vector<std::pair<int, int>>{{70, 90}, {90, 110}, {110, 111}}));
    EXPECT_EQ(device->FSpecPages[7].Levels, logger->specPages().at(7).levels);
    // The read of page 1 was given up after one block, so nothing of it may appear in the map.
    EXPECT_EQ(device->FSpecPages.count(1), 0u);
}

TEST_F(Logger, PageReadLeavesTheSweepWhereItWas)
{
    // The sweep stands at 5 MHz, the first block of a page from 5 MHz.
    device->SetScanPos(40);
    ReadSpecPage(2, 5, 900);
    // The page read keeps its own place in the range and must not move the position of the
    // ordinary sweep.
    EXPECT_EQ(device->FScanPos, 40);
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(Logger, RangeTheFrameCannotCarryIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The borders travel in two bytes each, so a negative value or 70000 does not fit. NaN is
    // tried on both sides because any ordered comparison with it is false, and a check written the
    // wrong way round would let it through.
    for (auto [from, to] : {std::pair{80.0, 70.0}, std::pair{-5.0, 70.0}, std::pair{70.0, 70000.0},
                            std::pair{nan, 70.0}, std::pair{70.0, nan}}) {
        done.clear();
        device->FRequest.Item = 1;
        device->FRequest.FreqFrom = from;
        device->FRequest.FreqTo = to;
        device->FRequest.Code = drSpecLoggerPage;
        // Like a bad page number, a bad range ends the request with a completion and is no failed
        // exchange.
        EXPECT_TRUE(device->ReadSpectrumLoggerPage());
        EXPECT_EQ(statuses.last(), "Incorrect borders of scanning");
        EXPECT_EQ(done, std::vector<int>{1});
        EXPECT_EQ(device->FRequest.Code.load(), drIdle);
    }
    EXPECT_TRUE(emulator.frames().empty());
}

// ---------------------------------------------------------------- write job

TEST_F(Logger, WrittenPageReadsBackEqual)
{
    for (uint8_t type : {uint8_t(24), uint8_t(136), uint8_t(146)}) {
        SCOPED_TRACE(int(type));
        UseType(type);
        // Drops the pages of the model before, as the loop goes on with the same device.
        device->FChanPages.clear();
        const TNotebookChan09 page = PageOf(17, "Written");
        device->FChanPages[9] = page;
        device->FChanPages[1] = PageOf(3, "Rewritten");
        ASSERT_TRUE(device->QueuePageWrite(9));
        ASSERT_TRUE(device->QueuePageWrite(1));
        // Queuing a page again succeeds but adds nothing; the count stays at 2.
        ASSERT_TRUE(device->QueuePageWrite(9)) << "a page is queued once";
        EXPECT_EQ(device->FWritePageCount, 2);
        done.clear();
        // One call works through the whole queue and completes once, not once per page.
        ASSERT_TRUE(device->WriteLoggerPage());
        EXPECT_EQ(device->FWritePageCount, 0);
        EXPECT_EQ(done.size(), 1u);
        // Emptied so that the comparison below sees what the meter kept and not the pages put
        // there by the test.
        device->FChanPages.clear();
        ReadChanPage(9);
        ReadChanPage(1);
        EXPECT_EQ(headerOf(device->FChanPages[9]), headerOf(page));
        EXPECT_EQ(device->FChanPages[9].Points, page.Points);
        EXPECT_EQ(device->FChanPages[1].nameText(), "Rewritten");
    }
}

// A page is written in two exchanges: an announcement with the page and the bytes to reserve, then
// the data.
TEST_F(Logger, WriteFramesAndTheirTraffic)
{
    host.visible = true;
    device->FChanPages[6] = PageOf(0, "Empty");
    device->QueuePageWrite(6);
    ASSERT_TRUE(device->WriteLoggerPage());
    const auto frames = emulator.frames();
    ASSERT_EQ(frames.size(), 2u);
    // A page of no points reserves one block and is sent as 42 bytes.
    EXPECT_EQ(frames[0].raw, hex("5501050014067D006B"));
    // 6 bytes up to the page number, 35 of the header and one at the end make the 42 bytes.
    EXPECT_EQ(frames[1].raw.size(), 42);
    EXPECT_EQ(frames[1].raw.left(6), hex("550126001506"));
    EXPECT_EQ(frames[1].raw.mid(6, 35), device->FChanPages[6].headerBytes());
    EXPECT_TRUE(host.lines.first().startsWith("<Inquiring for page recording> It Is transferred}: 55 01 05 00 14 06"))
        << host.lines.first().toStdString();
    EXPECT_EQ(host.lines.filter("<Writing page> It Is transferred}: 55 01 26 00 15 06").size(), 1);
    EXPECT_EQ(statuses.first(), "Inquiring for Data Logger page recording 6...");
}

// A model, a number of points and the bytes that the announcement must reserve for them.
struct SizeCase {
    uint8_t type;
    int points;
    int size;
};

class LoggerReservedSize : public Logger, public ::testing::WithParamInterface<SizeCase> {};

// Memory is reserved in blocks of 125 bytes. On type 24, 30 points take 35 + 90 = 125 bytes and
// fill one block, 31 take 128 and need 250, and 127 take 416 and need 500. The figures for 120 and
// 136 fit a second part of 3 bytes per point rounded up separately: 31 points give 250 + 125 =
// 375.
TEST_P(LoggerReservedSize, AnnouncementReservesWholeBlocks)
{
    const SizeCase c = GetParam();
    UseType(c.type);
    device->FChanPages[3] = PageOf(c.points);
    device->QueuePageWrite(3);
    ASSERT_TRUE(device->WriteLoggerPage());
    const auto asked = logger->asked();
    ASSERT_EQ(asked.reserved.size(), 1u);
    EXPECT_EQ(asked.reserved[0].second, c.size);
    // Checks the table against the responder's own calculation, so the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(c.size, emu::LoggerResponder::reservedSize(c.points, c.type));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoggerReservedSize,
                         ::testing::Values(SizeCase{24, 0, 125}, SizeCase{120, 0, 125}, SizeCase{24, 30, 125},
                                           SizeCase{120, 30, 250}, SizeCase{136, 30, 250}, SizeCase{145, 30, 125},
                                           SizeCase{24, 31, 250}, SizeCase{136, 31, 375}, SizeCase{24, 127, 500},
                                           SizeCase{120, 127, 1000}));

TEST_F(Logger, FullMemoryRefusesThePageAndKeepsTheRestQueued)
{
    // Leaves room for one more block: page 20 takes it, and page 21 needs two.
    logger->setCapacity(logger->used() + 125);
    device->FChanPages[20] = PageOf(10);
    device->FChanPages[21] = PageOf(40);   // 250 bytes: no room
    device->FChanPages[22] = PageOf(2);
    for (int n : {20, 21, 22})
        device->QueuePageWrite(n);
    // Starts above zero to show that the page written successfully sets it back and that the
    // refusal does not raise it.
    device->FFailCount = 1;
    // The flag is global and outlives the device, so it is cleared before the job and again at the
    // end for the tests that follow.
    WriteOverflow = false;
    EXPECT_FALSE(device->WriteLoggerPage());
    EXPECT_TRUE(WriteOverflow.load());
    // The page that was refused stays first and the job stops there, so page 22 is not tried
    // either.
    EXPECT_EQ(device->FWritePageCount, 2);
    EXPECT_EQ(device->FWritePages[0], 21);
    EXPECT_EQ(device->FWritePages[1], 22);
    // The loss of connection is reported before the completion, although the meter did answer.
    EXPECT_EQ(events, QStringList({"lost", "done:128"}));
    EXPECT_EQ(device->FFailCount, 0) << "the page written before cleared it; the refusal is no failure";
    EXPECT_EQ(lost, 1);
    // The 7 pages the meter had at first and page 20.
    EXPECT_EQ(chanPagesInUse(logger->chanPages()).size(), 8u);
    WriteOverflow = false;
}

// A queued page that is missing from the map is no order to delete it; that takes the mark set by
// QueuePageDelete. Pages that can be neither written nor deleted are noted in FWriteRefused and
// skipped, and the job goes on.
TEST_F(Logger, DeletionOnlyWhereTheWindowAskedForIt)
{
    RunList(drChanLoggerHeaders);
    // Page 2 was deleted in the window, page 3 merely is not in the map.
    device->FChanPages.erase(2);
    device->FChanPages.erase(3);
    device->QueuePageDelete(2);
    device->QueuePageWrite(3);
    // Put into the queue directly, because QueuePageWrite does not take a number above 255.
    device->FWritePages[device->FWritePageCount++] = 300;
    device->FChanPages[12] = PageOf(30);
    // The count still says 30. Writing such a page would replace the meter's points with nothing,
    // so it is refused.
    device->FChanPages[12].Points.clear();   // a header without its points
    device->QueuePageWrite(12);
    emulator.clearRecords();
    device->FWriteRefused.clear();
    // Refused pages do not make the job fail; it returns true with an empty queue.
    ASSERT_TRUE(device->WriteLoggerPage());
    EXPECT_EQ(Commands(), std::vector<uint8_t>{dcDeleteLoggerPage});
    EXPECT_EQ(emulator.frames()[0].params, hex("0202"));
    EXPECT_EQ(device->FWriteRefused, (std::vector<int>{3, 300, 12}));
    EXPECT_TRUE(statuses.contains("Page is not in the list, it is not deleted 3"));
    EXPECT_TRUE(statuses.contains("Incorrect page number 300"));
    EXPECT_TRUE(statuses.contains("Page is not read completely, it is not recorded 12"));
    EXPECT_EQ(device->FWritePageCount, 0);
    const std::vector<int> left = chanPagesInUse(logger->chanPages());
    EXPECT_EQ(std::count(left.begin(), left.end(), 2), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), 3), 1);
    // The mark is cleared once the page is deleted, so it cannot act on a later job.
    EXPECT_FALSE(device->FDeletePages[2]);
    // Inside the job the deletion fires no completion of its own.
    EXPECT_EQ(done.size(), 2u);
}

TEST_F(Logger, FailedPageLeavesItFirstInTheQueue)
{
    for (int n : {30, 31, 32}) {
        device->FChanPages[uint8_t(n)] = PageOf(4);
        device->QueuePageWrite(n);
    }
    // Strikes once, after one good answer: page 30 is written, the data of page 31 gets no answer.
    emulator.setFault(dcWriteLoggerData, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, 1, 1});
    EXPECT_FALSE(device->WriteLoggerPage());
    EXPECT_EQ(device->FWritePageCount, 2);
    EXPECT_EQ(device->FWritePages[0], 31);
    EXPECT_EQ(device->FWritePages[1], 32);
    EXPECT_EQ(statuses.last(), "Loss of contact");
    EXPECT_TRUE(done.empty());
    // The next pass goes on with the page that failed.
    ASSERT_TRUE(device->WriteLoggerPage());
    EXPECT_EQ(device->FWritePageCount, 0);
    const auto asked = logger->asked();
    // Pages 30 and 31, then 31 once more and 32. The repeated page begins again with its
    // announcement, which makes 31 the third entry in the record.
    EXPECT_EQ(asked.announcements, 4);
    EXPECT_EQ(asked.reserved[2].first, 31);
}

// A deletion that fails stops the job with its page still first in the queue.
TEST_F(Logger, FailedDeletionEndsTheJobAsALossOfContact)
{
    logger->setDeleteRefused(true);
    device->QueuePageDelete(1);
    device->QueuePageDelete(2);
    EXPECT_FALSE(device->WriteLoggerPage());
    EXPECT_EQ(device->FWritePageCount, 2);
    EXPECT_EQ(device->FWritePages[0], 1);
    EXPECT_EQ(statuses.last(), "Loss of contact");
    EXPECT_TRUE(statuses.contains("Cannot to delete page"));
    // One failure is counted by the deletion itself and one by the job that ends because of it.
    EXPECT_EQ(device->FFailCount, 2);
}

TEST_F(Logger, EmptyQueueCompletesAtOnce)
{
    EXPECT_TRUE(device->WriteLoggerPage());
    EXPECT_EQ(done.size(), 1u);
    EXPECT_TRUE(emulator.frames().empty());
    // A count beyond the 256 places must be cut to the size of the queue. The zeros in it are no
    // page numbers, so each place is refused and nothing is sent.
    device->FWritePageCount = 999;   // more than the queue holds
    for (int& n : device->FWritePages)
        n = 0;
    EXPECT_TRUE(device->WriteLoggerPage());
    EXPECT_EQ(device->FWriteRefused.size(), 256u);
    EXPECT_TRUE(emulator.frames().empty());
}

TEST_F(Logger, QueueTakesOnlyNumbersTheWireCanCarry)
{
    EXPECT_FALSE(device->QueuePageWrite(0));
    EXPECT_FALSE(device->QueuePageDelete(256));
    // Fills the queue with each number a page can have, once.
    for (int n = 1; n <= 255; ++n)
        ASSERT_TRUE(device->QueuePageWrite(n));
    EXPECT_EQ(device->FWritePageCount, 255);
    // The last place gets a number that is there already, as the queue cannot fill up through
    // QueuePageWrite alone.
    device->FWritePages[255] = 7;
    device->FWritePageCount = 256;
    // Even with a full queue the request succeeds: page 8 has its place, and only its deletion
    // mark has to be set.
    EXPECT_TRUE(device->QueuePageDelete(8)) << "already queued";
    EXPECT_TRUE(device->FDeletePages[8]);
}

// ---------------------------------------------------------------- delete exchange

TEST_F(Logger, DeletionOnItsOwnShowsItsProgressAndCompletes)
{
    RunList(drChanLoggerHeaders);
    RunList(drSpecLoggerHeaders);
    // Only the steps of the deletion itself are compared below, not those of the lists before.
    progress.clear();
    device->FLoggerPage = 40;
    device->FRequest.Code = drDeleteChanPage;
    ASSERT_TRUE(device->DeleteLoggerPage(2));
    EXPECT_EQ(progress, (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(statuses.last(), "Inquiring for Data Logger page deleting 40...");
    device->FLoggerPage = 7;
    device->FRequest.Code = drDeleteSpecPage;
    ASSERT_TRUE(device->DeleteLoggerPage(3));
    // Two lists and two deletions, each with one completion.
    EXPECT_EQ(done.size(), 4u);
    // Later lists no longer hold them.
    RunList(drChanLoggerHeaders);
    RunList(drSpecLoggerHeaders);
    EXPECT_EQ(device->FChanPages.count(40), 0u);
    EXPECT_EQ(device->FSpecPages.count(7), 0u);
    EXPECT_EQ(device->FChanPages.size(), 6u);
    // The deletion starts no pause and clears no failure count.
    EXPECT_EQ(FindDeviceCommand(dcDeleteLoggerPage)->pacing, TPacing::Wait);
}

// As a step of a larger job the deletion leaves completion to that job. Its status is still shown,
// but with the job's progress of 33 unchanged instead of 0, 50 and 100.
TEST_F(Logger, DeletionInsideAWriteJobFiresNothingOfItsOwn)
{
    for (int code : {drWritePlan, drWriteLoggerPage}) {
        device->FRequest.Code = code;
        done.clear();
        progress.clear();
        device->FStatus.Progress = 33;
        device->FLoggerPage = 1;
        ASSERT_TRUE(device->DeleteLoggerPage(2));
        EXPECT_TRUE(done.empty());
        EXPECT_EQ(progress, std::vector<int>{33});
    }
}

// The exchange itself succeeds and the meter says no. This counts as a failure like a broken
// exchange: nothing completes and the code stays.
TEST_F(Logger, RefusedDeletionIsAFailure)
{
    logger->setDeleteRefused(true);
    device->FLoggerPage = 1;
    device->FRequest.Code = drDeleteChanPage;
    EXPECT_FALSE(device->DeleteLoggerPage(2));
    EXPECT_EQ(statuses.last(), "Cannot to delete page");
    EXPECT_EQ(device->FFailCount, 1);
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(device->FRequest.Code.load(), drDeleteChanPage);
}

TEST_F(Logger, KindOutsideTheExchangeSendsNothing)
{
    // Only the kinds 1 to 3 exist, 1 being a plan. Anything else is ignored and reported as
    // success.
    for (int kind : {0, 4, -1}) {
        device->FLoggerPage = 1;
        EXPECT_TRUE(device->DeleteLoggerPage(kind));
    }
    // A number the wire cannot carry is refused before anything is sent.
    device->FLoggerPage = 256;
    // Called directly, a bad page number gives false. The request form below instead ends the
    // request with a completion, so that it is not repeated for ever.
    EXPECT_FALSE(device->DeleteLoggerPage(2));
    EXPECT_EQ(statuses.last(), "Cannot to delete page");
    EXPECT_TRUE(emulator.frames().empty());
    // Requests 27 and 28 end such a request at once.
    for (auto [code, number] : {std::pair{drDeleteChanPage, 256}, std::pair{drDeleteSpecPage, 111},
                                std::pair{drDeleteChanPage, 0}}) {
        done.clear();
        device->FLoggerPage = number;
        device->FRequest.Code = code;
        device->DeletePageRequest(code == drDeleteChanPage ? 2 : 3);
        EXPECT_EQ(statuses.last(), QString("Incorrect page number %1").arg(number));
        EXPECT_EQ(device->FRequest.Code.load(), drIdle);
        EXPECT_EQ(done.size(), 1u);
    }
    EXPECT_TRUE(emulator.frames().empty());
}

// The answer of a plan deletion on a one-piece meter comes late: its header
// is read on once more, from the byte where the first read stopped.
struct SlowDeleteCase {
    const char* name;
    uint8_t type;
    int kind;
    int slowMs;        // the meter's delay before a plan deletion answers
    emu::Fault fault;
    bool ok;
};

void PrintTo(const SlowDeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds its own device instead of using the Logger fixture, because the timing has to be given
// when the device is created.
class LoggerSlowDelete : public ::testing::TestWithParam<SlowDeleteCase> {};

// The first header read gives up after about 600 ms. Only a plan deletion on a one-piece meter
// reads on once more, so an answer complete at 900 or 1000 ms succeeds there and fails for a page,
// or for a two-piece meter.
TEST_P(LoggerSlowDelete, HeaderIsReadOnceMoreOnlyWhereTheMeterIsSlow)
{
    const SlowDeleteCase& c = GetParam();
    emu::RqEmulator emulator;
    ASSERT_TRUE(emulator.ok());
    emulator.setDeviceType(c.type);
    emu::LoggerResponder logger(emulator, emu::profileFor(c.type));
    logger.setSlowPlanDeleteMs(c.slowMs);
    emulator.setFault(dcDeleteLoggerPage, c.fault);
    // A header read gives up after about 600 ms; the answers come at about
    // 900 or 1000 ms, well inside a second read and the 3 s of a slow one.
    Timing timing = devtest::fastTiming();
    // Long enough that the delays of the cases fall clearly into the second read and not near the
    // border of the first.
    timing.readConstantMs = 600;
    TRQDeviceInterface device(timing);
    devtest::FakeHost host;
    device.SetHost(&host);
    device.CreateComm();
    device.FComm->SetPortName(emulator.portPath());
    device.FComm->Connect();
    device.FDeviceType = c.type;
    int done = 0;
    device.OnJobDone = [&done](int) { ++done; };
    device.FLoggerPage = 3;
    // The code must suit the kind, since it decides whether the deletion stands alone or is a step
    // of the plan write job.
    device.FRequest.Code = c.kind == 1 ? drWritePlan : drDeleteChanPage;
    EXPECT_EQ(device.DeleteLoggerPage(c.kind), c.ok);
    // A plan deletion is a step of the plan write job, which completes.
    EXPECT_EQ(done, c.ok && c.kind != 1 ? 1 : 0);
    EXPECT_EQ(device.FFailCount, c.ok ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoggerSlowDelete,
    ::testing::Values(
        SlowDeleteCase{"PlanOnOnePieceMeterWaitsForTheWholeHeader", 145, 1, 900, {}, true},
        SlowDeleteCase{"SecondReadTakesOnlyTheMissingBytes", 146, 1, 0, {emu::FaultKind::PauseMidAnswer, 2, 1000}, true},
        SlowDeleteCase{"PageOnOnePieceMeterDoesNotWait", 145, 2, 0, {emu::FaultKind::PauseMidAnswer, 2, 1000}, false},
        SlowDeleteCase{"PlanOnTwoPieceMeterDoesNotWait", 24, 1, 0, {emu::FaultKind::PauseMidAnswer, 2, 1000}, false},
        SlowDeleteCase{"SilentMeterStillFails", 144, 1, 0, {emu::FaultKind::NoAnswer}, false}),
    [](const ::testing::TestParamInfo<SlowDeleteCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- faults of every command

struct CommandFaultCase {
    // One kind of damage to one command's answer, and the status text it must lead to.
    const char* name;
    int code;
    uint8_t command;
    emu::Fault fault;
    const char* text;
};

void PrintTo(const CommandFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoggerCommandFault : public Logger, public ::testing::WithParamInterface<CommandFaultCase> {};

// Every case goes through the same checks: the step fails, one failure is counted, the code stays
// for another try, nothing completes and both maps are as before.
TEST_P(LoggerCommandFault, AnswerThatCannotBeTrustedStoresNothing)
{
    const CommandFaultCase& c = GetParam();
    UseType(120);
    // What earlier reads left in the maps.
    device->FChanPages[1] = PageOf(12, "Before");
    device->FChanPages[2] = PageOf(3, "Second");
    device->FSpecPages[1].FMin = 70;
    device->FSpecPages[1].FMax = 130;
    device->FSpecPages[1].Levels = {5, 6, 7};
    const TChanPageMap chan = device->FChanPages;
    const TSpecPageMap spec = device->FSpecPages;
    done.clear();
    events.clear();
    // Everything any of the requests could need is set for all cases: a queued page, the page to
    // delete, an item, and a range with its restart flag. Step then uses the part that belongs to
    // its code.
    device->QueuePageWrite(1);
    device->FLoggerPage = 1;
    device->FRequest.Item = 1;
    device->FRequest.FreqFrom = 70;
    device->FRequest.FreqTo = 130;
    device->FRequest.Restart = true;
    device->FRequest.Code = c.code;
    device->FFailCount = 0;
    // Set last, just before the step, so that the preparations cannot use up the fault.
    emulator.setFault(c.command, c.fault);
    EXPECT_FALSE(Step(c.code));
    EXPECT_EQ(statuses.last(), c.text);
    EXPECT_EQ(device->FFailCount, 1);
    EXPECT_EQ(device->FRequest.Code.load(), c.code);
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(device->FChanPages, chan);
    EXPECT_EQ(device->FSpecPages, spec);
    // The page whose writing failed must still be in the queue, or it would be lost without
    // notice.
    if (c.code == drWriteLoggerPage) {
        EXPECT_EQ(device->FWritePageCount, 1);
        EXPECT_EQ(device->FWritePages[0], 1);
    }
    // A damaged answer must not be taken for the meter's report that its memory is full.
    EXPECT_FALSE(WriteOverflow.load());
}

const emu::Fault kShort{emu::FaultKind::ShortHeader, 3};
const emu::Fault kZero{emu::FaultKind::ZeroLength};
const emu::Fault kCut{emu::FaultKind::CutData, 2};
const emu::Fault kBadCheck{emu::FaultKind::BadCheck};
const emu::Fault kOversized{emu::FaultKind::OversizedLength, 0, 0, 0x7FFF};
// The same kind of fault puts any given value into the length field, so it also serves for lengths
// that are too small.
const emu::Fault kUndersized{emu::FaultKind::OversizedLength, 0, 0, 1};

// The texts follow the sort of damage: bytes that do not come, or a length of zero, give "Loss of
// contact"; a whole answer with a wrong check gives "Bad CRC"; a length that does not suit the
// command gives "Device error". A length of 2 leaves no room for the data byte that carries the
// count, the flag or the verdict.
INSTANTIATE_TEST_SUITE_P(
    Faults, LoggerCommandFault,
    ::testing::Values(
        CommandFaultCase{"ChanHeaderShort", drChanLoggerHeaders, dcChanLoggerHeader, kShort, "Loss of contact"},
        CommandFaultCase{"ChanHeaderCut", drChanLoggerHeaders, dcChanLoggerHeader, kCut, "Loss of contact"},
        CommandFaultCase{"ChanHeaderBadCheck", drChanLoggerHeaders, dcChanLoggerHeader, kBadCheck, "Bad CRC"},
        CommandFaultCase{"ChanHeaderOversized", drChanLoggerHeaders, dcChanLoggerHeader, kOversized, "Device error"},
        CommandFaultCase{"ChanHeaderUndersized", drChanLoggerHeaders, dcChanLoggerHeader, {emu::FaultKind::OversizedLength, 0, 0, 37}, "Device error"},
        CommandFaultCase{"ChanPageZero", drChanLoggerPage, dcChanLoggerPage, kZero, "Loss of contact"},
        CommandFaultCase{"ChanPageCut", drChanLoggerPage, dcChanLoggerPage, kCut, "Loss of contact"},
        CommandFaultCase{"ChanPageBadCheck", drChanLoggerPage, dcChanLoggerPage, kBadCheck, "Bad CRC"},
        CommandFaultCase{"ChanPageOversized", drChanLoggerPage, dcChanLoggerPage, kOversized, "Device error"},
        CommandFaultCase{"ChanPageNoCount", drChanLoggerPage, dcChanLoggerPage, {emu::FaultKind::OversizedLength, 0, 0, 2}, "Device error"},
        CommandFaultCase{"ExtraZero", drExtraLoggerPage, dcExtraLoggerPage, kZero, "Loss of contact"},
        CommandFaultCase{"ExtraShort", drExtraLoggerPage, dcExtraLoggerPage, kShort, "Loss of contact"},
        CommandFaultCase{"ExtraBadCheck", drExtraLoggerPage, dcExtraLoggerPage, kBadCheck, "Bad CRC"},
        CommandFaultCase{"ExtraNoFlag", drExtraLoggerPage, dcExtraLoggerPage, {emu::FaultKind::OversizedLength, 0, 0, 2}, "Device error"},
        CommandFaultCase{"SpecHeaderCut", drSpecLoggerHeaders, dcSpecLoggerHeader, kCut, "Loss of contact"},
        CommandFaultCase{"SpecHeaderBadCheck", drSpecLoggerHeaders, dcSpecLoggerHeader, kBadCheck, "Bad CRC"},
        CommandFaultCase{"SpecHeaderUndersized", drSpecLoggerHeaders, dcSpecLoggerHeader, kUndersized, "Device error"},
        CommandFaultCase{"BlockShort", drSpecLoggerPage, dcSpecLoggerPage, kShort, "Loss of contact"},
        CommandFaultCase{"BlockCut", drSpecLoggerPage, dcSpecLoggerPage, kCut, "Loss of contact"},
        CommandFaultCase{"BlockBadCheck", drSpecLoggerPage, dcSpecLoggerPage, kBadCheck, "Bad CRC"},
        CommandFaultCase{"BlockOversized", drSpecLoggerPage, dcSpecLoggerPage, kOversized, "Device error"},
        CommandFaultCase{"AnnouncementShort", drWriteLoggerPage, dcWriteLoggerRequest, kShort, "Loss of contact"},
        CommandFaultCase{"AnnouncementZero", drWriteLoggerPage, dcWriteLoggerRequest, kZero, "Loss of contact"},
        CommandFaultCase{"AnnouncementBadCheck", drWriteLoggerPage, dcWriteLoggerRequest, kBadCheck, "Bad CRC"},
        CommandFaultCase{"AnnouncementNoVerdict", drWriteLoggerPage, dcWriteLoggerRequest, {emu::FaultKind::OversizedLength, 0, 0, 2}, "Device error"},
        CommandFaultCase{"PageDataCut", drWriteLoggerPage, dcWriteLoggerData, kCut, "Loss of contact"},
        CommandFaultCase{"PageDataBadCheck", drWriteLoggerPage, dcWriteLoggerData, kBadCheck, "Bad CRC"},
        CommandFaultCase{"PageDataOversized", drWriteLoggerPage, dcWriteLoggerData, kOversized, "Device error"},
        CommandFaultCase{"DeleteShort", drDeleteChanPage, dcDeleteLoggerPage, kShort, "Loss of contact"},
        CommandFaultCase{"DeleteBadCheck", drDeleteChanPage, dcDeleteLoggerPage, kBadCheck, "Bad CRC"},
        CommandFaultCase{"DeleteNoVerdict", drDeleteSpecPage, dcDeleteLoggerPage, {emu::FaultKind::OversizedLength, 0, 0, 2}, "Device error"}),
    [](const ::testing::TestParamInfo<CommandFaultCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- log line

TEST(LogLine, NullStreamTakesNothing)
{
    // Logging without an open file is allowed and simply does nothing.
    EXPECT_NO_THROW(WriteLogLine(nullptr, "text"));
}

TEST(LogLine, LineHasTheDateTheTextAndCrLfInTheCodePage)
{
    // Every part of the time needs leading zeros, and 27 ms must come out as 027.
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 4, 27));
    // The two separators are passed in. The one for the time also stands before the milliseconds
    // and after them, as the second case with its dashes shows.
    EXPECT_EQ(LogLineBytes(when, "Page 5", u'/', u':'), QByteArray("07/03/2024 09:05:04:027: Page 5\r\n"));
    EXPECT_EQ(LogLineBytes(when, QString::fromUtf8("Страница"), u'.', u'-'),
              QByteArray("07.03.2024 09-05-04-027- \xD1\xF2\xF0\xE0\xED\xE8\xF6\xE0\r\n"));
}

TEST(LogLine, LinesAreAppendedAndAStreamThatRefusesThrows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteLogLine(&buffer, "one");
    WriteLogLine(&buffer, "two");
    const QList<QByteArray> lines = buffer.data().split('\n');
    // Two lines, each closed by a line feed, split into three parts with the last one empty. The
    // carriage return stays at the end of each line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" one\r"));
    EXPECT_TRUE(lines[1].endsWith(" two\r"));
    // The time of writing is not known to the test, but all its parts have a fixed width, so the
    // length can be compared with that of a pattern.
    EXPECT_EQ(lines[0].size(), QByteArray("dd/mm/yyyy hh:nn:ss:zzz: one\r").size());
    QBuffer closed;
    // A buffer that was never opened takes no bytes, and this has to reach the caller as an
    // exception instead of a line silently lost.
    EXPECT_THROW(WriteLogLine(&closed, "three"), EInOutError);
}

} // namespace
