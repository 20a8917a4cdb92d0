/*
 * Collects the bytes the emulator found outside any frame into lines, runs each line against a
 * small lock state and sends the replies back through the emulator. The state is shared by the
 * emulator's thread, the test and a thread that babbles, so the strings and the lock sit behind a
 * mutex and the switches are atomic. The emulator must outlive the responder.
 */
#include "RqConsole.h"

#include <chrono>

namespace emu {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\n\r");

} // namespace

ConsoleResponder::ConsoleResponder(RqEmulator& emulator, QByteArray word)
    : m_emulator(emulator)
    , m_state(std::make_shared<State>())
{
    m_state->word = std::move(word);
    m_emulator.setUnframedHandler([state = m_state, emulator = &m_emulator](const QByteArray& bytes) {
        onBytes(state, *emulator, bytes);
    });
    // Talks while asked to, a byte every few milliseconds: never a pause as
    // long as the program's quiet time.
    m_babbler = std::thread([this, state = m_state] {
        // Both flags are needed: babble is the test's switch, talking is set once a line has been
        // answered, so the stream does not begin before the first line.
        while (!state->stop) {
            if (state->babble && state->talking)
                m_emulator.sendRaw(QByteArrayLiteral("#"));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

ConsoleResponder::~ConsoleResponder()
{
    // The handler goes first so that no new bytes are taken up; the join must come before the
    // members go, since the thread uses m_emulator through this.
    m_emulator.setUnframedHandler(nullptr);
    m_state->stop = true;
    m_babbler.join();
}

void ConsoleResponder::setSilent(bool on)
{
    m_state->silent = on;
}

void ConsoleResponder::setBabble(bool on)
{
    m_state->babble = on;
    if (!on)
        m_state->talking = false;
}

QByteArray ConsoleResponder::demodMode() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->mode;
}

QList<QByteArray> ConsoleResponder::lines() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->lines;
}

int ConsoleResponder::refused() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->refused;
}

void ConsoleResponder::onBytes(const std::shared_ptr<State>& state, RqEmulator& emulator, const QByteArray& bytes)
{
    QList<QByteArray> replies;
    {
        std::lock_guard lock(state->mutex);
        state->pending.append(bytes);
        // One delivery may hold several lines or part of one; a remainder without its line end
        // stays in pending for the next call.
        for (qsizetype end = state->pending.indexOf(kLineEnd); end >= 0;
             end = state->pending.indexOf(kLineEnd)) {
            const QByteArray line = state->pending.left(end);
            state->pending.remove(0, end + kLineEnd.size());
            state->lines.append(line);
            QByteArray reply;
            if (!state->word.isEmpty() && line == state->word + " on") {
                state->unlocked = true;
                reply = "console unlocked";
            } else if (line.endsWith(" on")) {
                state->unlocked = false;
                reply = "access denied";
            } else if (line == "set demod dvb-c" || line == "set demod dvb-t") {
                if (state->unlocked) {
                    // "set demod " is 10 characters long, so "set demod dvb-c" leaves "dvb-c".
                    state->mode = line.mid(10);
                    reply = "demod " + state->mode;
                } else {
                    ++state->refused;
                    reply = "console locked";
                }
                // The unlock holds for one command.
                state->unlocked = false;
            } else {
                reply = "unknown command";
            }
            replies.append(reply + kLineEnd);
        }
    }
    // Silence drops the replies but not their effect: the lines are already recorded and the mode
    // switched.
    if (state->silent)
        return;
    for (const QByteArray& r : replies)
        emulator.sendRaw(r);
    if (!replies.isEmpty() && state->babble)
        state->talking = true;
}

} // namespace emu
