#include "datalogger/ChanPageFile.h"

#include "datalogger/LoggerPages.h"
#include "device/PackedFreq.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFieldGap = QStringLiteral("\t\t");

const QString kEnglishHeader = QStringLiteral("Channel Data Logger data ");
const QString kRussianHeader = QStringLiteral("Данные записной книжки каналов ");
const QString kEnglishFrom = QStringLiteral(" from ");
const QString kRussianFrom = QStringLiteral(" от ");
const QString kEnglishMarker = QStringLiteral("=== C");
const QString kRussianMarker = QStringLiteral("=== Ш");
// The template lines start this many characters after the marker's first:
// the marker line "=== Check template ===", its line end and an empty line.
constexpr qsizetype kTemplateStart = 26;
constexpr int kTemplateLinesMin = 10;
constexpr int kTemplateValueLines = 13;

// The captions of the template lines, as the file writes them.
const char* const kTemplateCaptions[CheckCriterionCount] = {
    "Vmin, dBµV",          "Vmax, dBµV",          "V/Amin, dB",          "V/Amax, dB",
    "C/N, dB ",            "dL (40-1000 MHz), dB", "dL (40-600 MHz), dB",  "dL (40-300 MHz), dB",
    "dL (40-100 MHz), dB", "dL (next Ch), dB",    "Ldig_max, dBµV",      "L/Nmin, dB",
};

// The level of a row in dBµV: the cell as it stands in dBµV and for "-",
// else the shown value moved back by the unit's offset.
bool levelField(const TChanTableRow& row, const PageFiles::TPageFileContext& c, QString& out, QString* error)
{
    const QString cell = row.Cell(ctcLevel);
    if (cell.trimmed() == u"-" || (c.LevelUnit != 1 && c.LevelUnit != 2)) {
        out = cell;
        return true;
    }
    const std::optional<std::int64_t> tenths = Logger::ParseFixed(cell, c.DecimalSeparator, 1);
    if (!tenths || *tenths > 100000 || *tenths < -100000) {
        if (error)
            *error = TranslateText("A level of the channel table is not a number:") + QStringLiteral(" '")
                     + cell.trimmed() + u'\'';
        return false;
    }
    out = TextFormat::FormatTenths(QString(), int(*tenths) - Logger::LoggerLevelOffsetFor(c.LevelUnit), u',');
    return true;
}

std::uint8_t low8(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

class BadFormat {};

// A value the writer writes as a signed byte (-128 .. 127); any other refuses
// the file.
std::int8_t signedByte(int v)
{
    if (v < -128 || v > 127)
        throw BadFormat();
    return static_cast<std::int8_t>(v);
}

// The highest frequency of a row, in 1/8 MHz: a point's word holds 1023 whole
// MHz and 31 eighths (the table shows 1026.875 MHz for it).
constexpr int kMaxRowFreqIndex = PackedFreq::kMaxWholeMHz * 8 + 31;

// The year byte of a year read from line 2: the years a year byte stands
// for (1872 .. 2127) come back to that byte, so "1889", the year of a page
// without date in files of earlier versions, is the no-date mark again;
// "7777", the no-date text, gives 0x91 too. Any other year keeps its low
// 8 bits.
std::uint8_t yearByte(int year)
{
    if (year >= 2000 - 128)
        return low8(year - 2000);
    return low8(year);
}

} // namespace

namespace {

// The fields of a text as views into it, each handed to add: every delimiter
// ends the field read so far (also an empty one); a delimiter right after
// such a field-ending delimiter is skipped; a last field is added only when
// it is not empty.
template <class Add>
void forEachField(QStringView text, QChar delimiter, Add add)
{
    qsizetype start = 0;
    bool afterEnd = false; // the previous character was a field-ending delimiter
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) != delimiter) {
            afterEnd = false;
            continue;
        }
        if (afterEnd) {
            afterEnd = false;
            start = i + 1;
            continue;
        }
        add(text.sliced(start, i - start));
        start = i + 1;
        afterEnd = true;
    }
    if (start < n)
        add(text.sliced(start));
}

} // namespace

void SplitFields(const QString& text, QStringList& list, QChar delimiter)
{
    forEachField(text, delimiter, [&list](QStringView field) { list << field.toString(); });
}

