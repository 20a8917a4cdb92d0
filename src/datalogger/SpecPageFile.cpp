/*
 * Parses the text of a stored spectrum into a page and adds it to the map of open pages, and
 * builds the graph's model from such a page. LoadSpecPageFile reads the bytes, has ReadSpecPageNbf
 * check and convert them, and only then looks for a page of the same name and a free key. Inside
 * the parser the range line comes first, because its bounds give the decimal separator and the
 * number of rows that the rest must match. The map changes in one place, after the last check has
 * passed.
 */
#include "datalogger/SpecPageFile.h"

#include "datalogger/LoggerPages.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"



namespace {

struct Words {
    QString header;
    QString from;
    QString to;
    QString mhz;
};
const Words kEnglish{QStringLiteral("Data of the spectrum diagram from"), QStringLiteral(" from "),
                     QStringLiteral(" to "), QStringLiteral(" MHz")};
const Words kRussian{QStringLiteral("Данные спектральной диаграммы от "), QStringLiteral(" от "),
                     QStringLiteral(" до "), QStringLiteral(" МГц")};

// The header lines before the rows.
constexpr int kHeaderLines = 5;
// The longest row read: the writer's are a frequency, two tabs and a level
// (under 30 characters).
constexpr qsizetype kMaxRowChars = 64;
// The largest file read: the header lines and a row for every 1/8 MHz of
// the widest range, each with its line end.
constexpr qint64 kMaxFileBytes = kHeaderLines * (PageFiles::kMaxLineChars + 2)
                                 + qint64(SpecPageFMax - SpecPageFMin) * 8 * (kMaxRowChars + 2) + kMaxRowChars + 2;

// Thrown by the parsing helpers and caught in ReadSpecPageNbf, which turns it into the one
// translated reason; it must not leave that function.
class BadFormat {};

// The text of a bound such as "470,000 MHz ...": the number before the unit.
QString boundText(const QString& text, const QString& unit)
{
    const qsizetype at = text.indexOf(unit);
    if (at < 0)
        throw BadFormat();
    return text.left(at);
}

// Its whole MHz: the number less its separator and three decimals.
int wholeMHz(QString number)
{
    // "470,000" becomes "470". A number that cannot be read counts as 0, which the caller's range
    // test refuses for either bound.
    number.chop(4);
    return PageFiles::ReadInteger(number).value_or(0);
}

// Its 1/8 MHz step, from the whole number with its decimals.
int freqIndex(const QString& number, QChar separator)
{
    // "470,125" is 470125 thousandths, and 470125 * 8 / 1000 gives step 3761. The limit of 10,000
    // MHz keeps the result well within an int.
    const std::optional<std::int64_t> thousandths = Logger::ParseFixed(number, separator, 3);
    if (!thousandths || *thousandths < 0 || *thousandths > 10'000'000)
        throw BadFormat();
    return int(*thousandths * 8 / 1000);
}

// The fields of a row: the runs between blanks, tabs and other control
// characters.
QStringList rowFields(const QString& row)
{
    QStringList fields;
    qsizetype start = -1;
    // The loop runs one place past the end so that a field reaching the end of the row is closed
    // too. Neighbouring gaps make no empty field: "470,125\t\t45,30" gives two.
    for (qsizetype i = 0; i <= row.size(); ++i) {
        const bool gap = i == row.size() || row.at(i).unicode() <= 0x20;
        if (gap && start >= 0) {
            fields << row.mid(start, i - start);
            start = -1;
        } else if (!gap && start < 0) {
            start = i;
        }
    }
    return fields;
}

} // namespace

SpectrumModel SpecPageModel(const TNotebookSpectrum09& page)
{
    SpectrumModel m;
    m.LoadStoredSpectrum(page.Levels.data(), page.FMin, int(page.Levels.size()), page.Atten,
                         Logger::PageDateTime(page).value_or(QDateTime()));
    // The page holds whole MHz and the window counts steps of 1/8 MHz, so 470 becomes 3760. The
    // window is stored only when the clamp accepts it; otherwise the model keeps the one it has
    // after loading.
    int from = page.FMin * 8;
    int to = page.FMax * 8;
    if (SpectrumModel::ClampFreqWindow(from, to))
        m.StoreFreqWindow(from, to);
    return m;
}

