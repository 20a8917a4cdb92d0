// The boot protocol without a window: cutting the received bytes into
// frames, the answers to each frame, the version checks and their questions,
// and when a run counts as complete.
#include "tools/BootProtocol.h"

#include "BootEmulator.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <functional>

namespace {

// Takes the window's place for TBootSession: it records what the session tells it, answers
// questions from a prepared list, and ends a run by calling back into the session.
class RecordingHost : public TBootHost {
public:
    // The question is recorded before duringQuestion runs, so the callback can already count it.
    // The answer is taken afterwards, in order from answers; when that list is empty the reply is
    // Yes.
    bool AskYesNo(const QString& text) override
    {
        questions << text;
        if (duringQuestion)
            duringQuestion();
        const bool yes = answers.empty() ? true : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
    void ShowMessage(const QString& text) override { messages << text; }
    bool SendToDevice(const QByteArray& bytes) override
    {
        // Without an I/O unit nothing is recorded and the session is told that the bytes did not
        // go out.
        if (!ioUnit)
            return false;
        sent.push_back(bytes);
        return true;
    }
    void CloseUpdatePrompt() override { ++promptClosed; }
    void ShowProgress(int position) override { progress.push_back(position); }
    void ToggleLamp() override { ++lampToggles; }
    void ShowProgressCaption(const QString& text) override { caption = text; }
    void ShowCheckOff(bool hardware, bool off) override { (hardware ? hwOff : swOff) = off; }
    void FinishLoading() override
    {
        // Only a call for which EndRun returns true is counted, so finishes is the number of runs
        // ended and not of calls made. The outcome is read after the run has ended.
        if (session && session->EndRun()) {
            ++finishes;
            outcome = session->RunOutcome();
        }
    }
    void StopUpdate() override
    {
        ++stops;
        if (session) {
            // The stop is marked before the run is ended, because FinishLoading reads the outcome
            // at once.
            session->MarkStopped();
            FinishLoading();
        }
    }

    // Not owned. The session is built on a host, so the host exists first and gets this pointer
    // later, in SetUp; until then the ending methods leave the run alone.
    TBootSession* session = nullptr;
    bool ioUnit = true;
    std::deque<bool> answers;
    // Runs while a question is open, as the event loop would behind a message box.
    std::function<void()> duringQuestion;
    QStringList questions, messages;
    std::vector<QByteArray> sent;
    std::vector<int> progress;
    int promptClosed = 0, lampToggles = 0, finishes = 0, stops = 0;
    QString caption;
    bool hwOff = false, swOff = false;
    TBootSession::Outcome outcome = TBootSession::Outcome::Incomplete;
};

// A session with a small image of three pages, 12 bytes each, a matching meter identity and a run
// already begun. Tests feed it frames through receive and read the result from host.
class BootSessionTest : public ::testing::Test {
public:
    void SetUp() override
    {
        SetLanguageTable(QString(), nullptr);
        host.session = &session;
        params.pageCount = 3;
        params.pageSize = 12;
        session.SetImage(ParseBootImage(emu::BuildBootImage(params)));
        // Derived from the same parameters as the image, so every version check passes until a
        // test changes a field.
        id = emu::CompatibleIdentity(params);
        session.BeginRun();
    }

    // The frame takes the identity as it is at the time of the call: a change to id affects frames
    // built later, not those already made. Type 2 is a request for a page and type 1 its
    // acknowledgement.
    QByteArray frame(std::uint8_t type, std::uint16_t field) const { return emu::BootEmulator::Frame(type, id, field); }
    QByteArray request(std::uint16_t field) const { return frame(2, field); }
    QByteArray ack(std::uint16_t field) const { return frame(1, field); }

    // Hands bytes to the session as the I/O unit does: appended to the
    // receive vector, then the handler.
    void receive(const QByteArray& bytes)
    {
        // Bytes left over from an earlier delivery stay at the front, so a frame may be completed
        // by a later call. The session removes from rx what it has dealt with.
        rx.insert(rx.end(), bytes.begin(), bytes.end());
        session.ReceiveData(this, &rx);
    }

    // One page asked for, answered and acknowledged.
    void deliverPage(int page)
    {
        receive(request(std::uint16_t(page)));
        receive(ack(std::uint16_t(page)));
    }

