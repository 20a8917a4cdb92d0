// The Data Logger pages on the wire: the lists of channel and spectrum pages
// (requests 10 and 12, one page header per pass), one channel page with its
// digital values (11, then 36 on the models that keep them), one spectrum
// page in blocks of at most 20 MHz (13, one block per pass) and the write
// job (26).
//
// What a read gathers is kept aside and stored into the page maps only when
// it is complete: a list when its last header has come, a spectrum page with
// its last block, a channel page of a model with digital values with those
// values. A read that breaks off (the cable pulled, the window closed, the
// thread stopped) leaves the maps as they were, never half a page or half a
// list.
#include "device/RQDeviceInterface.h"

#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "device/RequestParams.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace {

using RequestParams::appendWord;

// Page numbers go on the wire as one byte.
constexpr int kMaxPageNumber = 255;
// The longest spectrum block, in MHz.
constexpr int kSpectrumBlockMHz = 20;
// A spectrum block answer: 8 low bytes and a word of high bits per MHz.
constexpr int kBytesPerMHz = 10;
constexpr int kPointsPerMHz = 8;
// A channel page answer carries 1..127 points and 18..35 header bytes.
constexpr int kMaxPagePoints = 127;
constexpr int kMinHeaderPart = 18;
constexpr int kMaxHeaderPart = int(TNotebookChan09::kWireHeaderSize);
// The reserved size of a page write is counted in whole blocks of this size.
constexpr int kReserveBlock = 125;
// The extra logger page answer is read in pieces of this many bytes.
constexpr std::size_t kExtraPagePiece = 10;

QString tr(const char* text)
{
    return TranslateText(text);
}

QString num(int value)
{
    return QString::number(value);
}

QByteArray pageParam(int page)
{
    return QByteArray(1, char(uint8_t(page)));
}

// part * 100 / whole, 0 .. 100.
int percent(long long part, long long whole)
{
    if (whole <= 0)
        return 0;
    return int(std::clamp(part * 100 / whole, 0LL, 100LL));
}

int ceilBlocks(int bytes)
{
    return (bytes + kReserveBlock - 1) / kReserveBlock * kReserveBlock;
}

QString mhzText(int mhz)
{
    return TextFormat::FormatFloat(QStringLiteral("###0.0##"), double(mhz), TextFormat::SystemDecimalSeparator());
}

// The models that reserve room for the digital values of a page they store.
bool reservesDigitalValues(uint8_t type)
{
    return type == 120 || type == 136;
}

// A line of text in the traffic list, while it is shown.
void trafficText(TRQDeviceInterface& device, const QString& line)
{
    if (device.Host() && device.Host()->TrafficListVisible())
        device.HostCall([&line](TDeviceHost& host) { host.AppendTrafficLine(line); });
}

} // namespace

// ---------------------------------------------------------------- channel page list

bool TRQDeviceInterface::ReadChannelLoggerHeader()
{
    const int item = FRequest.Item;
    const int pages = std::max(1, FLoggerPageCount.load());
    // The cursor only moves forward; past the last page nothing is left.
    if (item < 1 || item > std::min(pages + 1, kMaxPageNumber)) {
        EndChannelList();
        return true;
    }
    // A list from the first page starts from nothing; one that goes on from
    // elsewhere adds to the pages known.
    if (item == 1 || item != m_chanListNext)
        m_chanList = item == 1 ? TChanPageMap() : FChanPages;
    m_chanListNext = item;

    FStatus.Text = tr("Reading of page header") + QLatin1Char(' ') + num(item == 1 ? item : item - 1) +
                   QLatin1Char(' ') + tr("Channel Data Logger");
    FStatus.Progress = percent(item, pages);
    TExchange ex;
    ex.Command = dcChanLoggerHeader;
    ex.Params = pageParam(item);
    ex.RequestTitle = "<Reading of header of a channels data logger> Is transferred (";
    ex.Number = item;
    if (!Exchange(ex))
        return false;

    // The command's length bounds make the answer exactly one header.
    const int n = FRxData[1];
    if (n > pages || n < item) {
        // A number below the cursor would ask for pages already answered
        // (page 0 over and over): the list is as complete as it gets.
        EndChannelList();
        return true;
    }
    FRequest.Item = n + 1;
    m_chanListNext = n + 1;
    const uint8_t* header = FRxData.data() + 2;
    if (header[0] != 0) {
        trafficText(*this, tr("+Page[") + num(n + 1) + tr("]:") + num(int(int8_t(header[0]))));
        m_chanList[uint8_t(n)].readHeader(header, TNotebookChan09::kWireHeaderSize);
    }
    return true;
}

