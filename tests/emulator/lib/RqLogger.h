#pragma once
// The Data Logger of an emulated meter: channel pages (page headers 0x12,
// pages 0x08, their digital values 0x22 on the models that keep them) and
// spectrum pages (headers 0x13, levels 0x0A, on the two-piece models), the
// write of a channel page (announcement 0x14 with its reserved size, page
// data 0x15) against a memory of limited size, and the deletion of a page
// (0x16). What is written or deleted shows in every later answer.
//
// The pages are held as the bytes the meter sends, laid out here on their
// own and not with the program's records, so that a mistake on one side is
// not mirrored on the other. What the pages hold by default is described in
// the emulator's README.
#include "RqEmulator.h"
#include "RqProfiles.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace emu {

// A channel page: the 35 header bytes (point count, plan index, check state,
// minute, hour, day, month, year - 2000, ten template bytes, 17 name bytes),
// three bytes a point (level, C/N, V/A) and, on the models with digital page
// values, three bytes a point (MER, BER exponent, BER fraction); empty
// digital bytes: the page carries none.
struct LoggerChanPage {
    QByteArray header;
    QByteArray points;
    QByteArray digital;
};

// A spectrum page over fmin .. fmax MHz (both included): its date bytes
// (minute, hour, day, month, year - 2000), attenuator step, name (at most 17
// bytes) and one 10-bit level per 1/8 MHz from fmin.
struct LoggerSpecPage {
    int fmin = 0;
    int fmax = 0;
    QByteArray date;
    int atten = 0;
    QByteArray name;
    std::vector<uint16_t> levels;
};

using LoggerChanPages = std::map<int, LoggerChanPage>;
using LoggerSpecPages = std::map<int, LoggerSpecPage>;

class LoggerResponder {
public:
    LoggerResponder(RqEmulator& emulator, const DeviceProfile& profile);

    // The pages a meter of the profile holds when it starts.
    static LoggerChanPages defaultChanPages(const DeviceProfile& profile);
    static LoggerSpecPages defaultSpecPages(const DeviceProfile& profile);
    // A channel page of n points named name, its bytes made from seed.
    static LoggerChanPage makeChanPage(int points, const QByteArray& name, int seed, bool withDate, bool digital);
    // A spectrum page over fmin .. fmax with levels made from seed.
    static LoggerSpecPage makeSpecPage(int fmin, int fmax, int atten, const QByteArray& name, int seed, bool withDate);

    void setChanPages(LoggerChanPages pages);
    LoggerChanPages chanPages() const;
    void setSpecPages(LoggerSpecPages pages);
    LoggerSpecPages specPages() const;

    // Bytes of page memory; an announced page that does not fit is refused.
    void setCapacity(int bytes);
    // Bytes the stored channel pages take, each counted with the size its
    // write reserved (pages the meter started with: the size rule below).
    int used() const;
    // The size the program must reserve for a page of n points on a type:
    // whole blocks of 125 bytes for its header and points, on types 120 and
    // 136 as many again for their digital values.
    static int reservedSize(int points, uint8_t type);

    // The page list answers with the next page in use at or after the one
    // asked for (and a number past the last page when none is left) instead
    // of the page asked for.
    void setListsAnswerNextInUse(bool on);
    // Page answers bring the name only up to its terminating zero, so the
    // header part is shorter than 35 bytes.
    void setShortNames(bool on);
    // Deletions are refused.
    void setDeleteRefused(bool on);
    // A deletion of a channel plan (kind 1) on a one-piece meter answers
    // only after this many ms.
    void setSlowPlanDeleteMs(int ms);
    // Deletions of channel plans (kind 1) go here; true: deleted.
    void setPlanDelete(std::function<bool(int plan)> remove);
    // The answer to a deletion (0x16) of kind 2 or 3 (kind 1 as above), for
    // an emulator whose plan responder answers 0x16 and passes the other
    // kinds on (PlanResponder::setOtherDeleteHandler).
    Handler deleteHandler() const { return m_delete; }

    // What the program asked.
    struct Asked {
        int chanHeaders = 0;
        int chanPages = 0;
        int extraPages = 0;
        int specHeaders = 0;
        int specBlocks = 0;
        int announcements = 0;
        int pageData = 0;
        std::vector<std::pair<int, int>> deletes;     // kind, number
        std::vector<std::pair<int, int>> reserved;    // page, announced size
    };
    Asked asked() const;

private:
    struct State {
        mutable std::mutex mutex;
        DeviceProfile profile;
        LoggerChanPages chanPages;
        LoggerSpecPages specPages;
        std::map<int, int> reservedOf;      // page -> bytes its write reserved
        int capacity = 32000;
        int pendingPage = -1;               // announced and accepted
        int pendingSize = 0;
        bool nextInUse = false;
        bool shortNames = false;
        bool deleteRefused = false;
        int slowPlanDeleteMs = 0;
        std::function<bool(int)> planDelete;
        Asked asked;

        int sizeOf(int page, const LoggerChanPage& p) const;
    };
    RqEmulator& m_emulator;
    std::shared_ptr<State> m_state;
    Handler m_delete;
};

} // namespace emu