    emu::BootImageParams params;
    emu::BootIdentity id;
    // Declared before session, which is constructed with it and so must not outlive it.
    RecordingHost host;
    TBootSession session{host};
    std::vector<std::uint8_t> rx;
};

// ---------------------------------------------------------------- the cutter

TEST_F(BootSessionTest, CuttingTheReceivedBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int requests;     // page frames sent in answer
        qsizetype left;   // bytes left in the vector
    };
    const QByteArray r0 = request(0);
    QByteArray corrupt = request(1);
    // One flipped bit is enough to make the check sum fail.
    corrupt[5] = char(corrupt[5] ^ 0x01);
    // A corrupted frame whose inside holds a 0x55: the search goes on there.
    QByteArray inner = request(1);
    // After the bad frame the search moves on by a byte and stops at this 0x55, at index 4. The 12
    // bytes from there reach into the next frame and fail as well, and the good request behind is
    // still found.
    inner[4] = char(0x55);
    // A frame has 12 bytes, so 11 are kept until more arrive, while 20 bytes without a start byte
    // are dropped. In the row with 12 + 5 bytes the whole frame is answered and 5 remain.
    const Case cases[] = {
        {"eleven bytes wait", r0.left(11), 0, 11},
        {"junk before the first start byte", QByteArray("\x01\x02\xAA", 3) + r0, 1, 0},
        {"no start byte at all", QByteArray(20, '\x11'), 0, 0},
        {"two frames in one block", r0 + request(2), 2, 0},
        {"a bad frame costs one byte", corrupt + r0, 1, 0},
        {"a start byte inside a bad frame", inner + r0, 1, 0},
        {"a frame and the start of the next", r0 + r0.left(5), 1, 5},
        {"an unknown type is passed over", frame(7, 0) + r0, 1, 0},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty vector and a new run, so neither leftovers nor the end of
        // a run reach the next one.
        rx.clear();
        host.sent.clear();
        session.BeginRun();
        receive(c.bytes);
        EXPECT_EQ(int(host.sent.size()), c.requests) << c.name;
        EXPECT_EQ(qsizetype(rx.size()), c.left) << c.name;
    }
}

TEST_F(BootSessionTest, AFrameSplitAcrossDeliveries)
{
    const QByteArray r = request(1);
    // Twelve deliveries of one byte each: the first eleven leave the frame incomplete and the last
    // one brings the answer.
    for (qsizetype i = 0; i < r.size(); ++i)
        receive(r.mid(i, 1));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(std::uint8_t(host.sent[0][2]), 1);
    EXPECT_TRUE(rx.empty());
}

TEST_F(BootSessionTest, NothingWithoutASenderOrOutsideARun)
{
    const QByteArray r0 = request(0);
    rx.assign(r0.begin(), r0.end());
    // With no sender the vector is not touched, so its 12 bytes are still there for the second
    // call. That one has a sender but comes after the run has ended.
    session.ReceiveData(nullptr, &rx);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(rx.size(), 12u);
    session.EndRun();
    session.ReceiveData(this, &rx);
    EXPECT_TRUE(host.sent.empty());
}

// ---------------------------------------------------------------- requests

TEST_F(BootSessionTest, ARequestIsAnsweredWithItsPage)
{
    receive(request(0xB001)); // page 1 with flag bits 1011
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], BuildPageFrame(session.FImage, 0xB001));
    // The field goes out low byte first with its flag bits unchanged, so 0xB001 becomes 01 B0.
    EXPECT_EQ(host.sent[0].mid(2, 2), QByteArray("\x01\xB0", 2));
    EXPECT_EQ(host.lampToggles, 1);
    EXPECT_EQ(host.promptClosed, 1);
    EXPECT_TRUE(host.questions.isEmpty());
}

TEST_F(BootSessionTest, FirstAndUpdateCaptions)
{
    receive(request(0));
    EXPECT_EQ(host.caption, QStringLiteral("Updating progress:"));
    // A hardware variant of 0xFF makes the request count as a first loading: the caption changes
    // and the version checks are passed over, however wrong the other fields are.
    id.hardwareVariant = 0xFF;
    id.hardwareVersion = 200; // would fail every check
    id.programVersion = 0x0001;
    receive(request(0));
    EXPECT_EQ(host.caption, QStringLiteral("Loading progress:"));
    EXPECT_TRUE(host.questions.isEmpty()) << "a first loading has no version checks";
    EXPECT_EQ(host.sent.size(), 2u);
    // The caption is set at page 0 only.
    host.caption.clear();
    receive(request(1));
    EXPECT_TRUE(host.caption.isEmpty());
}

TEST_F(BootSessionTest, APageBeyondTheImageIsRefused)
{
    // The image has pages 0 to 2, so 3 is the first number out of range. The refusal goes through
    // StopUpdate, which ends the run.
    receive(request(3));
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Incorrect page number: 3")});
    EXPECT_EQ(host.stops, 1);
    EXPECT_EQ(host.finishes, 1);
}