void TRQDeviceInterface::EndChannelList()
{
    if (m_chanListNext != 0) {
        FChanPages = std::move(m_chanList);
        m_chanList.clear();
        m_chanListNext = 0;
    }
    FStatus.Text = tr("Reading of pages of channel data logger is successfully completed");
    trafficText(*this, FStatus.Text);
    FRequest.Code = drIdle;
    JobDone();
    FStatus.Progress = 0;
    StatusChanged();
}

// ---------------------------------------------------------------- one channel page

bool TRQDeviceInterface::ReadChannelLoggerPage()
{
    const int item = FRequest.Item;
    if (item < 1 || item > kMaxPageNumber) {
        RefusePageRequest(tr("Incorrect page number") + QLatin1Char(' ') + num(item));
        return true;
    }
    const int pages = std::max(1, FLoggerPageCount.load());
    FStatus.Text = tr("Reading of page") + QLatin1Char(' ') + num(item) + QLatin1Char(' ') + tr("Channel Data Logger");
    FStatus.Progress = percent(item, pages);
    TExchange ex;
    ex.Command = dcChanLoggerPage;
    ex.Params = pageParam(item);
    ex.RequestTitle = "<Reading of page of a channels data logger> Is transferred (";
    ex.Number = item;
    if (!Exchange(ex))
        return false;

    const int length = int(FRxData.size());
    const int m = FRxData[1];
    const int h = length - 2 - 3 * m;
    const uint8_t key = uint8_t(item);
    // The bytes the answer does not carry keep what the list read.
    const auto known = FChanPages.find(key);
    TNotebookChan09 page = known != FChanPages.end() ? known->second : TNotebookChan09();
    if (m >= 1 && m <= kMaxPagePoints && h >= kMinHeaderPart && h <= kMaxHeaderPart) {
        trafficText(*this, tr("+Page[") + num(item) + tr("]:") + num(m));
        page.readHeader(FRxData.data() + 1, std::size_t(h));
        page.Points.resize(std::size_t(m));
        const uint8_t* p = FRxData.data() + 1 + h;
        for (int i = 0; i < m; ++i, p += TNotebookChan09Point::kSize)
            page.Points[std::size_t(i)] = TNotebookChan09Point::readFrom(p);
    } else if (m == 0 && h <= kMaxHeaderPart) {
        // The page holds no points: it becomes an empty page, not the page
        // as it was read before.
        if (h >= kMinHeaderPart)
            page.readHeader(FRxData.data() + 1, std::size_t(h));
        page.PointCount = 0;
        page.Points.clear();
        page.AddPoints.clear();
    } else {
        // Points and length disagree: nothing of it can be trusted.
        return Fail("Device error");
    }

    FStatus.Text = tr("Reading of channels data logger, page N") + num(item);
    FStatus.Progress = percent(item, pages);
    StatusChanged();
    trafficText(*this, FStatus.Text);
    const TDeviceTypeInfo* info = DeviceTypeInfo();
    if (info && info->digitalPageValues) {
        // Request 36 follows; the page is stored with its digital values.
        m_pendingChanPage.emplace(key, std::move(page));
        FRequest.Code = drChanLoggerPage;
        return true;
    }
    m_pendingChanPage.reset();
    FChanPages[key] = std::move(page);
    FRequest.Code = drIdle;
    JobDone();
    return true;
}

