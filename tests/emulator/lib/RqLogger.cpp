/*
 * Plays the meter's stored measurement pages for tests: channel pages, spectrum pages and the
 * commands that list, read, write and delete them. The constructor fills a shared state with
 * default pages and registers one handler per command with the emulator. The handlers and the
 * public setters and getters all work on that state under its mutex, so a test can change or read
 * it while requests are being answered. A channel page is written in two steps: an announcement
 * (0x14) reserves room, and the data (0x15) is stored only if it follows an accepted announcement
 * for the same page.
 */
#include "RqLogger.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace emu {

namespace {

// The 35 bytes are 18 bytes of fixed fields (point count, plan index, check state, 5 date bytes,
// 10 others) and the 17-byte name, which therefore starts at offset 18.
constexpr int kHeaderSize = 35;
constexpr int kNameSize = 17;
constexpr int kSpecPages = 110;
// Longest span one 0x0A request may ask for. At 10 bytes per MHz that gives a payload of 200
// bytes.
constexpr int kMaxBlockMHz = 20;
// Room for channel pages is counted in whole blocks of this many bytes.
constexpr int kReserveBlock = 125;

// Values are cut to their low 8 bits, so negative ones can be passed directly: -12 becomes 0xF4.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(uint8_t(v)));
    return b;
}

// A position past the end reads as 0, so handlers need no length check: a request without
// parameters asks for page 0, which no range check accepts. The cast keeps bytes from 0x80 up
// positive (0xF4 is 244, not -12).
int byteAt(const QByteArray& b, int i)
{
    return i < b.size() ? uint8_t(b.at(i)) : 0;
}

// Low byte first: 0x2C 0x01 gives 300. A missing byte counts as 0.
int wordAt(const QByteArray& b, int i)
{
    return byteAt(b, i) | (byteAt(b, i + 1) << 8);
}

void appendWord(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// The result is exactly 17 bytes, cut or padded with zeros. A name of 17 characters fills the
// field and has no terminating zero, which readers must allow for.
QByteArray nameField(const QByteArray& name)
{
    QByteArray n = name.left(kNameSize);
    n.append(QByteArray(kNameSize - n.size(), '\0'));
    return n;
}

// A page can be in the map and still be free: an empty header or a point count of 0 marks it so.
// The handlers test this as well as looking the page up.
bool inUse(const LoggerChanPage& p)
{
    return !p.header.isEmpty() && byteAt(p.header, 0) != 0;
}

// Equal limits mark a free page, so a page covering a single MHz cannot be represented.
bool inUse(const LoggerSpecPage& p)
{
    return p.fmin != p.fmax;
}

// "Подъезд 4" in the meter's 8-bit code page.
QByteArray cyrillicName()
{
    return bytes({0xCF, 0xEE, 0xE4, 0xFA, 0xE5, 0xE7, 0xE4, 0x20, 0x34});
}

bool onePiece(uint8_t type)
{
    return type == 144 || type == 145 || type == 146;
}

} // namespace

// ---------------------------------------------------------------- pages

LoggerChanPage LoggerResponder::makeChanPage(int points, const QByteArray& name, int seed, bool withDate,
                                             bool digital)
{
    // Everything is computed from the seed and the point index, so the same arguments give the
    // same page in each run. The header fields must be appended in this order and add up to 35
    // bytes, since the handlers cut the name out by offset.
    LoggerChanPage p;
    p.header.append(char(points));
    p.header.append(char(seed % 4));        // plan index
    p.header.append(char(seed % 3));        // check state: none, passed, failed
    if (withDate)
        p.header += bytes({(seed * 7) % 60, (seed * 5) % 24, 1 + seed % 28, 1 + seed % 12, 20 + seed % 6});
    else
        p.header += bytes({0, 0, 0, 0, 0x91});
    p.header += bytes({60, 80, 10, 20, 43, 0x55, 0x25, 0x01, 0x05, 0x00});
    p.header += nameField(name);
    for (int i = 0; i < points; ++i) {
        // Every eleventh point is not measured; ratios below zero occur.
        const int level = i % 11 == 10 ? 0 : 40 + (seed * 13 + i * 7) % 50;
        const int cn = 30 + (seed + i * 3) % 20;
        // The negative ratio goes out as 0xF4, so a reader has to treat this byte as signed.
        const int va = i % 5 == 0 ? -12 : 10 + i % 8;
        p.points += bytes({level, cn, va});
        if (digital) {
            // One point in three has digital values; the others get the filler 255, 0, 0. The
            // array stays at three bytes per point, so values and points match by index.
            if (i % 3 == 2)
                p.digital += bytes({25 + (seed + i) % 15, 0x64 + i % 12, (i * 37 + seed) % 256});
            else
                p.digital += bytes({255, 0, 0});
        }
    }
    return p;
}

