#pragma once
// Reading a TV system file as the channel template of a session without the
// meter: the file goes into the device thread's TV system copy, its channels
// sorted by frequency, and the caller builds the channel table from that copy.
#include "plans/TvSystemFile.h"

struct TvsTemplateResult {
    TvSystemFile::ReadStatus status = TvSystemFile::ReadStatus::Ok;
    // CannotOpen: the platform's message naming the file (the choice stays
    // open); Damaged: the whole message box text. Empty when Ok.
    QString message;
    bool ok() const { return status == TvSystemFile::ReadStatus::Ok; }
};

// Reads the file (the format and rules of TvSystemFile.h), sorts the channels
// with CompareSysChannels and only then replaces the target's header and
// channels; on any failure the target is left as it was.
TvsTemplateResult LoadTvsTemplate(const QString& fileName, TTvSysInfo& target);