bool TRQDeviceInterface::ReadExtraLoggerPage()
{
    const int item = FRequest.Item;
    if (item < 1 || item > kMaxPageNumber) {
        RefusePageRequest(tr("Incorrect page number") + QLatin1Char(' ') + num(item));
        return true;
    }
    FStatus.Text = tr("Reading of a additional logger page") + QLatin1Char(' ') + num(item) + tr("...");
    FStatus.Progress = percent(item, std::max(1, FLoggerPageCount.load()));
    TExchange ex;
    ex.Command = dcExtraLoggerPage;
    ex.Params = pageParam(item);
    ex.RequestTitle = "<Reading of a additional logger page> Is transferred (";
    ex.HeaderTitle = "Answer header (";
    ex.DataTitle = "Answer data (";
    ex.Number = item;
    ex.ReadPieceSize = kExtraPagePiece;
    if (!Exchange(ex))
        return false;

    const uint8_t key = uint8_t(item);
    const bool pending = m_pendingChanPage && m_pendingChanPage->first == key;
    if (FRxData[1] != 0) {
        TNotebookChan09& page = pending ? m_pendingChanPage->second : FChanPages[key];
        page.FitAddPoints();
        const std::size_t k = (FRxData.size() - 3) / TNotebookChanAddPoint::kSize;
        const uint8_t* p = FRxData.data() + 2;
        for (std::size_t i = 0; i < k && i < page.AddPoints.size(); ++i, p += TNotebookChanAddPoint::kSize)
            page.AddPoints[i] = TNotebookChanAddPoint::readFrom(p);
    }
    if (pending) {
        FChanPages[key] = std::move(m_pendingChanPage->second);
        m_pendingChanPage.reset();
    }
    FRequest.Code = drIdle;
    JobDone();
    return true;
}

void TRQDeviceInterface::DeletePageRequest(int kind)
{
    // Requests 27 and 28: a page number the wire cannot carry, or a
    // spectrum page beyond the last, is refused before anything is sent.
    const int number = FLoggerPage;
    const int last = kind == 3 ? TNotebookSpectrum09::kMaxPages : kMaxPageNumber;
    if (number < 1 || number > last) {
        RefusePageRequest(tr("Incorrect page number") + QLatin1Char(' ') + num(number));
        return;
    }
    DeleteLoggerPage(kind);
}

void TRQDeviceInterface::RefusePageRequest(const QString& text)
{
    FStatus.Text = text;
    FStatus.Progress = 0;
    StatusChanged();
    FRequest.Code = drIdle;
    JobDone();
}

// ---------------------------------------------------------------- spectrum page list

bool TRQDeviceInterface::ReadSpectrumLoggerHeader()
{
    constexpr int pages = TNotebookSpectrum09::kMaxPages;
    const int item = FRequest.Item;
    if (item < 1 || item > pages + 1) {
        EndSpectrumList();
        return true;
    }
    if (item == 1 || item != m_specListNext)
        m_specList = item == 1 ? TSpecPageMap() : FSpecPages;
    m_specListNext = item;

    FStatus.Progress = percent(item, pages);
    FStatus.Text = tr("Reading of header of page") + QLatin1Char(' ') + num(item) + QLatin1Char(' ') +
                   tr("Spectrum Data Logger...");
    TExchange ex;
    ex.Command = dcSpecLoggerHeader;
    ex.Params = pageParam(item);
    ex.RequestTitle = "<Reading of spectrum data logger header> Is transferred (";
    ex.Number = item;
    if (!Exchange(ex))
        return false;

    const int p = FRxData[1];
    if (p > pages || p < item) {
        EndSpectrumList();
        return true;
    }
    const uint8_t* header = FRxData.data() + 2;
    const int fmin = header[0] | (header[1] << 8);
    const int fmax = header[2] | (header[3] << 8);
    if (fmax != fmin) {
        trafficText(*this, tr("+Page[") + num(p) + tr("]:") + num(fmax - fmin));
        m_specList[int8_t(p)].readHeader(header);
    }
    FRequest.Item = p + 1;
    m_specListNext = p + 1;
    return true;
}

void TRQDeviceInterface::EndSpectrumList()
{
    if (m_specListNext != 0) {
        FSpecPages = std::move(m_specList);
        m_specList.clear();
        m_specListNext = 0;
    }
    FStatus.Text = tr("Reading of spectrum data logger pages is completed");
    FRequest.Code = drIdle;
    JobDone();
    FStatus.Progress = 0;
    StatusChanged();
}

// ---------------------------------------------------------------- one spectrum page