LoggerSpecPage LoggerResponder::makeSpecPage(int fmin, int fmax, int atten, const QByteArray& name, int seed,
                                             bool withDate)
{
    LoggerSpecPage p;
    p.fmin = fmin;
    p.fmax = fmax;
    p.atten = atten;
    p.name = name.left(kNameSize);
    p.date = withDate ? bytes({(seed * 11) % 60, (seed * 3) % 24, 1 + seed % 28, 1 + seed % 12, 21 + seed % 5})
                      : bytes({0, 0, 0, 0, 0x91});
    // Both limits are included, with 8 points per MHz: 70 to 130 gives 61 * 8 = 488 levels. The
    // lower bound of 0 matters because a negative count would turn into a huge size in the reserve
    // below.
    const int count = std::max(0, fmax - fmin + 1) * 8;
    p.levels.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k) {
        // A floor with a carrier every 8 MHz; the high bits are often set.
        const int carrier = (k % 64) < 3 ? 500 : 0;
        // With a seed of 0 or more the sum lies between 150 and 949, so it fits the 10 bits the
        // 0x0A answer can carry.
        p.levels.push_back(uint16_t((150 + carrier + (seed * 31 + k * 17) % 300) & 0x3FF));
    }
    return p;
}

LoggerChanPages LoggerResponder::defaultChanPages(const DeviceProfile& profile)
{
    const bool digital = profile.digitalPageValues;
    const int last = profile.loggerPages;
    LoggerChanPages pages;
    pages[1] = makeChanPage(12, "Page 1", 1, true, digital);
    pages[2] = makeChanPage(30, "Riverside 30ch", 2, true, digital);
    pages[3] = makeChanPage(1, "No date", 3, false, digital);
    // This name fills all 17 bytes, the case without a terminating zero. The page also has no
    // digital values on any model, so 0x22 answers it with flag 0.
    pages[7] = makeChanPage(40, "Seventeen chars!!", 7, true, false);
    pages[40] = makeChanPage(127, cyrillicName(), 40, true, digital);
    // These two sit at the end of the model's own page range, so a listing that stops early misses
    // them.
    pages[last - 1] = makeChanPage(8, "Roof", 5, true, digital);
    pages[last] = makeChanPage(5, "Last page", 6, true, digital);
    return pages;
}

LoggerSpecPages LoggerResponder::defaultSpecPages(const DeviceProfile& profile)
{
    LoggerSpecPages pages;
    if (!profile.spectrumPages)
        return pages;
    pages[1] = makeSpecPage(70, 130, 0, "Band III", 1, true);
    // 896 MHz, far more than one 0x0A request may cover, so reading this page takes many requests.
    pages[2] = makeSpecPage(5, 900, 1, "Full range", 2, true);
    pages[3] = makeSpecPage(470, 475, 2, "UHF 21", 3, false);
    pages[7] = makeSpecPage(90, 110, 0, "FM", 7, true);
    pages[kSpecPages] = makeSpecPage(48, 68, 1, "Last", 10, true);
    return pages;
}

// Rounds up to whole blocks: 30 points need 35 + 90 = 125 bytes, one block, while 31 need 128 and
// take two (250). Types 120 and 136 reserve a second, separately rounded area of three bytes per
// point, so 30 points take 250 there.
int LoggerResponder::reservedSize(int points, uint8_t type)
{
    const auto blocks = [](int n) { return (n + kReserveBlock - 1) / kReserveBlock * kReserveBlock; };
    int size = blocks(kHeaderSize + 3 * points);
    if (type == 120 || type == 136)
        size += blocks(3 * points);
    return size;
}

// The size announced when the page was written wins; pages set up by a test or by default have
// none and get the computed size. Takes no lock, so the caller must hold the mutex.
int LoggerResponder::State::sizeOf(int page, const LoggerChanPage& p) const
{
    const auto it = reservedOf.find(page);
    return it != reservedOf.end() ? it->second : reservedSize(byteAt(p.header, 0), profile.type);
}

// ---------------------------------------------------------------- responder