bool BuildChanPageNbc(const PageFiles::TShownChanPage& shown, const PageFiles::TPageFileContext& c,
                      QByteArray& bytes, QString* error)
{
    if (!PageFiles::CheckShownPage(shown, error))
        return false;
    const TNotebookChan09& page = *shown.Page;
    std::optional<QString> date;
    if (!PageFiles::ChanPageDateText(page, c.Series32Page, date, error))
        return false;

    QString text;
    text.reserve(int(shown.Rows->size()) * 80 + 1000);
    text += c.Title + kCrLf;
    text += QStringLiteral("Channel Data Logger data from ") + date.value_or(NbcNoDateText) + kCrLf;
    text += kCrLf;
    text += QStringLiteral("=== Data table ===") + kCrLf;
    text += kCrLf;
    text += QStringLiteral("Frequency, MHz\tLevel, dBµV\tVideo/Audio, dB\tLevel/Noise, dB\tChannel\t\tType\t\tMER\t\tBER")
            + kCrLf;
    const QString analogue = c.TypeAnalogue.isEmpty() ? TxtA.text() : c.TypeAnalogue;
    for (const TChanTableRow& row : *shown.Rows) {
        QString level;
        if (!levelField(row, c, level, error))
            return false;
        text += row.Cell(ctcFrequency) + kFieldGap + level + kFieldGap + row.Cell(ctcVA) + kFieldGap
                + row.Cell(ctcCN) + kFieldGap + row.Cell(ctcName) + kFieldGap
                + QChar(row.Cell(ctcType) == analogue ? u'A' : u'D') + kFieldGap + row.Cell(ctcMER) + kFieldGap
                + row.Cell(ctcBER) + kCrLf;
    }
    text += kCrLf + QStringLiteral("=== Check template ===") + kCrLf + kCrLf;
    for (int criterion = 0; criterion < CheckCriterionCount; ++criterion)
        text += QString::fromUtf8(kTemplateCaptions[criterion]) + u'\t'
                + QString::number(page.Template.Limit(criterion)) + kCrLf;
    text += QStringLiteral("Chek errors\t") + QString::number(static_cast<std::int8_t>(page.CheckState)) + kCrLf;
    bytes = AnsiCodec::encode(text);
    return true;
}

