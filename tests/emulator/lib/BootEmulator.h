#pragma once
// The meter's boot loader on a pseudo-terminal, for the firmware loader's
// tests and for a person trying the loader without a meter. Switched on
// (powerOn), it asks for the pages of its image one by one (12-byte request
// frames), checks every page frame the PC sends (length, start and type
// bytes, the page field echoed with its flag bits, the page's bytes, the
// check sum), acknowledges each good page and asks for the next; a bad page
// frame makes it ask for the same page again. Faults switch on: a meter
// that goes silent after some pages (its port stays open), one that reports
// itself defective at a page, noise and corrupted frames on the line, frames
// cut into pieces. With a pace set it sends no faster than the line's baud
// rate and takes a frame only after the time its bytes need on the line.
//
// The image format, the frames and the check sum are written here on their
// own rather than taken from the program, so that a mistake on one side is
// not mirrored on the other.
#include "RqEmulator.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace emu {

// The boot protocol's check sum over bytes: a plain 0x1021 division
// register fed most significant bit first, no augmentation, no final XOR.
uint16_t BootCheckSum(const QByteArray& bytes);

// A firmware image of the emulator's making. Page k holds bytes derived
// from the seed and k, so every page differs.
struct BootImageParams {
    int pageCount = 4;
    int pageSize = 24; // the 8-byte page header included
    uint16_t hardwareId = 0x0132;
    uint8_t hardwareVariant = 2;
    uint8_t reserved20 = 0;
    std::vector<uint16_t> hardwareVersions{3, 4};
    std::vector<uint16_t> softwareVersions{0x1203, 0x1210};
    uint16_t spare = 0xBEEF; // the value between the lists and the pages
    uint32_t seed = 1;
};
// The bytes of the ".bsk" file.
QByteArray BuildBootImage(const BootImageParams& params);
// The PageSize bytes of page k as the file holds them.
QByteArray BootPageBytes(const BootImageParams& params, int page);

// What the meter tells about itself in every frame.
struct BootIdentity {
    uint16_t programVersion = 0x1203;
    uint16_t hardwareId = 0x0132;
    uint8_t hardwareVersion = 3;
    uint8_t hardwareVariant = 2; // 0xFF: a meter without a program (first loading)
};
// The identity that an image made with these params accepts.
BootIdentity CompatibleIdentity(const BootImageParams& params);

struct BootFaults {
    int silentAfterPages = -1;  // after acknowledging this many pages it says nothing more
    int defectiveAtPage = -1;   // answers this page's frame with "device defective"
    bool noiseBeforeFrames = false; // stray bytes (0x55 among them) before each frame
    bool corruptCopyFirst = false;  // each request is first sent with a wrong check sum
    int pieceBytes = 0;         // > 0: frames go out in pieces of this size ...
    int pieceGapMs = 0;         // ... with this pause between them
    bool ackAndRequestTogether = true; // the acknowledgement and the next request in one write
    int unknownTypeFrames = 0;  // frames of a type the PC ignores, before each request
};

// A page frame the emulator took in.
struct BootPageReceipt {
    int page = -1;          // from the page field, -1 when the frame was unusable
    uint16_t pageField = 0; // as echoed
    bool ok = false;        // length, type, field, bytes and check sum all right
    QString fault;          // what was wrong
    int64_t timeMs = 0;     // when it was complete
};

class BootEmulator {
public:
    BootEmulator();
    ~BootEmulator();
    BootEmulator(const BootEmulator&) = delete;
    BootEmulator& operator=(const BootEmulator&) = delete;

    bool ok() const { return m_master >= 0; }
    const QString& error() const { return m_error; }
    // The pseudo-terminal the loader opens.
    const QString& portPath() const { return m_path; }

    // ---- set-up (before powerOn)
    void setImage(const BootImageParams& params);
    void setIdentity(const BootIdentity& identity);
    // The pages in the order it asks for them (default 0 .. pageCount - 1).
    // A number may repeat, and pages at or beyond the count may be asked for.
    void setRequestOrder(std::vector<int> pages);
    // Bits 12-15 of the page field of every request.
    void setFlagBits(uint8_t flags);
    void setFaults(const BootFaults& faults);
    // 0: as fast as the pseudo-terminal goes; else the line's baud rate
    // (10 bits a byte).
    void setWirePace(int baud);
    // > 0: a request not answered within this time is sent again.
    void setRepeatMs(int ms);

    // The meter is switched on in its update mode: it asks for the first page.
    void powerOn();
    // Switched off: it says nothing more until switched on again.
    void powerOff();

    // ---- what happened
    int pagesAcknowledged() const;
    bool complete() const;  // the last page of the order was acknowledged
    bool silent() const;    // gone silent (fault)
    std::vector<BootPageReceipt> receipts() const;
    int requestsSent() const;
    // Every byte the PC sent.
    QByteArray received() const;
    // Waits until done() holds (checked whenever something happens); false on time-out.
    bool waitUntil(const std::function<bool()>& done, int ms) const;
    LineInfo lineSettings() const;
    // Sends bytes that no request asked for.
    void sendRaw(const QByteArray& bytes);

    // The 12 bytes of a frame of the meter, with a right check sum.
    static QByteArray Frame(uint8_t type, const BootIdentity& identity, uint16_t pageField);
    static int64_t NowMs();

private:
    void run();
    void takeInput();
    void sendRequest();
    void send(const QByteArray& bytes);
    void sendFrame(const QByteArray& frame);
    void wake();

    std::atomic<int> m_master{-1};
    int m_slave = -1;
    int m_control = -1;
    QString m_path;
    QString m_error;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // Guarded by m_mutex.
    BootImageParams m_params;
    std::vector<QByteArray> m_pages;
    BootIdentity m_identity;
    std::vector<int> m_order;
    bool m_orderSet = false;
    uint8_t m_flags = 0;
    BootFaults m_faults;
    int m_pace = 0;
    int m_repeatMs = 0;
    bool m_on = false;
    bool m_powerOnPending = false;
    std::size_t m_next = 0;   // index into m_order of the page asked for now
    int m_acked = 0;
    bool m_complete = false;
    bool m_silent = false;
    bool m_defectiveSent = false;
    int m_requests = 0;
    int64_t m_requestTime = 0;
    std::vector<BootPageReceipt> m_receipts;
    QByteArray m_received;
    std::vector<QByteArray> m_outbox;
    // The thread's own.
    QByteArray m_input;
    int64_t m_inputStartUs = 0;
    std::thread m_thread;
};

} // namespace emu
