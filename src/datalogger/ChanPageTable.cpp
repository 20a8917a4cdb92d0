/*
 * Turns a channel page and its frequency plan into the text rows of the channel table, and a check
 * template into its value texts and captions. BuildChanTable resets the caller's table, looks up
 * the page's plan and hands both to ChanTableRows, which pairs plan points with measured points by
 * index and formats each pair through makeRow. The only state is what the caller passes in, and
 * building can change the page itself, because its digital values are fitted to its points first.
 */
#include "datalogger/ChanPageTable.h"

#include "datalogger/LoggerPages.h"
#include "displays/ChannelTable.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

#include <algorithm>

using TextFormat::PadLeft;

// The filler column and any index outside the table give an empty text, so the array is never
// indexed out of range.
QString TChanTableRow::Cell(int column) const
{
    if (column == ctcNum)
        return Caption;
    if (column >= 1 && column <= ChanTableSubItemCount)
        return SubItems[static_cast<std::size_t>(column - 1)];
    return QString();
}

void TCheckRecords::Clear()
{
    BadChannels.clear();
    CheckResults.fill(0);
}

// The text is stored as UTF-8, which message() relies on when it converts what() back.
TChanTableError::TChanTableError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

QString typeText(const TChanTableContext& c, bool digital)
{
    if (digital)
        return c.TypeDigital.isEmpty() ? TxtD.text() : c.TypeDigital;
    return c.TypeAnalogue.isEmpty() ? TxtA.text() : c.TypeAnalogue;
}

TChanTableRow makeRow(int number, const TNotebookFreqPlan010Point& plan, const TNotebookChan09Point& m,
                      const TNotebookChanAddPoint& a, const TChanTableContext& c)
{
    // The low ten bits hold whole MHz and the next five hold eighths; the masks keep the digital
    // flag out of both. For example, 4570 is 474 + 4 * 1024, so 474 MHz and 4 eighths: the channel
    // lookup gets 474 * 8 + 4 = 3796 and the cell reads "474.500".
    const int word = plan.Freq;
    const int mhz = word & 0x3FF;
    const int eighths = (word >> 10) & 0x1F;
    const bool digital = (word & TNotebookFreqPlan010Point::kDigitalBit) != 0;
    const QString dash = QStringLiteral("-");

    TChanTableRow row;
    row.Caption = QString::number(number);
    auto cell = [&row](int column) -> QString& { return row.SubItems[static_cast<std::size_t>(column - 1)]; };
    if (c.Channels)
        cell(ctcChannel) = c.Channels->ChannelShortName(c.Channels->ChannelAtFreq(mhz * 8 + eighths));
    cell(ctcName) = plan.nameText();
    cell(ctcFrequency) = PadLeft(TextFormat::FormatFloat(QStringLiteral("0.000"), mhz + eighths / 8.0,
                                                         c.DecimalSeparator),
                                 7);
    cell(ctcType) = typeText(c, digital);
    // A stored level of 0 means not measured, so it shows the dash in every unit instead of being
    // converted.
    cell(ctcLevel) = PadLeft(m.Level == 0 ? dash : Logger::LevelText(m.Level, c.LevelUnit, c.DecimalSeparator), 3);
    cell(ctcVA) = PadLeft(digital ? dash : QString::number(m.VA), 3);
    cell(ctcCN) = PadLeft(QString::number(m.CN), 2);
    const bool merBer = digital && c.ShowMerBer;
    cell(ctcMER) = merBer ? Logger::MerText(a) : dash;
    cell(ctcBER) = merBer ? Logger::BerText(a, c.DecimalSeparator) : dash;
    return row;
}

} // namespace

std::vector<TChanTableRow> ChanTableRows(TNotebookChan09& page, const TNotebookFreqPlan010& plan,
                                         const TChanTableContext& context)
{
    page.FitAddPoints();
    // The loop indexes all three lists with i, so the shortest sets the row count: 40 plan points
    // beside 38 measured ones give 38 rows.
    const std::size_t n = std::min({plan.Points.size(), page.Points.size(), page.AddPoints.size()});
    std::vector<TChanTableRow> rows;
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back(makeRow(int(i) + 1, plan.Points[i], page.Points[i], page.AddPoints[i], context));
    return rows;
}

