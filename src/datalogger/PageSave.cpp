/*
 * Picks a page writer from a file mask, builds the path of the file to write, passes a channel
 * page to its writer and turns the outcome of a save into an exit code. Writer and extension come
 * from separate calls, so a caller must give both the same mask for content and name to agree. No
 * state is kept between calls.
 */
#include "datalogger/PageSave.h"

#include "datalogger/ChanPageCsv.h"
#include "datalogger/ChanPageFile.h"
#include "datalogger/ChanPageText.h"
#include "platform/TextFormat.h"

namespace PageSave {

namespace {

// The whole mask is compared, so " *.CSV " finds its writer, while a list such as "*.txt;*.csv"
// equals no single pattern and gives None.
QString normalMask(const QString& mask)
{
    return mask.trimmed().toLower();
}

} // namespace

TWriter ChanWriterFor(const QString& mask)
{
    const QString m = normalMask(mask);
    if (m == u"*.txt")
        return TWriter::ChanText;
    if (m == u"*.csv")
        return TWriter::ChanCsv;
    if (m == u"*.nbc")
        return TWriter::ChanNbc;
    return TWriter::None;
}

TWriter SpecWriterFor(const QString& mask)
{
    const QString m = normalMask(mask);
    if (m == u"*.txt")
        return TWriter::SpecText;
    if (m == u"*.csv")
        return TWriter::SpecCsv;
    if (m == u"*.nbf")
        return TWriter::SpecNbf;
    if (m == u"*.bmp")
        return TWriter::SpecBmp;
    return TWriter::None;
}

QString MaskExtension(const QString& mask)
{
    QString m = mask.trimmed();
    // Only the first pattern of a mask names the extension.
    const qsizetype semicolon = m.indexOf(u';');
    if (semicolon >= 0)
        m = m.left(semicolon).trimmed();
    if (m.startsWith(u'*'))
        m.remove(0, 1);
    return m;
}

QString PageFileName(const QString& folder, const QString& caption, const QString& name, const QString& mask,
                     bool withNumber)
{
    QString base = name.trimmed();
    if (withNumber)
        base = caption.trimmed() + u'-' + base;
    // Cleaning comes before the folder is added, so the folder keeps its slashes: "data", "3",
    // "North" and "*.csv" give "data/3-North.csv".
    base = TextFormat::SafeFileName(base);
    if (base.isEmpty())
        base = QStringLiteral("_");
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir + base + MaskExtension(mask);
}

bool WriteChanPage(TWriter writer, const QString& fileName, const PageFiles::TShownChanPage& shown,
                   const PageFiles::TPageFileContext& context, QString* error)
{
    switch (writer) {
    case TWriter::ChanText:
        return SaveChanPageText(fileName, shown, context, error);
    case TWriter::ChanCsv:
        return SaveChanPageCsv(fileName, shown, context, error);
    case TWriter::ChanNbc:
        return SaveChanPageNbc(fileName, shown, context, error);
    // The spectrum writers end here too and report success with no file written.
    default:
        return true;
    }
}

QString FailureLine(const QString& fileName, const QString& reason)
{
    return fileName + QStringLiteral(": ") + reason.trimmed();
}

int StoreExitCode(bool listRead, int listed, const TSaveReport& save)
{
    if (!listRead)
        return 2;
    if (listed == 0)
        return save.Failures.isEmpty() ? 0 : 2;
    // A skipped page leaves Saved below Selected: 5 listed and selected with 4 saved gives 2.
    return save.Selected == listed && save.Complete() ? 0 : 2;
}

} // namespace PageSave
