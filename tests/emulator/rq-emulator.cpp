// Plays an RQ meter on a pseudo-terminal: prints the port to give the
// program and answers its requests until interrupted.
//   rq-emulator [--type N] [--pace]
#include "RqEmulator.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv)
{
    int type = 24;
    bool pace = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc) {
            type = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--pace") == 0) {
            pace = true;
        } else {
            std::fprintf(stderr, "usage: %s [--type N] [--pace]\n", argv[0]);
            return 2;
        }
    }
    emu::RqEmulator emulator;
    if (!emulator.ok()) {
        std::fprintf(stderr, "cannot open a pseudo-terminal: %s\n", qPrintable(emulator.error()));
        return 1;
    }
    emulator.setDeviceType(uint8_t(type));
    emulator.setWirePace(pace);
    // Device state: plan 1, TV system 0, audio 0.
    emulator.setHandler(0x11, [](const emu::Request&) {
        emu::Answer a;
        a.payload = QByteArray("\x01\x00\x00", 3);
        return std::optional<emu::Answer>(a);
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("%s\n", qPrintable(emulator.portPath()));
    std::fflush(stdout);
    std::size_t shown = 0;
    while (!g_stop) {
        ::usleep(100000);
        const std::vector<emu::ReceivedFrame> frames = emulator.frames();
        for (; shown < frames.size(); ++shown) {
            std::fprintf(stderr, "%lld ms: %s\n", static_cast<long long>(frames[shown].timeMs),
                         frames[shown].raw.toHex(' ').toUpper().constData());
        }
    }
    return 0;
}
