#pragma once
// Shared pieces of the report tests: a fixed font and language, the
// emulator's TV system read over a pseudo-terminal through the real serial
// code, and look-ups in laid-out pages.
#include "RqEmulator.h"
#include "RqTvSystem.h"
#include "common/TestSupport.h"
#include "device/DeviceTestSupport.h"
#include "device/TvSystemRecord.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPaint.h"
#include "reports/ReportTexts.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace reporttest {

// The emulator's TV system as the meter sends it to the TV system read.
inline TTvSysInfo ReadEmulatorTvSystem(const emu::TvSystem& system = emu::TvSystemResponder::defaultSystem())
{
    emu::RqEmulator emulator;
    EXPECT_TRUE(emulator.ok()) << emulator.error().toStdString();
    emu::TvSystemResponder responder(emulator, system);
    devtest::FakeHost host;
    TRQDeviceInterface device(devtest::fastTiming());
    device.SetHost(&host);
    device.CreateComm();
    device.FComm->SetPortName(emulator.portPath());
    device.FComm->Connect();
    TExchange ex;
    ex.Command = dcReadTvSystem;
    ex.RequestTitle = "Reading of TV system";
    TTvSysInfo sys;
    if (!device.Exchange(ex)) {
        ADD_FAILURE() << "the TV system read failed";
        return sys;
    }
    device.FComm->Disconnect();
    // Data byte 0 is the status, 1..64 the header, then 8 bytes a channel.
    const std::vector<uint8_t>& d = device.FRxData;
    if (d.size() < 1 + TTvSysInfo::kHeaderSize + 1) {
        ADD_FAILURE() << "short TV system answer";
        return sys;
    }
    sys.readHeader(d.data() + 1);
    const std::size_t n = sys.ChanCount;
    EXPECT_EQ(d.size(), 1 + TTvSysInfo::kHeaderSize + n * TSysChannel::kSize + 1);
    for (std::size_t i = 0; i < n && 1 + TTvSysInfo::kHeaderSize + (i + 1) * TSysChannel::kSize < d.size(); ++i)
        sys.Channels.push_back(TSysChannel::readFrom(d.data() + 1 + TTvSysInfo::kHeaderSize + i * TSysChannel::kSize));
    return sys;
}

// Sets the report font and a language for a test and puts them back.
class LanguageScope {
public:
    explicit LanguageScope(const QString& language = QString())
    {
        m_font = UIFontName;
        UIFontName = QStringLiteral("DejaVu Sans");
        if (language.isEmpty())
            SetLanguageTable(QString(), nullptr);
        else
            LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), language);
        TranslateGlobalTexts();
    }
    ~LanguageScope()
    {
        UIFontName = m_font;
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    QString m_font;
};

// The items of that object name on a page, in order.
inline std::vector<const rpt::LaidItem*> ItemsNamed(const rpt::LaidPage& page, const QString& name)
{
    std::vector<const rpt::LaidItem*> out;
    for (const rpt::LaidItem& i : page.items) {
        if (i.object.name == name)
            out.push_back(&i);
    }
    return out;
}

// The texts of every item of that name, page after page.
inline QStringList TextsNamed(const rpt::PreparedReport& r, const QString& name)
{
    QStringList out;
    for (const rpt::LaidPage& p : r.pages) {
        for (const rpt::LaidItem* i : ItemsNamed(p, name))
            out << i->object.text;
    }
    return out;
}

// The context a report window gives a family in the tests.
inline TReportContext TestContext()
{
    TReportContext c;
    c.subHeading = QStringLiteral("Head end 3, hall B");
    c.tvSystemName = QStringLiteral("B/G");
    c.deviceModel = QStringLiteral("RQ311");
    c.serialNumbers = QStringLiteral("1234/5678");
    c.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    c.fontFamily = QStringLiteral("DejaVu Sans");
    c.decimalSeparator = u'.';
    return c;
}

// Writes a laid-out report as a PDF file into $TARVEL_REPORT_OUT (for a
// look) or a temporary folder; returns its page count as the file has it,
// -1 when it was not written.
inline int WriteReportPdf(const rpt::PreparedReport& r, const QString& name)
{
    QTemporaryDir tmp;
    QString folder = qEnvironmentVariable("TARVEL_REPORT_OUT");
    if (folder.isEmpty())
        folder = tmp.path();
    const QString file = folder + u'/' + name + QStringLiteral(".pdf");
    if (!rpt::WritePdf(r, file, {name, QStringLiteral("Tarvel"), QString(), QString()}).isEmpty())
        return -1;
    const QByteArray pdf = testsupport::readFile(file);
    if (!pdf.startsWith("%PDF-"))
        return -1;
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "));
}

} // namespace reporttest