TEST_F(BootSessionTest, RequestWithoutImageOnlyTogglesTheLamp)
{
    session.SetImage(TBootImage{});
    receive(request(0));
    EXPECT_EQ(host.lampToggles, 1);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(BootSessionTest, NoIoUnitSendsNothing)
{
    host.ioUnit = false;
    receive(request(0));
    // A page counts as sent only when the host has accepted its bytes.
    EXPECT_EQ(session.PagesSent(), 0);
}

// ---------------------------------------------------------------- version checks

struct CheckCase {
    const char* name;
    // Changes an identity that fits the image so that a version check fails.
    std::function<void(emu::BootIdentity&)> spoil;
    bool hardware;      // which check fails
    bool answer;        // the user's answer
    const char* refusal; // message of a No
};

// Found by googletest through its name; failures then show the name of the case and not the raw
// bytes of the structure.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the parameter to the ordinary fixture, so these tests use the same helpers and the same
// starting state.
class VersionChecks : public BootSessionTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(VersionChecks, QuestionAndItsAnswer)
{
    const CheckCase& c = GetParam();
    // Has to come before the request is built, since the frame is filled from id.
    c.spoil(id);
    host.answers = {c.answer};
    receive(request(0));
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].startsWith(c.hardware ? QStringLiteral("The hardware version of the instrument")
                                                        : QStringLiteral("The current program version")));
    EXPECT_TRUE(host.sent.empty()) << "no page goes out after a failed check";
    // The run ends with either answer. A Yes only switches the failed check off; the pages go out
    // in the next run, which the user starts.
    EXPECT_EQ(host.finishes, 1) << "the run ends once";
    EXPECT_EQ(host.outcome, TBootSession::Outcome::Incomplete);
    EXPECT_FALSE(session.RunActive());
    if (c.answer) {
        EXPECT_EQ(c.hardware ? session.FHardwareCheckOff : session.FSoftwareCheckOff, true);
        EXPECT_EQ(c.hardware ? host.hwOff : host.swOff, true) << "its red label shows";
        EXPECT_TRUE(host.messages.isEmpty());
        // The user starts again with the check off: no question now.
        session.BeginRun();
        host.questions.clear();
        // The same unsuitable identity as before is now served, because the check that it failed
        // is off.
        receive(request(0));
        EXPECT_TRUE(host.questions.isEmpty());
        EXPECT_EQ(host.sent.size(), 1u);
    } else {
        ASSERT_FALSE(host.messages.isEmpty());
        // Only the first message is compared, so others may follow it.
        EXPECT_EQ(host.messages[0], QString::fromUtf8(c.refusal));
        EXPECT_FALSE(session.FHardwareCheckOff);
        EXPECT_FALSE(session.FSoftwareCheckOff);
    }
}