LoggerResponder::LoggerResponder(RqEmulator& emulator, const DeviceProfile& profile)
    : m_emulator(emulator)
    , m_state(std::make_shared<State>())
{
    m_state->profile = profile;
    m_state->chanPages = defaultChanPages(profile);
    m_state->specPages = defaultSpecPages(profile);
    // The handlers capture this shared pointer and not the responder itself, so the state lives as
    // long as any handler that uses it.
    const std::shared_ptr<State> state = m_state;
    const int lastPage = profile.loggerPages;

    // 0x12: page -> the number of the page answered and its 35 header bytes.
    m_emulator.setHandler(0x12, [state, lastPage](const Request& r) -> std::optional<Answer> {
        const int n = byteAt(r.params, 0);
        std::lock_guard lock(state->mutex);
        ++state->asked.chanHeaders;
        int number = n;
        const LoggerChanPage* page = nullptr;
        // In this mode the search starts at the requested page itself. With the default pages,
        // asking for 4 answers page 7, and asking past the last used page answers number 255 with
        // an all-zero header. Otherwise the requested number is echoed, and a zero header alone
        // shows that the page is free.
        if (state->nextInUse) {
            number = 255;
            for (auto it = state->chanPages.lower_bound(n); it != state->chanPages.end(); ++it) {
                if (it->first <= lastPage && inUse(it->second)) {
                    number = it->first;
                    page = &it->second;
                    break;
                }
            }
        } else if (n >= 1 && n <= lastPage) {
            const auto it = state->chanPages.find(n);
            if (it != state->chanPages.end() && inUse(it->second))
                page = &it->second;
        }
        Answer a;
        a.payload.append(char(number));
        a.payload += page ? page->header : QByteArray(kHeaderSize, '\0');
        return a;
    });

    // 0x08: page -> point count, the header part and the points.
    m_emulator.setHandler(0x08, [state, lastPage](const Request& r) -> std::optional<Answer> {
        const int n = byteAt(r.params, 0);
        std::lock_guard lock(state->mutex);
        ++state->asked.chanPages;
        Answer a;
        const auto it = state->chanPages.find(n);
        // A free or out-of-range page still gets an answer: a zero header, so a point count of 0,
        // and no points.
        if (n < 1 || n > lastPage || it == state->chanPages.end() || !inUse(it->second)) {
            a.payload = QByteArray(kHeaderSize, '\0');
            return a;
        }
        const LoggerChanPage& page = it->second;
        int headerPart = kHeaderSize;
        // Short names shift the points forward. "Page 1" ends after 18 + 6 + 1 = 25 header bytes,
        // and its points follow there instead of at 35. A name filling the field has no zero to
        // find, so the full 35 bytes go out.
        if (state->shortNames) {
            const QByteArray name = page.header.mid(18, kNameSize);
            const int length = int(name.indexOf('\0'));
            headerPart = 18 + (length < 0 ? kNameSize : length + 1);
        }
        a.payload = page.header.left(headerPart) + page.points;
        return a;
    });

    // The commands a model does not know go unanswered.
    if (!profile.digitalPageValues)
        m_emulator.setHandler(0x22, nullptr);
    if (!profile.spectrumPages) {
        m_emulator.setHandler(0x13, nullptr);
        m_emulator.setHandler(0x0A, nullptr);
    }

    // 0x22: page -> a flag and the digital values of its points.
    if (profile.digitalPageValues) {
        m_emulator.setHandler(0x22, [state, lastPage](const Request& r) -> std::optional<Answer> {
            const int n = byteAt(r.params, 0);
            std::lock_guard lock(state->mutex);
            ++state->asked.extraPages;
            Answer a;
            const auto it = state->chanPages.find(n);
            if (n >= 1 && n <= lastPage && it != state->chanPages.end() && inUse(it->second) &&
                !it->second.digital.isEmpty())
                a.payload = QByteArray(1, '\x01') + it->second.digital;
            else
                a.payload = QByteArray(1, '\0');
            return a;
        });
    }

    if (profile.spectrumPages) {
        // 0x13: page -> the number answered and 27 header bytes.
        m_emulator.setHandler(0x13, [state](const Request& r) -> std::optional<Answer> {
            const int n = byteAt(r.params, 0);
            std::lock_guard lock(state->mutex);
            ++state->asked.specHeaders;
            int number = n;
            const LoggerSpecPage* page = nullptr;
            if (state->nextInUse) {
                number = 255;
                for (auto it = state->specPages.lower_bound(n); it != state->specPages.end(); ++it) {
                    if (it->first <= kSpecPages && inUse(it->second)) {
                        number = it->first;
                        page = &it->second;
                        break;
                    }
                }
            } else if (n >= 1 && n <= kSpecPages) {
                const auto it = state->specPages.find(n);
                if (it != state->specPages.end() && inUse(it->second))
                    page = &it->second;
            }
            Answer a;
            a.payload.append(char(number));
            if (page) {
                // The fields add up to the 27 bytes sent for a free page: two words, 5 date bytes,
                // the attenuation and the 17-byte name. The date is cut or padded to 5 so that the
                // name cannot shift.
                appendWord(a.payload, page->fmin);
                appendWord(a.payload, page->fmax);
                a.payload += page->date.left(5).leftJustified(5, '\0');
                a.payload.append(char(page->atten));
                a.payload += nameField(page->name);
            } else {
                a.payload += QByteArray(27, '\0');
            }
            return a;
        });

        // 0x0A: page, first MHz, end MHz (exclusive) -> per MHz 8 low bytes
        // and a word with the two high bits of each point.
        m_emulator.setHandler(0x0A, [state](const Request& r) -> std::optional<Answer> {
            const int n = byteAt(r.params, 0);
            const int first = wordAt(r.params, 1);
            const int end = wordAt(r.params, 3);
            std::lock_guard lock(state->mutex);
            ++state->asked.specBlocks;
            Answer a;
            const auto it = state->specPages.find(n);
            const int c = end - first;
            // A refused request is answered with an empty payload, not with silence. Since the end
            // is exclusive, reading a page's last MHz needs an end of fmax + 1.
            if (it == state->specPages.end() || !inUse(it->second) || c < 1 || c > kMaxBlockMHz)
                return a;
            const LoggerSpecPage& page = it->second;
            for (int mhz = first; mhz < end; ++mhz) {
                int high = 0;
                for (int e = 0; e < 8; ++e) {
                    // Points are counted from the page's lower limit. Frequencies outside the
                    // stored levels read as 0, so a block may reach past either end of the page.
                    const long k = long(mhz - page.fmin) * 8 + e;
                    const int v = k >= 0 && k < long(page.levels.size()) ? page.levels[std::size_t(k)] : 0;
                    a.payload.append(char(v & 0xFF));
                    // Point e puts its two high bits at bit 2 * e of the word. For example, 949 is
                    // 0x3B5: the low byte is 0xB5 and the high bits are 3, which for e = 2 adds
                    // 0x30.
                    high |= ((v >> 8) & 3) << (2 * e);
                }
                appendWord(a.payload, high);
            }
            return a;
        });
    }

    // 0x14: page, reserved size -> verdict (0 accepted, 1 no room).
    m_emulator.setHandler(0x14, [state, lastPage](const Request& r) -> std::optional<Answer> {
        const int n = byteAt(r.params, 0);
        const int size = wordAt(r.params, 1);
        std::lock_guard lock(state->mutex);
        ++state->asked.announcements;
        state->asked.reserved.emplace_back(n, size);
        int used = 0;
        for (const auto& [number, page] : state->chanPages) {
            // The page being written is left out, because its new reservation replaces the old
            // one. Rewriting a page therefore needs no room for both versions.
            if (number != n && inUse(page))
                used += state->sizeOf(number, page);
        }
        // Filling the memory exactly is allowed: 250 bytes used and 250 asked fit a capacity of
        // 500.
        const bool fits = n >= 1 && n <= lastPage && used + size <= state->capacity;
        // A refusal also cancels an earlier announcement. Page numbers come from one byte, so -1
        // matches no request.
        state->pendingPage = fits ? n : -1;
        state->pendingSize = size;
        Answer a;
        a.payload = QByteArray(1, fits ? '\0' : '\x01');
        return a;
    });

    // 0x15: page, 35 header bytes, the points -> stored (a count of 0 frees
    // the page); a page not announced, or whose points do not match its
    // count, is not stored.
    m_emulator.setHandler(0x15, [state](const Request& r) -> std::optional<Answer> {
        const int n = byteAt(r.params, 0);
        const QByteArray body = r.params.mid(1);
        std::lock_guard lock(state->mutex);
        ++state->asked.pageData;
        const bool announced = state->pendingPage == n;
        // Cleared before the data is checked, so one announcement covers one attempt: after a
        // rejected write the page must be announced again.
        state->pendingPage = -1;
        // The length must match exactly: 12 points need 35 + 36 = 71 bytes. Freeing a page with
        // count 0 still takes a full 35-byte header.
        const bool whole = body.size() >= kHeaderSize && body.size() == kHeaderSize + 3 * byteAt(body, 0);
        Answer a;
        if (!announced || !whole) {
            a.payload = QByteArray(1, '\x01');
            return a;
        }
        if (byteAt(body, 0) == 0) {
            state->chanPages.erase(n);
            state->reservedOf.erase(n);
        } else {
            // A written page has no digital values, so 0x22 answers it with flag 0 even if the
            // page it replaces had some.
            state->chanPages[n] = LoggerChanPage{body.left(kHeaderSize), body.mid(kHeaderSize), {}};
            // Keeps the announced size, not one computed from the points, so later room checks
            // count what the program asked for.
            state->reservedOf[n] = state->pendingSize;
        }
        a.payload = QByteArray(1, '\0');
        return a;
    });

    // 0x16: kind (1 plan, 2 channel page, 3 spectrum page), number ->
    // verdict (0 deleted).
    m_delete = [state](const Request& r) -> std::optional<Answer> {
        const int kind = byteAt(r.params, 0);
        const int n = byteAt(r.params, 1);
        int delayMs = 0;
        std::function<bool(int)> planDelete;
        {
            // The settings are copied under a short lock, and the delay and the plan callback run
            // without it. Other threads can go on using the responder meanwhile, and the callback
            // may call its methods without blocking on this mutex.
            std::lock_guard lock(state->mutex);
            state->asked.deletes.emplace_back(kind, n);
            if (kind == 1 && onePiece(state->profile.type))
                delayMs = state->slowPlanDeleteMs;
            planDelete = state->planDelete;
        }
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        bool done = false;
        if (kind == 1) {
            // Without a callback, deleting a plan succeeds.
            done = !planDelete || planDelete(n);
        }
        std::lock_guard lock(state->mutex);
        // The refusal switch is read after the delay, so a change made while the deletion is
        // running still counts. Deleting a page that does not exist reports success; an unknown
        // kind gets verdict 1.
        if (state->deleteRefused) {
            done = false;
        } else if (kind == 2) {
            state->chanPages.erase(n);
            state->reservedOf.erase(n);
            done = true;
        } else if (kind == 3) {
            state->specPages.erase(n);
            done = true;
        }
        Answer a;
        a.payload = QByteArray(1, done ? '\0' : '\x01');
        return a;
    };
    m_emulator.setHandler(0x16, m_delete);
}

