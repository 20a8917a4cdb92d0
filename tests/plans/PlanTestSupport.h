#pragma once
// Helpers of the plan tests: the shipped language, sample plans and TV
// systems that use every field, and small builders.
#include "common/TestSupport.h"
#include "device/FreqPlanRecord.h"
#include "device/FreqPlanTexts.h"
#include "device/TvSystemRecord.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace plantest {

// Switches to one of the shipped languages for a test and back to none after it.
class ShippedLanguage {
public:
    explicit ShippedLanguage(const char* name)
    {
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QString::fromLatin1(name));
        TranslateGlobalTexts();
    }
    ~ShippedLanguage()
    {
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
    }
    ShippedLanguage(const ShippedLanguage&) = delete;
    ShippedLanguage& operator=(const ShippedLanguage&) = delete;
};

// While it lives, no file of this process grows beyond `bytes`: a write past
// that fails as on a full disk (whatever the rights of the user).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit l = m_old;
        l.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &l) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_ok = false;
};

inline TNotebookFreqPlan010Point Point(int freqIndex, bool digital, const QString& name, std::uint8_t noise = 0,
                                       std::uint8_t band = 0, std::uint8_t modulation = 0,
                                       std::uint16_t params = 0)
{
    TNotebookFreqPlan010Point p;
    p.Freq = PackedFreq::Pack(freqIndex / 8, freqIndex % 8, digital);
    p.NoiseShift = noise;
    p.Band = band;
    p.setNameText(name);
    p.Tuning.Modulation = modulation;
    p.Tuning.Params = params;
    return p;
}

// A plan, sorted by frequency, whose points use what a plan file can carry:
// names of 7 characters and Cyrillic ones, a quote and a comma in a name, every
// modulation kind, codes the lists show as "-", COFDM words with bits that no
// text shows, the noise shift's sign, an analogue point's bandwidth byte.
inline TNotebookFreqPlan010 RichPlan()
{
    using namespace PlanTexts;
    TNotebookFreqPlan010 plan;
    plan.setNameText(QStringLiteral("Кабель-ТВ Север")); // 15 characters
    std::vector<TNotebookFreqPlan010Point>& pts = plan.Points;
    pts.push_back(Point(49 * 8 + 6, false, QStringLiteral("R1"), 0x30, 0x5A));
    pts.push_back(Point(59 * 8 + 2, false, QStringLiteral("Первый"), 0x88));
    pts.push_back(Point(77 * 8 + 2, false, QStringLiteral("a\"b, c"), 0x80));
    pts.push_back(Point(306 * 8, true, QStringLiteral("21"), 48, 64, modQam64, 6900));
    pts.push_back(Point(314 * 8, true, QStringLiteral("0123456"), 0x8A, 64, modQam256, 6875));
    // Modulation "-" on a digital point with a parameter word kept for the meter.
    pts.push_back(Point(322 * 8, true, QStringLiteral("Auto"), 0, 57, modNone, 0x1234));
    pts.push_back(Point(330 * 8, true, QStringLiteral("Code9"), 0, 64, 9, 777));
    // LP 7/8 without a hierarchy: the list shows "-".
    pts.push_back(Point(474 * 8, true, QStringLiteral("T2a"), 0, 64, modCofdmQam64, 17933));
    // Carriers and width "-", HP "-", bit 15.
    pts.push_back(Point(482 * 8 + 1, true, QStringLiteral("T2b"), 0x84, 56, modCofdmQam16,
                        static_cast<std::uint16_t>(3 | (1 << 4) | (1 << 6) | (2 << 7) | (6 << 10) | (3 << 13)
                                                   | 0x8000)));
    pts.push_back(Point(490 * 8 + 7, true, QStringLiteral("ТВ-3"), 0x08, 64, modCofdmQpsk,
                        static_cast<std::uint16_t>(1 | (2 << 2) | (2 << 4) | (3 << 7) | (2 << 10) | (2 << 13))));
    pts.push_back(Point(858 * 8, false, QStringLiteral("Last"), 0x7F));
    plan.PointCount = static_cast<std::uint8_t>(pts.size());
    return plan;
}

inline TTvSysInfo SampleTvSystem(int channels)
{
    TTvSysInfo s;
    s.AudioShift = 52;
    for (std::size_t i = 0; i < s.Params.size(); ++i)
        s.Params[i] = static_cast<std::uint8_t>(0xA0 + i);
    s.setNameText(QStringLiteral("ОИРТ D/K кабель")); // Cyrillic, 15 characters
    for (int i = 0; i < channels; ++i) {
        TSysChannel c;
        c.Freq = static_cast<std::uint16_t>(8 * (49 + 8 * i) + 2);
        c.Band = 64;
        c.Reserved = static_cast<std::uint8_t>(i * 7);
        c.setNameText(i % 3 == 0 ? QStringLiteral("К%1").arg(i) : QStringLiteral("S%1").arg(i, 3, 10, QChar(u'0')));
        s.Channels.push_back(c);
    }
    s.ChanCount = static_cast<std::uint8_t>(channels);
    return s;
}

} // namespace plantest
