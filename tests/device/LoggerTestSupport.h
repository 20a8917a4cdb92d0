#pragma once
// Shared pieces of the Data Logger tests: the pages compared byte by byte
// with what the emulator keeps.
#include "RqLogger.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"

#include <vector>

namespace logtest {

inline QByteArray headerOf(const TNotebookChan09& page)
{
    return page.headerBytes();
}

// Three bytes a point, as the meter sends them.
inline QByteArray pointBytes(const TNotebookChan09& page)
{
    QByteArray b;
    for (const TNotebookChan09Point& p : page.Points) {
        b.append(char(p.Level));
        b.append(char(p.CN));
        b.append(char(p.VA));
    }
    return b;
}

inline QByteArray digitalBytes(const TNotebookChan09& page)
{
    QByteArray b;
    for (const TNotebookChanAddPoint& p : page.AddPoints) {
        b.append(char(p.MER));
        b.append(char(p.BerExp));
        b.append(char(p.BerMant));
    }
    return b;
}

// The 27 header bytes of a spectrum page as the meter sends them.
inline QByteArray specHeaderOf(const emu::LoggerSpecPage& p)
{
    QByteArray b;
    for (int v : {p.fmin & 0xFF, p.fmin >> 8, p.fmax & 0xFF, p.fmax >> 8})
        b.append(char(v));
    b += p.date.leftJustified(5, '\0');
    b.append(char(p.atten));
    b += p.name.leftJustified(17, '\0');
    return b;
}

// Pages in use as the emulator keeps them.
inline std::vector<int> chanPagesInUse(const emu::LoggerChanPages& pages)
{
    std::vector<int> n;
    for (const auto& [number, page] : pages) {
        if (!page.header.isEmpty() && page.header.at(0) != 0)
            n.push_back(number);
    }
    return n;
}

inline std::vector<int> specPagesInUse(const emu::LoggerSpecPages& pages)
{
    std::vector<int> n;
    for (const auto& [number, page] : pages) {
        if (page.fmin != page.fmax)
            n.push_back(number);
    }
    return n;
}

inline std::vector<int> keysOf(const TChanPageMap& pages)
{
    std::vector<int> n;
    for (const auto& entry : pages)
        n.push_back(entry.first);
    return n;
}

inline std::vector<int> keysOf(const TSpecPageMap& pages)
{
    std::vector<int> n;
    for (const auto& entry : pages)
        n.push_back(entry.first);
    return n;
}

} // namespace logtest