bool ReadSpecPageNbf(const QByteArray& bytes, const QString& fileName, TNotebookSpectrum09Ext& out,
                     QString* reason, const PageFiles::TProgress& progress)
{
    const auto report = [&progress](int percent) {
        if (progress)
            progress(TranslateText("Opening of a file"), percent);
    };
    try {
        // Tested before decoding, so an oversized array is refused before it is split.
        // LoadSpecPageFile sets the same limit when reading; this test covers direct callers.
        if (bytes.size() > kMaxFileBytes)
            throw BadFormat();
        const QStringList lines = PageFiles::SplitLines(AnsiCodec::decodeFile(bytes));
        // Enough lines to look at the header in the second one; the full count is required before
        // the range line is used.
        if (lines.size() < 3)
            throw BadFormat();
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].size() > (i < kHeaderLines ? PageFiles::kMaxLineChars : kMaxRowChars))
                throw BadFormat();
        const bool english = lines[1].contains(kEnglish.header);
        if (!english && !lines[1].contains(kRussian.header))
            throw BadFormat();
        const Words& w = english ? kEnglish : kRussian;
        report(0);
        if (lines.size() < kHeaderLines)
            throw BadFormat();

        const QString& range = lines[3];
        const qsizetype fromAt = range.indexOf(w.from);
        if (fromAt < 0)
            throw BadFormat();
        const QString lower = boundText(range.mid(fromAt + w.from.size()), w.mhz);
        const qsizetype toAt = range.indexOf(w.to);
        if (toAt < 0)
            throw BadFormat();
        const QString upperPart = range.mid(toAt + w.to.size());
        const QString upper = boundText(upperPart, w.mhz);
        // The separator is counted from the end, so the unit has to close the line: "480,000 MHz"
        // has 11 characters, and the one at 11 - 8 = 3 is the comma. Both languages' units take
        // four characters with their blank.
        if (upperPart.size() < 8)
            throw BadFormat();
        // The separator of the upper bound, before its three decimals and the unit.
        const QChar separator = upperPart.at(upperPart.size() - 8);
        const int fmin = wholeMHz(lower);
        const int fmax = wholeMHz(upper);
        if (fmin < SpecPageFMin || fmax > SpecPageFMax || fmin >= fmax)
            throw BadFormat();
        // One row per 1/8 MHz between the bounds as written (the graph's
        // window need not start or end on a whole MHz).
        const qsizetype expectedRows = qsizetype(freqIndex(upper, separator)) - freqIndex(lower, separator) + 1;

        const qsizetype dateAt = lines[1].indexOf(w.from);
        if (dateAt < 0)
            throw BadFormat();
        const PageFiles::TReadDate date = PageFiles::ReadDateByPosition(lines[1].mid(dateAt + w.from.size()));
        // The year is kept as its distance from 2000 modulo 256. The remainder of a negative
        // number is negative in C++, hence the added 256: 1889 gives -111, then 145, which is the
        // no-date mark 0x91.
        const auto yearByte = static_cast<std::uint8_t>(((date.Year - 2000) % 256 + 256) % 256);
        if (!PageFiles::ReadDateValid(date, yearByte))
            throw BadFormat();

        TNotebookSpectrum09Ext page;
        page.FMin = static_cast<std::uint16_t>(fmin);
        page.FMax = static_cast<std::uint16_t>(fmax);
        page.Minute = static_cast<std::uint8_t>(date.Minute & 0xFF);
        page.Hour = static_cast<std::uint8_t>(date.Hour & 0xFF);
        page.Day = static_cast<std::uint8_t>(date.Day & 0xFF);
        page.Month = static_cast<std::uint8_t>(date.Month & 0xFF);
        page.Year = yearByte;
        page.Atten = 0;
        page.FileName = PageFiles::FileBaseName(fileName);
        page.setNameText(page.FileName.left(int(TNotebookSpectrum09::kNameSize)));

        const qsizetype rows = lines.size() - kHeaderLines;
        // Bounds of 470,000 and 480,000 MHz are steps 3760 and 3840, so 81 rows are expected. An
        // empty or extra row changes the count and is refused here, before any level is read.
        if (rows != expectedRows)
            throw BadFormat();
        page.Levels.reserve(static_cast<std::size_t>(rows));
        for (qsizetype i = 0; i < rows; ++i) {
            report(int(i * 100 / rows));
            QString row = lines[kHeaderLines + i];
            // The levels are parsed with a comma below, whatever separator the range line used.
            if (separator != u',')
                row.replace(separator, u',');
            // A level's frequency follows from the position of its row; the frequency field has to
            // be present but its value is not read.
            const QStringList fields = rowFields(row);
            if (fields.size() < 2)
                throw BadFormat();
            // Millionths of a dB, so that the tenths are cut exactly.
            const std::optional<std::int64_t> micro = Logger::ParseFixed(fields[1], u',', 6);
            // "45,39" is 45390000 millionths and is stored as 453 tenths. The upper limit keeps
            // the quotient within the 16 bits of a stored level.
            if (!micro || *micro < 0 || *micro / 100000 > 0xFFFF)
                throw BadFormat();
            page.Levels.push_back(static_cast<std::uint16_t>(*micro / 100000));
        }
        // The one assignment to out, after the last possible throw, so a refused file leaves the
        // caller's page as it was.
        out = std::move(page);
        return true;
    } catch (const BadFormat&) {
        if (reason)
            *reason = PageFiles::BadFormatText();
        return false;
    }
}

PageFiles::TPageFileLoad LoadSpecPageFile(const QString& fileName, TFileSpecPageMap& pages,
                                          const PageFiles::TProgress& progress)
{
    using PageFiles::TPageFileLoad;
    TPageFileLoad result;
    QByteArray bytes;
    // ReadPageFile fills in the whole message itself, and the result still holds its initial
    // Failed.
    if (!PageFiles::ReadPageFile(fileName, bytes, result.Message, kMaxFileBytes))
        return result;
    TNotebookSpectrum09Ext page;
    QString reason;
    if (!ReadSpecPageNbf(bytes, fileName, page, &reason, progress)) {
        result.Message = PageFiles::OpenFailureMessage(fileName, reason);
        return result;
    }
    // The name compared is the one the parser set, so a damaged file is reported as damaged even
    // when a page of its name is open. This search precedes the key search, so an open page is
    // still found when all keys are taken.
    for (const auto& [key, open] : pages) {
        if (open.FileName == page.FileName) {
            result.Result = TPageFileLoad::AlreadyOpen;
            result.Key = key;
            result.Message = PageFiles::AlreadyOpenMessage(open.nameText());
            return result;
        }
    }
    const int key = Logger::NextFreeSpecKey(pages);
    if (key == Logger::NoFreeFileKey) {
        result.Message = PageFiles::OpenFailureMessage(fileName, PageFiles::NoFreeKeyText());
        return result;
    }
    pages[key] = std::move(page);
    // Puts the status text back and the percentage to 0 once the page is in the map; the failure
    // and already-open returns above do not do this.
    if (progress)
        progress(TxtStop.text(), 0);
    result.Result = TPageFileLoad::Opened;
    result.Key = key;
    return result;
}