// The last argument makes the case name part of the test name, and googletest requires such names
// to be unique and without spaces. The refusal is empty in the Yes cases, where it is not read.
INSTANTIATE_TEST_SUITE_P(
    Checks, VersionChecks,
    ::testing::Values(
        CheckCase{"HardwareVersionNo", [](emu::BootIdentity& i) { i.hardwareVersion = 9; }, true, false,
                  "Device's hardware version is incompatible with the loading file!"},
        CheckCase{"HardwareIdYes", [](emu::BootIdentity& i) { i.hardwareId = 0x0999; }, true, true, ""},
        CheckCase{"HardwareVariantNo", [](emu::BootIdentity& i) { i.hardwareVariant = 3; }, true, false,
                  "Device's hardware version is incompatible with the loading file!"},
        CheckCase{"ProgramVersionNo", [](emu::BootIdentity& i) { i.programVersion = 0x1111; }, false, false,
                  "Device's program version is incompatible with the loading file!"},
        CheckCase{"ProgramVersionYes", [](emu::BootIdentity& i) { i.programVersion = 0x1111; }, false, true, ""}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

TEST_F(BootSessionTest, BothChecksFailInOneFrame)
{
    id.hardwareVersion = 9;
    id.programVersion = 0x1111;
    // A Yes to the hardware question does not skip the program check: both are asked about the
    // same frame, and the run still ends only once.
    host.answers = {true, true};
    receive(request(0));
    EXPECT_EQ(host.questions.size(), 2);
    EXPECT_TRUE(session.FHardwareCheckOff);
    EXPECT_TRUE(session.FSoftwareCheckOff);
    EXPECT_EQ(host.finishes, 1);
}

TEST_F(BootSessionTest, TechnicianModeMakesNoChecks)
{
    // The same two mismatches as in the test above, which here lead to neither a question nor a
    // refusal.
    session.FTechMode = true;
    id.hardwareVersion = 9;
    id.programVersion = 0x1111;
    receive(request(0));
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_EQ(host.sent.size(), 1u);
}

TEST_F(BootSessionTest, BytesArrivingDuringAQuestionWaitForIt)
{
    id.programVersion = 0x1111;
    host.answers = {true};
    // While the box is open the meter asks again; the bytes are delivered
    // (the event loop runs), but nothing is handled inside the question.
    host.duringQuestion = [this] {
        receive(request(0));
        receive(request(1));
        EXPECT_EQ(host.questions.size(), 1) << "no second question while one is open";
    };
    // This outer call opens the question, and the two calls in duringQuestion run inside it. They
    // add their bytes to rx but must leave them there.
    receive(request(0));
    EXPECT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.sent.empty()) << "the run ended with the switch-off; the waiting requests are not served";
    EXPECT_EQ(host.finishes, 1);
    // Two waiting requests of 12 bytes each; the one that raised the question is no longer among
    // them.
    EXPECT_EQ(rx.size(), 24u) << "they stay in the vector";
}

// ---------------------------------------------------------------- acknowledgements and the end

TEST_F(BootSessionTest, EveryPageAcknowledgedIsSuccess)
{
    deliverPage(0);
    EXPECT_EQ(host.progress.back(), 1);
    EXPECT_EQ(host.finishes, 0) << "an acknowledgement of another page only moves the bar";
    deliverPage(1);
    // Page 2 is the last of the three, and its acknowledgement is what ends the run.
    deliverPage(2);
    EXPECT_EQ(host.progress, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(host.finishes, 1);
    EXPECT_EQ(host.outcome, TBootSession::Outcome::Complete);
    EXPECT_EQ(session.PagesAcknowledged(), 3);
}

TEST_F(BootSessionTest, CompleteWithTheProgramCheckOff)
{
    // All pages arrive as in the test above; the switched-off check alone makes the outcome a
    // different one.
    session.SetSoftwareCheckOff(true);
    for (int k = 0; k < 3; ++k)
        deliverPage(k);
    EXPECT_EQ(host.outcome, TBootSession::Outcome::CompleteCheckOff);
}

TEST_F(BootSessionTest, RunsThatAreNotComplete)
{
    struct Case {
        const char* name;
        // The lambdas work on the fixture from outside, which is possible because its members are
        // public.
        std::function<void(BootSessionTest&)> run;
    };
    // The acknowledgement of the last page ends a run whether or not the others are in, so the
    // outcome has to be judged separately. In the first row pages 0 and 1 are missing; in the
    // second, page 2 is acknowledged without having been sent.
    const Case cases[] = {
        {"the last page acknowledged first",
         [](BootSessionTest& t) {
             t.receive(t.request(2));
             t.receive(t.ack(2));
         }},
        {"an acknowledgement of a page never sent",
         [](BootSessionTest& t) {
             t.deliverPage(0);
             t.deliverPage(1);
             t.receive(t.ack(2));
         }},
        {"stopped before anything was sent", [](BootSessionTest& t) { t.host.StopUpdate(); }},
        {"stopped after two pages",
         [](BootSessionTest& t) {
             t.deliverPage(0);
             t.deliverPage(1);
             t.host.StopUpdate();
         }},
    };
    for (const Case& c : cases) {
        // The session keeps its reference to this same object, so assigning a fresh value clears
        // the records without breaking that link. The assignment also empties the pointer back to
        // the session, which is why it is set again.
        host = RecordingHost{};
        host.session = &session;
        rx.clear();
        session.BeginRun();
        c.run(*this);
        EXPECT_EQ(host.finishes, 1) << c.name;
        EXPECT_EQ(host.outcome, TBootSession::Outcome::Incomplete) << c.name;
    }
}

TEST_F(BootSessionTest, PagesInAnyOrder)
{
    // Asked for out of order, one of them twice: the acknowledgement of the
    // last page still ends the run, and every page is in.
    receive(request(1));
    deliverPage(0);
    deliverPage(1);
    EXPECT_EQ(host.finishes, 0);
    deliverPage(2);
    // The requests were for pages 1, 0, 1 and 2, and the repeated one is answered like the others.
    EXPECT_EQ(host.sent.size(), 4u) << "the PC answers every request, keeping no record";
    EXPECT_EQ(host.finishes, 1);
    EXPECT_EQ(host.outcome, TBootSession::Outcome::Complete);
}

TEST_F(BootSessionTest, ADefectiveMeterEndsTheRunOnce)
{
    deliverPage(0);
    // Frame type 4 is the meter's report that it is defective. It ends the run with a message,
    // although page 0 has already been acknowledged.
    receive(frame(4, 1));
    EXPECT_EQ(host.finishes, 1);
    EXPECT_EQ(host.outcome, TBootSession::Outcome::Incomplete);
    EXPECT_TRUE(host.messages.contains(
        QStringLiteral("It is not possible to make programming! The device is defective.")));
    // Frames after the end are not handled.
    receive(request(1));
    // Only page 0 went out; the request after the end brought no answer.
    EXPECT_EQ(host.sent.size(), 1u);
}

} // namespace
