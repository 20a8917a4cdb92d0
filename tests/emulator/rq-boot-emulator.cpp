// Plays the meter's boot loader on a pseudo-terminal, so the firmware loader
// can be tried without a meter. It writes a matching firmware image, prints
// the port to give the program (as PortName of its settings, so that the
// loader preselects it), and "switches the meter on" in its update mode each
// time Enter is pressed (with --auto also as soon as the loader has set the
// line up).
//   rq-boot-emulator [--image FILE] [--pages N] [--page-size S] [--pace]
//                    [--first-loading] [--old-hardware] [--old-program]
//                    [--silent-after N] [--defective-at N] [--auto]
#include "BootEmulator.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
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
    emu::BootImageParams params;
    params.pageCount = 64;
    params.pageSize = 264;
    emu::BootFaults faults;
    QString imagePath = QStringLiteral("rq-boot-emulator.bsk");
    bool pace = false;
    bool autoOn = false;
    bool firstLoading = false;
    bool oldHardware = false;
    bool oldProgram = false;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--image") == 0 && more) {
            imagePath = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--pages") == 0 && more) {
            params.pageCount = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--page-size") == 0 && more) {
            params.pageSize = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--silent-after") == 0 && more) {
            faults.silentAfterPages = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--defective-at") == 0 && more) {
            faults.defectiveAtPage = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--pace") == 0) {
            pace = true;
        } else if (std::strcmp(argv[i], "--auto") == 0) {
            autoOn = true;
        } else if (std::strcmp(argv[i], "--first-loading") == 0) {
            firstLoading = true;
        } else if (std::strcmp(argv[i], "--old-hardware") == 0) {
            oldHardware = true;
        } else if (std::strcmp(argv[i], "--old-program") == 0) {
            oldProgram = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--image FILE] [--pages N] [--page-size S] [--pace] [--first-loading]\n"
                         "       [--old-hardware] [--old-program] [--silent-after N] [--defective-at N] [--auto]\n",
                         argv[0]);
            return 2;
        }
    }
    if (params.pageCount < 1 || params.pageCount > 4096 || params.pageSize < 8 || params.pageSize % 2 != 0) {
        std::fprintf(stderr, "pages must be 1..4096 and the page size even and at least 8\n");
        return 2;
    }
    emu::BootEmulator emulator;
    if (!emulator.ok()) {
        std::fprintf(stderr, "cannot open a pseudo-terminal: %s\n", qPrintable(emulator.error()));
        return 1;
    }
    QFile image(imagePath);
    if (!image.open(QIODevice::WriteOnly) || image.write(emu::BuildBootImage(params)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(imagePath));
        return 1;
    }
    image.close();
    emulator.setImage(params);
    emu::BootIdentity id = emu::CompatibleIdentity(params);
    if (firstLoading)
        id.hardwareVariant = 0xFF;
    if (oldHardware)
        id.hardwareVersion = 99;
    if (oldProgram)
        id.programVersion = 0x0001;
    emulator.setIdentity(id);
    emulator.setFaults(faults);
    emulator.setWirePace(pace ? 38400 : 0);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("%s\n", qPrintable(emulator.portPath()));
    std::printf("image: %s (%d pages of %d bytes)\n", qPrintable(imagePath), params.pageCount, params.pageSize);
    std::printf("press Enter to switch the meter on in its update mode\n");
    std::fflush(stdout);
    bool autoDone = false;
    bool keyboard = true; // stdin still open
    int shownAcks = -1;
    while (!g_stop) {
        pollfd p{keyboard ? STDIN_FILENO : -1, POLLIN, 0};
        if (::poll(&p, 1, 200) > 0 && (p.revents & (POLLIN | POLLHUP))) {
            char buf[256];
            if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) {
                keyboard = false; // no keyboard: only --auto switches the meter on
                continue;
            }
            emulator.powerOn();
            std::printf("switched on\n");
            std::fflush(stdout);
        }
        if (autoOn && !autoDone && emulator.lineSettings().baud == 38400) {
            autoDone = true;
            emulator.powerOn();
            std::printf("switched on (the line is set up)\n");
            std::fflush(stdout);
        }
        const int acks = emulator.pagesAcknowledged();
        if (acks != shownAcks) {
            shownAcks = acks;
            std::fprintf(stderr, "%d of %d pages acknowledged%s\n", acks, params.pageCount,
                         emulator.complete() ? ", complete" : "");
        }
    }
    return 0;
}