bool SaveChanPageNbc(const QString& fileName, const PageFiles::TShownChanPage& shown,
                     const PageFiles::TPageFileContext& context, QString* error)
{
    QByteArray bytes;
    if (!BuildChanPageNbc(shown, context, bytes, error))
        return false;
    return PageFiles::WriteWholeFile(fileName, bytes, error);
}
namespace {

// The lines of the text as PageFiles::LineViews gives them. Without a byte
// order mark the text has a character for every byte, so the line ends are
// looked for in the bytes.
std::vector<QStringView> lineViews(const QByteArray& bytes, QStringView text)
{
    if (bytes.size() != text.size())
        return PageFiles::LineViews(text);
    const char* const src = bytes.constData();
    const qsizetype n = bytes.size();
    return PageFiles::LineViewsBy(text, [src, n](char ch, qsizetype from) {
        const void* at = std::memchr(src + from, ch, std::size_t(n - from));
        return at ? static_cast<const char*>(at) - src : n;
    });
}

// The first fields of a row as SplitFields makes them, as views into the
// row: the reader looks at no more than eight.
struct RowFields {
    static constexpr int kMax = 8;
    std::array<QStringView, kMax> field;
    int count = 0;
    QStringView operator[](int i) const { return field[std::size_t(i)]; }
};

void splitRow(QStringView text, RowFields& f)
{
    f.count = 0;
    const char16_t* const p = text.utf16();
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    for (;;) {
        while (i < n && p[i] != u'\t')
            ++i;
        if (i == n) {
            if (start < n)
                f.field[std::size_t(f.count++)] = text.sliced(start);
            return;
        }
        f.field[std::size_t(f.count++)] = text.sliced(start, i - start);
        if (f.count == RowFields::kMax)
            return;
        // A tab right after the tab that ended a field is skipped.
        ++i;
        if (i < n && p[i] == u'\t')
            ++i;
        start = i;
    }
}

// A number such as "2,4E-05" or "36" ("," the separator), read the way the
// C locale reads "2.4E-05".
std::optional<double> readNumber(QStringView text)
{
    const QStringView t = Logger::TrimSpaces(text);
    if (t.isEmpty() || t.size() > 40)
        return std::nullopt;
    char buf[48] = {};
    std::size_t n = 0;
    for (const QChar ch : t) {
        const char16_t u = ch.unicode();
        if (u == u'.' || u > 0x7F)
            return std::nullopt;
        buf[n++] = u == u',' ? '.' : static_cast<char>(u);
    }
    const char* first = buf;
    const char* const end = buf + n;
    if (*first == '+')
        ++first;
    // A whole number of up to 15 digits, which a double holds exactly.
    {
        const char* d = first;
        const bool negative = d != end && *d == '-';
        if (negative)
            ++d;
        if (d != end && end - d <= 15) {
            std::int64_t whole = 0;
            for (; d != end && *d >= '0' && *d <= '9'; ++d)
                whole = whole * 10 + (*d - '0');
            if (d == end)
                return negative ? -double(whole) : double(whole);
        }
    }
    double v = 0;
    const auto [last, ec] = std::from_chars(first, end, v);
    if (ec != std::errc() || last != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

struct RowTexts {
    QString noLock;
};

// A plan point's name: the bytes of its characters in the code page.
void setPointName(QStringView name, TNotebookFreqPlan010Point& point)
{
    point.Name.fill(0);
    const qsizetype n = std::min<qsizetype>(name.size(), qsizetype(TNotebookFreqPlan010Point::kNameMaxChars));
    for (qsizetype i = 0; i < n; ++i)
        point.Name[std::size_t(i)] = static_cast<std::uint8_t>(AnsiCodec::encodeChar(name[i].unicode()));
}

void readRow(QStringView row, bool english, const RowTexts& texts, RowFields& f, TNotebookChan09Ext& page,
             TNotebookFreqPlan010& plan)
{
    splitRow(row, f);
    if (f.count < (english ? 6 : 5))
        throw BadFormat();

    // The frequency in millionths of a MHz, so that eighths are cut exactly.
    const std::optional<std::int64_t> micro = Logger::ParseFixed(f[0], u',', 6);
    const std::optional<int> cn = PageFiles::ReadInteger(f[3]);
    if (!micro || !cn)
        throw BadFormat();
    // In 1/8 MHz, within what the point's frequency word holds.
    if (*micro < 0 || *micro * 8 / 1000000 > kMaxRowFreqIndex)
        throw BadFormat();
    const int freqIndex = int(*micro * 8 / 1000000);
    const int whole = std::min(freqIndex / 8, PackedFreq::kMaxWholeMHz);
    const int eighths = freqIndex - whole * 8;
    const bool digital = english && Logger::TrimSpaces(f[5]) == u"D";

    TNotebookChan09Point point;
    point.Level = signedByte(PageFiles::ReadInteger(f[1]).value_or(0));
    point.CN = signedByte(*cn);
    point.VA = signedByte(PageFiles::ReadInteger(f[2]).value_or(0));

    TNotebookChanAddPoint add = TNotebookChanAddPoint::NoMeasurement;
    if (digital && f.count >= 8 && Logger::TrimSpaces(f[6]) != texts.noLock) {
        const std::optional<double> mer = readNumber(f[6]);
        const QStringView berText = Logger::TrimSpaces(f[7]);
        const bool noBer = berText == u"-" || berText == texts.noLock || berText == u"NAN";
        const std::optional<double> ber = noBer ? std::optional<double>(0.0) : readNumber(berText);
        if (mer && ber) {
            // MER is one unsigned byte.
            if (!(std::trunc(*mer) >= 0 && std::trunc(*mer) <= 255))
                throw BadFormat();
            add.MER = low8(int(std::trunc(*mer)));
            if (noBer) {
                add.BerExp = add.BerMant = 255;
            } else {
                const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(*ber)) & 0x7FFFFFFFu;
                add.BerExp = static_cast<std::uint8_t>(bits >> 23);
                add.BerMant = static_cast<std::uint8_t>(bits >> 15);
            }
        }
    }

    TNotebookFreqPlan010Point planPoint;
    planPoint.Freq = PackedFreq::Pack(whole, eighths, digital);
    setPointName(f[4].left(6), planPoint);

    page.Points.push_back(point);
    page.AddPoints.push_back(add);
    plan.Points.push_back(planPoint);
}

void readTemplate(const std::vector<QStringView>& lines, TNotebookChan09Ext& page)
{
    auto first = lines.begin();
    if (first != lines.end() && *first == u"\t\t\t\t")
        ++first;
    if (first != lines.end() && first->isEmpty())
        ++first;
    if (lines.end() - first < kTemplateLinesMin)
        throw BadFormat();
    TCheckTemplate& t = page.Template;
    std::int8_t* const whole[] = {&t.VMin, &t.VMax, &t.VAMin, &t.VAMax, &t.CNMin};
    std::uint8_t* const nibbles[] = {&t.DeltaL1000, &t.DeltaL600, &t.DeltaL300, &t.DeltaL100,
                                     &t.DeltaNext,  &t.LdigMax,   &t.LNMin};
    for (auto it = first; it != lines.end(); ++it) {
        const qsizetype i = it - first;
        const qsizetype tab = it->indexOf(u'\t');
        if (tab < 0)
            throw BadFormat();
        if (i >= kTemplateValueLines)
            continue;
        const std::optional<int> value = PageFiles::ReadInteger(it->sliced(tab + 1));
        if (!value)
            throw BadFormat();
        // Each value within what its field holds as the writer writes it:
        // the whole bytes and the check state signed, a 4-bit limit from its
        // offset to its offset + 15.
        if (i < qsizetype(TCheckTemplate::kWholeBytes)) {
            *whole[i] = signedByte(*value);
        } else if (i < CheckCriterionCount) {
            const std::size_t n = static_cast<std::size_t>(i) - TCheckTemplate::kWholeBytes;
            const int offset = TemplateOffsets[n];
            if (*value < offset || *value > offset + 15)
                throw BadFormat();
            *nibbles[n] = static_cast<std::uint8_t>(*value - offset);
        } else {
            page.CheckState = static_cast<std::uint8_t>(signedByte(*value));
        }
    }
}

} // namespace

bool ReadChanPageNbc(const QByteArray& bytes, const QString& fileName, TChanPageFileData& out, QString* reason,
                     const PageFiles::TProgress& progress)
{
    try {
        if (bytes.size() > PageFiles::kMaxChanPageBytes)
            throw BadFormat();
        // The text decoded once into a buffer of its own, which the reader
        // changes in place and every line is a view into.
        QString text = AnsiCodec::decodeFile(bytes);
        char16_t* const buffer = reinterpret_cast<char16_t*>(text.data());
        const std::vector<QStringView> lines = lineViews(bytes, text);
        if (lines.size() < 5)
            throw BadFormat();
        for (const QStringView line : lines)
            if (line.size() > PageFiles::kMaxLineChars)
                throw BadFormat();
        const QStringView line2 = lines[1];
        const bool english = line2.contains(kEnglishHeader);
        if (!english && !line2.contains(kRussianHeader))
            throw BadFormat();
        const QString& from = english ? kEnglishFrom : kRussianFrom;
        const qsizetype at = line2.indexOf(from);
        if (at < 0)
            throw BadFormat();
        const PageFiles::TReadDate date = PageFiles::ReadDateByPosition(line2.sliced(at + from.size()));

        TChanPageFileData data;
        TNotebookChan09Ext& page = data.Page;
        page.Minute = low8(date.Minute);
        page.Hour = low8(date.Hour);
        page.Day = low8(date.Day);
        page.Month = low8(date.Month);
        page.Year = yearByte(date.Year);
        if (!PageFiles::ReadDateValid(date, page.Year))
            throw BadFormat();
        page.FileName = PageFiles::FileBaseName(fileName);
        page.setNameText(page.FileName.left(int(TNotebookChan09::kNameSize)));

        // The six header lines go; a file of five lines has no table at all.
        constexpr std::size_t kHeaderLines = 6;
        if (lines.size() < kHeaderLines)
            throw BadFormat();
        // The body: the lines from line 7 on, read as if each ended by CR
        // LF, whatever ends it in the file.
        const std::size_t bodyLines = lines.size() - kHeaderLines;
        const auto body = [&lines](std::size_t j) { return lines[kHeaderLines + j]; };
        const qsizetype bodyStart = bodyLines > 0 ? body(0).utf16() - buffer : text.size();
        // A file written with '.' is read as if written with ',': every '.'
        // of the rows and the template becomes ',' (in point names too).
        if (!(bodyLines > 0 && body(0).left(5).contains(u',')))
            std::replace(buffer + bodyStart, buffer + text.size(), u'.', u',');

        // The first template marker of the body. It holds no line end, so it
        // lies within one line, the same in the file as in the body.
        const QStringView all(text);
        const QString& markerText = english ? kEnglishMarker : kRussianMarker;
        qsizetype marker = -1;
        for (qsizetype eq = all.indexOf(u'=', bodyStart); eq >= 0; eq = all.indexOf(u'=', eq + 1)) {
            if (all.sliced(eq).startsWith(markerText)) {
                marker = eq;
                break;
            }
        }
        if (marker < 0)
            throw BadFormat();
        // The marker's line, the last that starts at or before it, and where
        // in it the marker stands.
        const QChar* const markerAt = all.data() + marker;
        const std::size_t markerLine =
            std::size_t(std::upper_bound(lines.begin() + kHeaderLines, lines.end(), markerAt,
                                         [](const QChar* p, QStringView line) { return p < line.data(); })
                        - lines.begin())
            - kHeaderLines - 1;
        const qsizetype offset = marker - (body(markerLine).utf16() - buffer);

        // The rows: the body before the marker less the line end of the
        // empty line before it. A marker that starts its line leaves the
        // lines before it, an empty last one dropped; one further in its
        // line leaves them and what stands in its line up to two characters
        // before it.
        std::vector<QStringView> rows;
        rows.reserve(markerLine + 1);
        for (std::size_t j = 0; j < markerLine; ++j)
            rows.push_back(body(j));
        if (offset == 0) {
            if (!rows.empty() && rows.back().isEmpty())
                rows.pop_back();
        } else if (offset > 2) {
            rows.push_back(body(markerLine).first(offset - 2));
        }
        if (rows.empty() || rows.size() > std::size_t(TNotebookFreqPlan010::kMaxPoints))
            throw BadFormat();

        // The template: the body from kTemplateStart characters after the
        // marker on, as lines. A start within a line or its line end gives
        // the rest of that line first.
        std::vector<QStringView> templateLines;
        std::size_t k = markerLine;
        qsizetype into = offset + kTemplateStart;
        while (k < bodyLines && into >= body(k).size() + 2) {
            into -= body(k).size() + 2;
            ++k;
        }
        if (k < bodyLines) {
            templateLines.reserve(bodyLines - k);
            if (into > 0) {
                templateLines.push_back(body(k).sliced(std::min(into, body(k).size())));
                ++k;
            }
            for (; k < bodyLines; ++k)
                templateLines.push_back(body(k));
        }

        const RowTexts texts{Logger::NoLockText()};
        const QString rowStatus = progress ? TxtReadingOfTheTableData.text() : QString();
        page.Points.reserve(rows.size());
        page.AddPoints.reserve(rows.size());
        data.Plan.Points.reserve(rows.size());
        RowFields fields;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (progress)
                progress(rowStatus, int(i * 100 / rows.size()));
            readRow(rows[i], english, texts, fields, page, data.Plan);
        }
        data.Plan.PointCount = low8(int(rows.size()));

        if (progress)
            progress(TxtReadingOfACheckTemplate.text(), 0);
        readTemplate(templateLines, page);
        out = std::move(data);
        return true;
    } catch (const BadFormat&) {
        if (reason)
            *reason = PageFiles::BadFormatText();
        return false;
    }
}

