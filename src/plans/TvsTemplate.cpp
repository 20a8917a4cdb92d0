/*
 * Loads a TV system file as a channel template, passing failures back as status and message.
 */
#include "plans/TvsTemplate.h"

#include <algorithm>

TvsTemplateResult LoadTvsTemplate(const QString& fileName, TTvSysInfo& target)
{
    using namespace TvSystemFile;
    TvsTemplateResult result;
    ReadResult r = ReadFile(fileName);
    result.status = r.status;
    if (r.status == ReadStatus::CannotOpen) {
        result.message = r.reason;
        return result;
    }
    if (r.status == ReadStatus::Damaged) {
        result.message = OpenFailureText(fileName, r.reason);
        return result;
    }
    // Sorting the temporary first means the target only ever receives a complete, ordered list.
    std::sort(r.system.Channels.begin(), r.system.Channels.end(), CompareSysChannels);
    target = std::move(r.system);
    return result;
}
