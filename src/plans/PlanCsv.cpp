/*
 * Turns a plan's rows into CSV text and writes it to disk. SavePlanCsv has Build assemble the
 * complete bytes first, from a fixed head and one RowLine per row, and opens the file after that.
 */
#include "plans/PlanCsv.h"

#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "plans/FreqPlanFile.h"

#include <QSaveFile>

namespace PlanCsv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled too.
// Padding comes last, so the quotes count towards the width: 49,25 becomes seven characters and
// gets one blank in a width of 8.
QString field(const QString& text, int width)
{
    QString t = text;
    if (t.contains(u',') || t.contains(u'"')) {
        t.replace(u'"', QStringLiteral("\"\""));
        t = u'"' + t + u'"';
    }
    return TextFormat::PadLeft(t, width);
}

} // namespace

QString SerialText(const QString& serial)
{
    return serial.isEmpty() ? TranslateText("ErrorSerial") : serial;
}

QString RowLine(const TPlanViewRow& row)
{
    using namespace PlanView;
    // Entry i belongs to cell colNo + i, so this list must follow the order of the cell columns.
    static constexpr int kWidths[] = {12, 12, 8, 5, 8, 8, 8, 8};
    QString line = field(row.Index, 4);
    for (int i = 0; i < 8; ++i)
        line += u',' + field(row.Cells[static_cast<std::size_t>(colNo + i)], kWidths[i]);
    return line + kCrLf;
}

QByteArray Build(const TNotebookFreqPlan010& plan, const TPlanViewRows& rows, const PlanCsvContext& c)
{
    QString head;
    head += c.title + kCrLf;
    head += TxtChannelPlan.text() + QStringLiteral(": ") + FreqPlanFile::PlanNameText(plan) + kCrLf;
    head += TxtDevice.text() + u' ' + c.deviceType + u' ' + SerialText(c.serial) + kCrLf;
    head += kCrLf;
    head += TranslateText("FreqPlanCSV") + kCrLf;
    QByteArray out = AnsiCodec::encode(head);
    for (const TPlanViewRow& r : rows)
        out += AnsiCodec::encode(RowLine(r));
    return out;
}

} // namespace PlanCsv

bool SavePlanCsv(const QString& fileName, const TNotebookFreqPlan010& plan, const TPlanViewRows& rows,
                 const PlanCsvContext& context, QString* error)
{
    const QByteArray bytes = PlanCsv::Build(plan, rows, context);
    // The data goes to a temporary file; leaving without a commit discards it and keeps the old
    // file.
    QSaveFile file(fileName);
    // Unbuffered, so that a write cut short shows in its count.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = TranslateText("It was not possible to open a file!");
        return false;
    }
    // The commit is reached only after a full write, so a short one cannot replace the existing
    // file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = TranslateText("It was not possible to write down the data");
        return false;
    }
    return true;
}