PageFiles::TPageFileLoad LoadChanPageFile(const QString& fileName, TFileChanPageMap& pages, TFreqPlanMap& plans,
                                          const PageFiles::TProgress& progress)
{
    using PageFiles::TPageFileLoad;
    TPageFileLoad result;
    if (progress)
        progress(TxtOpeningOfAFile.text(), 0);
    QByteArray bytes;
    if (!PageFiles::ReadPageFile(fileName, bytes, result.Message, PageFiles::kMaxChanPageBytes))
        return result;
    TChanPageFileData data;
    QString reason;
    if (!ReadChanPageNbc(bytes, fileName, data, &reason, progress)) {
        result.Message = PageFiles::OpenFailureMessage(fileName, reason);
        return result;
    }
    for (const auto& [key, open] : pages) {
        if (open.FileName == data.Page.FileName) {
            result.Result = TPageFileLoad::AlreadyOpen;
            result.Key = key;
            result.Message = PageFiles::AlreadyOpenMessage(open.FileName);
            return result;
        }
    }
    const int key = Logger::NextFreeChanKey(pages);
    if (key == Logger::NoFreeFileKey) {
        result.Message = PageFiles::OpenFailureMessage(fileName, PageFiles::NoFreeKeyText());
        return result;
    }
    data.Page.PlanIndex = Logger::PlanIndexForFileKey(key);
    // A plan left under this key by a page closed earlier gives way.
    plans[data.Page.PlanKey()] = std::move(data.Plan);
    pages[key] = std::move(data.Page);
    if (progress)
        progress(TxtStop.text(), 0);
    result.Result = TPageFileLoad::Opened;
    result.Key = key;
    return result;
}
