#pragma once
// Saving Data Logger pages to files, without a window: which writer a file
// mask chooses, the file names of a save of several pages, the writing of a
// channel page by its writer, what a save came to, and the exit code of the
// unattended store mode.
//
// Writers by mask:
//   mask    channel page          spectrum page (the window's graph)
//   *.txt   check report text     Unicode table
//   *.csv   CSV export            CSV table
//   *.nbc   channel page file     -
//   *.nbf   -                     spectrum page file
//   *.bmp   -                     picture
// Any other mask has no writer: nothing is written and nothing reported.
#include "datalogger/PageFiles.h"

#include <QString>
#include <QStringList>

namespace PageSave {

enum class TWriter {
    None,
    ChanText,
    ChanCsv,
    ChanNbc,
    SpecText,
    SpecCsv,
    SpecNbf,
    SpecBmp,
};

// The writer of a mask (compared without regard to case) for channel pages
// and for spectrum pages.
TWriter ChanWriterFor(const QString& mask);
TWriter SpecWriterFor(const QString& mask);

// The extension a mask gives a file: the mask without its leading "*"
// (".csv").
QString MaskExtension(const QString& mask);

// The file of one page in a save of several: the folder, then the row's
// number, "-" and the page name (only the name for withNumber false), then
// the mask's extension. Number and name are trimmed and made safe for a
// file name (path separators, reserved characters, control characters and a
// leading dot become "_"), so no page name can lead out of the folder; an
// empty name becomes "_".
QString PageFileName(const QString& folder, const QString& caption, const QString& name, const QString& mask,
                     bool withNumber);

// Writes a channel page with a channel page writer; false with the
// translated reason (a mask without a channel writer writes nothing and is
// no failure).
bool WriteChanPage(TWriter writer, const QString& fileName, const PageFiles::TShownChanPage& shown,
                   const PageFiles::TPageFileContext& context, QString* error);

// What one save of pages came to.
struct TSaveReport {
    // Pages the save was asked for (the selected rows).
    int Selected = 0;
    // Pages whose file was written completely.
    int Saved = 0;
    // Pages the user chose not to replace.
    int Skipped = 0;
    // One line per page that was not saved: its file and the reason.
    QStringList Failures;
    // The save ended before its last page (contact lost, window closed, the
    // user declined a spectrum file, the time ran out).
    bool Stopped = false;
    // Every page asked for has its file.
    bool Complete() const { return Saved == Selected && Failures.isEmpty(); }
};

// One line of a failure: the file, then the reason.
QString FailureLine(const QString& fileName, const QString& reason);

// The exit code of the unattended store mode once its list has been asked
// for: 0 when the list came and every page it named was saved (or it named
// none), 2 otherwise (the list never came, a page was not read or not
// written, the contact was lost, the time ran out). The code 1 of a port that
// cannot be opened is decided before any of this.
int StoreExitCode(bool listRead, int listed, const TSaveReport& save);

} // namespace PageSave
