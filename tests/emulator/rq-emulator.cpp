// Plays an RQ meter on a pseudo-terminal: prints the port to give the
// program and answers its requests (identification, device state, spectrum,
// channel levels, channel scan, the channel plans with their additional
// plans, plan writes and deletions, the TV system, calibration and test
// tables, temperature, digital measurements, the text console, the Data
// Logger pages) until interrupted.
//   rq-emulator [--type N] [--old-module] [--pace] [--console-word WORD]
//               [--pacing MS] [--replug-every S]
// N is one of the device types 24, 120, 136, 144, 145, 146; --old-module
// plays a meter with the unsupported old channel module (module code 90);
// WORD is the console's unlock word (the program's ConsoleUnlockWord).
// The path printed stays the same when the adapter is pulled and plugged
// back: SIGUSR1 does that once, --replug-every every S seconds. Frames that
// come before the pause of MS ms after a good answer (50 by default, 0 for
// no check) and wrong plan size words are printed as they come.
#include "RqConsole.h"
#include "RqDigital.h"
#include "RqEmulator.h"
#include "RqLogger.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "RqTables.h"

#include <QByteArray>

#include "device/Timing.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_replug = 0;

void onSignal(int)
{
    g_stop = 1;
}

void onReplug(int)
{
    g_replug = 1;
}

} // namespace

int main(int argc, char** argv)
{
    int type = 24;
    int pacing = Timing().pacingMs;
    int replugEvery = 0;
    bool pace = false;
    bool oldModule = false;
    QByteArray consoleWord;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc) {
            type = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--pace") == 0) {
            pace = true;
        } else if (std::strcmp(argv[i], "--old-module") == 0) {
            oldModule = true;
        } else if (std::strcmp(argv[i], "--console-word") == 0 && i + 1 < argc) {
            consoleWord = QByteArray(argv[++i]);
        } else if (std::strcmp(argv[i], "--pacing") == 0 && i + 1 < argc) {
            pacing = std::max(0, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--replug-every") == 0 && i + 1 < argc) {
            replugEvery = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--type N] [--old-module] [--pace] [--console-word WORD] [--pacing MS] "
                         "[--replug-every S]\n",
                         argv[0]);
            return 2;
        }
    }
    emu::RqEmulator emulator;
    if (!emulator.ok()) {
        std::fprintf(stderr, "cannot open a pseudo-terminal: %s\n", qPrintable(emulator.error()));
        return 1;
    }
    emulator.setWirePace(pace);
    emulator.setPacing(pacing);
    emu::DeviceProfile profile = emu::profileFor(uint8_t(type));
    if (oldModule)
        profile.module[0] = char(90);
    emu::ProfileResponder responder(emulator, profile);
    // The spectrum, the channel levels and the channel scan of one cable
    // network: a channel on every channel of the factory TV system over a
    // noise floor. The channel levels and the channel scan measure the
    // points of the plan asked for (the profile's plans), or the TV system.
    emu::ScanResponder scan(emulator);
    emu::TablesResponder tables(emulator);
    emu::DigitalResponder digital(emulator, type == 136 || type == 146);
    emu::ConsoleResponder console(emulator, consoleWord);
    // The Data Logger pages the emulator's README describes for the type.
    emu::LoggerResponder logger(emulator, profile);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGUSR1, onReplug);
    std::printf("%s\n", qPrintable(emulator.stablePath().isEmpty() ? emulator.portPath() : emulator.stablePath()));
    std::fflush(stdout);
    std::size_t shown = 0;
    int64_t nextReplug = replugEvery > 0 ? emu::RqEmulator::NowMs() + replugEvery * 1000LL : 0;
    while (!g_stop) {
        ::usleep(100000);
        const std::vector<emu::ReceivedFrame> frames = emulator.frames();
        for (; shown < frames.size(); ++shown) {
            std::fprintf(stderr, "%lld ms: %s\n", static_cast<long long>(frames[shown].timeMs),
                         frames[shown].raw.toHex(' ').toUpper().constData());
        }
        for (const QString& v : emulator.takeViolations())
            std::fprintf(stderr, "violation: %s\n", qPrintable(v));
        const bool due = nextReplug > 0 && emu::RqEmulator::NowMs() >= nextReplug;
        if (g_replug || due) {
            g_replug = 0;
            if (replugEvery > 0)
                nextReplug = emu::RqEmulator::NowMs() + replugEvery * 1000LL;
            if (emulator.replug())
                std::fprintf(stderr, "replugged: %s now leads to %s\n", qPrintable(emulator.stablePath()),
                             qPrintable(emulator.portPath()));
            else
                std::fprintf(stderr, "replug failed: %s\n", qPrintable(emulator.error()));
        }
    }
    return 0;
}