bool TRQDeviceInterface::ReadSpectrumLoggerPage()
{
    const int item = FRequest.Item;
    if (item < 1 || item > TNotebookSpectrum09::kMaxPages) {
        RefusePageRequest(tr("Incorrect page number") + QLatin1Char(' ') + num(item));
        return true;
    }
    const double fromMHz = FRequest.FreqFrom;
    const double toMHz = FRequest.FreqTo;
    // Whole MHz that the frame can carry, the end one above the last.
    if (!std::isfinite(fromMHz) || !std::isfinite(toMHz) || fromMHz < 0 || toMHz < fromMHz || toMHz >= 0xFFFF) {
        RefusePageRequest(tr("Incorrect borders of scanning"));
        return true;
    }
    const int from = int(fromMHz);
    const int to = int(toMHz);
    // The page's own cursor: a restart asked for, or another page or range
    // than the one under way, starts it from its first MHz.
    SpecPageRead& read = m_specRead;
    if (FRequest.Restart || !read.active || read.item != item || read.from != from || read.to != to ||
        read.pos < from || read.pos > to) {
        FRequest.Restart = false;
        read = SpecPageRead{true, item, from, to, from, {}};
    }
    const int pos = read.pos;
    const int c = std::min(to + 1 - pos, kSpectrumBlockMHz);

    FStatus.Text = tr("Scanning of page") + QLatin1Char(' ') + num(item) + QLatin1Char(' ') +
                   tr("Spectrum Data Logger") + QLatin1Char(' ') + mhzText(pos) + QLatin1Char('-') +
                   mhzText(pos + c - 1) + QLatin1Char(' ') + TxtMHz;
    FStatus.Progress = percent(pos - from, to - from);
    TExchange ex;
    ex.Command = dcSpecLoggerPage;
    ex.Params = pageParam(item);
    appendWord(ex.Params, pos);
    appendWord(ex.Params, pos + c);
    ex.RequestTitle = "<Reading of spectrum data logger page> Is transferred (";
    ex.Number = item;
    if (!Exchange(ex))
        return false;
    // Exactly the MHz asked for: another length is no answer to this block.
    if (FRxData.size() != std::size_t(kBytesPerMHz * c + 2))
        return Fail("Device error");

    const uint8_t* block = FRxData.data() + 1;
    for (int j = 0; j < c; ++j, block += kBytesPerMHz) {
        const int high = block[8] | (block[9] << 8);
        for (int e = 0; e < kPointsPerMHz; ++e)
            read.levels.push_back(uint16_t(((high >> (2 * e)) & 3) * 256 + block[e]));
    }
    read.pos = pos + c;
    if (read.pos <= to)
        return true;

    FSpecPages[int8_t(item)].Levels = std::move(read.levels);
    read = SpecPageRead();
    FStatus.Text = tr("Reading of a spectrum data logger is successfully completed");
    FStatus.Progress = 0;
    StatusChanged();
    JobDone();
    FRequest.Code = drIdle;
    return true;
}

// ---------------------------------------------------------------- write job

bool TRQDeviceInterface::QueuePage(int page)
{
    const std::lock_guard<std::mutex> lock(FWriteQueueMutex);
    for (int i = 0; i < FWritePageCount && i < int(FWritePages.size()); ++i) {
        if (FWritePages[std::size_t(i)] == page)
            return true;
    }
    if (FWritePageCount < 0)
        FWritePageCount = 0;
    if (FWritePageCount >= int(FWritePages.size()))
        return false;
    FWritePages[std::size_t(FWritePageCount++)] = page;
    return true;
}

bool TRQDeviceInterface::QueuePageWrite(int page)
{
    if (page < 1 || page > kMaxPageNumber)
        return false;
    FDeletePages[std::size_t(page)] = false;
    return QueuePage(page);
}

bool TRQDeviceInterface::QueuePageDelete(int page)
{
    if (page < 1 || page > kMaxPageNumber)
        return false;
    FDeletePages[std::size_t(page)] = true;
    return QueuePage(page);
}

std::vector<int> TRQDeviceInterface::WriteQueue() const
{
    const std::lock_guard<std::mutex> lock(FWriteQueueMutex);
    const int n = std::clamp(FWritePageCount, 0, int(FWritePages.size()));
    return std::vector<int>(FWritePages.begin(), FWritePages.begin() + n);
}

void TRQDeviceInterface::ClearWriteQueue()
{
    const std::lock_guard<std::mutex> lock(FWriteQueueMutex);
    FWritePages.fill(0);
    FWritePageCount = 0;
    FDeletePages.fill(false);
}

