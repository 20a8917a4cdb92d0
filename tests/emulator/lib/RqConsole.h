#pragma once
// The text console of an emulated meter: plain lines ending in "\n\r" beside
// the framed protocol. The console takes one command after its unlock line
// ("<word> on"); the only command it knows is the demodulator switch
// ("set demod dvb-c" or "set demod dvb-t"). It answers each line with a short
// text, or stays silent, or keeps talking (to try the program's drain).
#include "RqEmulator.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace emu {

class ConsoleResponder {
public:
    // word: the unlock word the meter was configured with.
    ConsoleResponder(RqEmulator& emulator, QByteArray word);
    ~ConsoleResponder();
    ConsoleResponder(const ConsoleResponder&) = delete;
    ConsoleResponder& operator=(const ConsoleResponder&) = delete;

    // No reply at all.
    void setSilent(bool on);
    // After every line, an endless stream of bytes until switched off.
    void setBabble(bool on);

    // "dvb-c", "dvb-t", or empty while nobody switched it.
    QByteArray demodMode() const;
    // The lines received, without their line ends.
    QList<QByteArray> lines() const;
    // Demodulator commands refused because the console was locked.
    int refused() const;

private:
    struct State {
        mutable std::mutex mutex;
        QByteArray word;
        QByteArray pending;      // a line not yet complete
        QList<QByteArray> lines;
        QByteArray mode;
        bool unlocked = false;
        int refused = 0;
        std::atomic<bool> silent{false};
        std::atomic<bool> babble{false};
        std::atomic<bool> talking{false};
        std::atomic<bool> stop{false};
    };
    // On the emulator's thread; it may still run once the responder is
    // gone, so it holds the state, not the responder.
    static void onBytes(const std::shared_ptr<State>& state, RqEmulator& emulator, const QByteArray& bytes);

    RqEmulator& m_emulator;
    std::shared_ptr<State> m_state;
    std::thread m_babbler;
};

} // namespace emu