void LoggerResponder::setChanPages(LoggerChanPages pages)
{
    std::lock_guard lock(m_state->mutex);
    m_state->chanPages = std::move(pages);
    // Old reservations belong to the replaced pages. If kept, sizeOf() would use them for new
    // pages with the same numbers.
    m_state->reservedOf.clear();
}

LoggerChanPages LoggerResponder::chanPages() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->chanPages;
}

void LoggerResponder::setSpecPages(LoggerSpecPages pages)
{
    std::lock_guard lock(m_state->mutex);
    m_state->specPages = std::move(pages);
}

LoggerSpecPages LoggerResponder::specPages() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->specPages;
}

void LoggerResponder::setCapacity(int bytes)
{
    // Takes effect at the next announcement. Pages already stored stay, even if they no longer
    // fit.
    std::lock_guard lock(m_state->mutex);
    m_state->capacity = bytes;
}

// Counts pages as the 0x14 check does, but with none left out, so a test can compare the result
// with the capacity.
int LoggerResponder::used() const
{
    std::lock_guard lock(m_state->mutex);
    int used = 0;
    for (const auto& [number, page] : m_state->chanPages) {
        if (inUse(page))
            used += m_state->sizeOf(number, page);
    }
    return used;
}

// Affects both listings, 0x12 and 0x13.
void LoggerResponder::setListsAnswerNextInUse(bool on)
{
    std::lock_guard lock(m_state->mutex);
    m_state->nextInUse = on;
}

// Changes only the 0x08 answer; the 0x12 listing keeps its full-length name field.
void LoggerResponder::setShortNames(bool on)
{
    std::lock_guard lock(m_state->mutex);
    m_state->shortNames = on;
}

void LoggerResponder::setDeleteRefused(bool on)
{
    std::lock_guard lock(m_state->mutex);
    m_state->deleteRefused = on;
}

// Only types 144, 145 and 146 are slowed. The wait happens inside the handler, on the emulator's
// thread, so it holds back the answer.
void LoggerResponder::setSlowPlanDeleteMs(int ms)
{
    std::lock_guard lock(m_state->mutex);
    m_state->slowPlanDeleteMs = ms;
}

void LoggerResponder::setPlanDelete(std::function<bool(int plan)> remove)
{
    std::lock_guard lock(m_state->mutex);
    m_state->planDelete = std::move(remove);
}

// Returns a copy taken under the lock, so the counters and lists agree with each other and do not
// change while a test examines them.
LoggerResponder::Asked LoggerResponder::asked() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->asked;
}

} // namespace emu