void TRQDeviceInterface::DropWriteQueueHead()
{
    const std::lock_guard<std::mutex> lock(FWriteQueueMutex);
    FWritePageCount = std::min(FWritePageCount, int(FWritePages.size()));
    if (FWritePageCount <= 0)
        return;
    std::copy(FWritePages.begin() + 1, FWritePages.begin() + FWritePageCount, FWritePages.begin());
    --FWritePageCount;
    FWritePages[std::size_t(FWritePageCount)] = 0;
}

void TRQDeviceInterface::RefuseQueuedPage(int number, const char* text)
{
    FStatus.Text = tr(text) + QLatin1Char(' ') + num(number);
    StatusChanged();
    FWriteRefused.push_back(number);
    DropWriteQueueHead();
}

bool TRQDeviceInterface::WriteLoggerPage()
{
    // The queue always holds the pages not yet written, the one under way
    // first: a failure leaves it ready to go on from there.
    const int total = int(WriteQueue().size());
    for (int done = 0;; ++done) {
        const std::vector<int> queue = WriteQueue();
        if (queue.empty())
            break;
        const int number = queue.front();
        FLoggerPage = number;
        const int progress = done * 100 / total;
        if (number < 1 || number > kMaxPageNumber) {
            RefuseQueuedPage(number, "Incorrect page number");
            continue;
        }
        const auto it = FChanPages.find(uint8_t(number));
        if (it == FChanPages.end()) {
            // Only a deletion the window asked for is carried out; a page
            // that is merely missing from the map stays in the instrument.
            if (!FDeletePages[std::size_t(number)]) {
                RefuseQueuedPage(number, "Page is not in the list, it is not deleted");
                continue;
            }
            FStatus.Progress = progress;
            StatusChanged();
            if (!DeleteLoggerPage(2)) {
                HandleLinkFailure(tr("Loss of contact"));
                return false;
            }
        } else {
            const TNotebookChan09& page = it->second;
            // A page whose points were never read (or do not match its count)
            // would overwrite the instrument's page with nothing.
            if (page.Points.size() != page.PointCount || page.Points.size() > std::size_t(kMaxPagePoints)) {
                RefuseQueuedPage(number, "Page is not read completely, it is not recorded");
                continue;
            }
            FStatus.Text = tr("Inquiring for Data Logger page recording") + QLatin1Char(' ') + num(number) + tr("...");
            FStatus.Progress = progress;
            StatusChanged();

            const int points = int(page.Points.size());
            int reserved = ceilBlocks(int(TNotebookChan09::kWireHeaderSize) + 3 * points);
            if (reservesDigitalValues(FDeviceType))
                reserved += ceilBlocks(3 * points);
            TExchange request;
            request.Command = dcWriteLoggerRequest;
            request.Params = pageParam(number);
            appendWord(request.Params, reserved);
            request.RequestTitle = "<Inquiring for page recording> It Is transferred}:";
            request.NumberedRequestTitle = false;
            request.HeaderTitle = nullptr;
            request.ReportStatus = false;
            request.ResetFailCount = false;
            if (!Exchange(request))
                return false;
            if (FRxData[1] != 0) {
                // No room in the instrument: the window reports it; the
                // refused page and those after it stay queued.
                WriteOverflow = true;
                StatusChanged();
                Sleep(FTiming.failurePauseMs);
                ConnectionLost();
                JobDone();
                if (StopWanted())
                    throw EAbort(tr("Completion of a stream of a port"));
                return false;
            }
            FStatus.Progress = (done * 100 + 100) / total;
            StatusChanged();

            TExchange data;
            data.Command = dcWriteLoggerData;
            data.Params = pageParam(number) + page.wireImage();
            const int frameSize = int(data.Params.size()) + int(kFrameOverhead);
            data.RequestTitle = "<Writing page> It Is transferred}:";
            data.NumberedRequestTitle = false;
            data.HeaderTitle = nullptr;
            data.ReportStatus = false;
            data.ResetFailCount = false;
            // The instrument stores the page before it answers.
            data.ReadDelayMs = (frameSize * FTiming.pageDataPauseMsPer1000Bytes + 999) / 1000;
            if (!Exchange(data))
                return false;
        }
        FDeletePages[std::size_t(number)] = false;
        AnswerTaken();
        DropWriteQueueHead();
    }
    {
        const std::lock_guard<std::mutex> lock(FWriteQueueMutex);
        FWritePageCount = 0;
    }
    JobDone();
    return true;
}