void BuildChanTable(TChanPageTable& table, TNotebookChan09* page, const TFreqPlanMap* plans,
                    const TChanTableContext& context)
{
    // Clearing comes before the parameter check, so records of an earlier page are gone even when
    // the call throws.
    table.Records.Clear();
    if (!page || !plans) {
        // Nothing of an earlier page may stay beside a page that is not shown.
        table.Rows.clear();
        table.HasPage = false;
        table.Template = TCheckTemplate();
        throw TChanTableError(TranslateText("TNBTableVF::Build: Bad params!"));
    }
    // Set before the plan lookup, so a page without a plan still counts as shown and keeps its
    // template.
    table.HasPage = true;
    table.Template = page->Template;
    const TNotebookFreqPlan010* plan = Logger::FindPagePlan(*page, *plans);
    if (!plan) {
        table.Rows.clear();
        return;
    }
    table.Rows = ChanTableRows(*page, *plan, context);
    // Sets aside capacity only: 50 rows make room for 600 records, while the list stays empty.
    table.Records.BadChannels.reserve(table.Rows.size() * CheckCriterionCount);
}

// HasPage, Template and Records keep their values until the next BuildChanTable.
void ClearChanTable(TChanPageTable& table)
{
    table.Rows.clear();
}

void ShowTemplate(const TCheckTemplate& tmpl, int levelUnit, QChar decimalSeparator,
                  std::array<QString, CheckCriterionCount>& values)
{
    const bool unitKnown = levelUnit >= 0 && levelUnit <= 2;
    for (int c = 0; c < CheckCriterionCount; ++c) {
        const int limit = tmpl.Limit(c);
        QString& value = values[static_cast<std::size_t>(c)];
        // These three limits are levels and need converting to the unit; the others are plain dB
        // numbers in any unit.
        if (c == ccVMin || c == ccVMax || c == ccLdigMax) {
            if (unitKnown)
                value = Logger::LevelText(limit, levelUnit, decimalSeparator);
        } else {
            value = QString::number(limit);
        }
    }
}

QStringList ChanTableColumnCaptions(int levelUnit)
{
    QString level;
    switch (levelUnit) {
    case 1: level = TxtLevelDBmV.text(); break;
    case 2: level = TxtLevelDBm.text(); break;
    default: level = TxtLevelDBuV.text(); break;
    }
    // The order must follow TChanTableColumn, since captions are matched to columns by position.
    return {TxtNum.text(), TxtChannel.text(), TxtName.text(),        TxtFrequencyMHz.text(),
            TxtType.text(), level,           TxtVA.text(),          TxtCN.text(),
            TranslateText("MER, dB"), TranslateText("BER"), QString()};
}

QStringList TemplateParameterCaptions(int levelUnit)
{
    static const char* const kUnitCaptions[3][3] = {
        {"Vmin, dBµV", "Vmax, dBµV", "Ldig_max, dBµV"},
        {"Vmin, dBmV", "Vmax, dBmV", "Ldig_max, dBmV"},
        {"Vmin, dBm", "Vmax, dBm", "Ldig_max, dBm"},
    };
    // An unknown unit falls back to the dBµV captions, which also keeps the index inside the
    // array.
    const auto& unit = kUnitCaptions[levelUnit >= 0 && levelUnit <= 2 ? levelUnit : 0];
    // Positions are criterion numbers, which is why the third unit caption stands at index 10,
    // apart from the first two.
    const char* const captions[CheckCriterionCount] = {
        unit[0], unit[1], "V/Amin, dB", "V/Amax, dB", "C/N, dB", "dL (40-1000 MHz), dB", "dL (40-600 MHz), dB",
        "dL (40-300 MHz), dB", "dL (100 MHz), dB", "dL (next Ch), dB", unit[2], "L/Nmin, dB",
    };
    QStringList out;
    for (const char* c : captions)
        out << TranslateText(QString::fromUtf8(c));
    return out;
}
