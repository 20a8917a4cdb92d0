/*
 * Answers questions about a device from its type byte, using one constant table. The series test,
 * page count and extra requests share the same lookup, and each settles an unknown type itself:
 * false, 112 pages, no requests.
 */
#include "device/DeviceTypes.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <iterator>

namespace {

using S = TDeviceSeries;

// Rows are filled by position, so their order must follow the fields of TDeviceTypeInfo. Type
// numbers must stay unique, since the search stops at the first match.
constexpr TDeviceTypeInfo kTypes[] = {
    // type, model, model text, series, plans, logger pages, TV system, extra plans, extra plan write,
    // digital measuring, digital page values, spectrum pages, sample command, plan write delay
    {24, "RQ311", nullptr, S::RQ31, 32, 112, false, false, false, false, false, true, 0, 0.001},
    {120, "RQ317", nullptr, S::RQ31, 32, 112, true, true, true, true, true, true, dcQuadratures, 0.001},
    {136, "RQ318", nullptr, S::RQ31, 32, 112, true, true, true, true, true, true, dcQuadratures2, 0.001},
    {144, "RQ32A", nullptr, S::RQ32, 16, 130, true, false, false, false, false, false, 0, 0.01},
    {145, "RQ32C", &TxtRQ32C, S::RQ32, 16, 130, true, true, true, true, true, false, dcQuadratures, 0.01},
    {146, "RQ32T", nullptr, S::RQ32, 16, 130, true, true, true, true, true, false, dcQuadratures2, 0.01},
};

} // namespace

QString DeviceModelText(const TDeviceTypeInfo& info)
{
    return info.modelText ? info.modelText->text() : TranslateText(info.model);
}

const TDeviceTypeInfo* FindDeviceType(uint8_t type)
{
    for (const TDeviceTypeInfo& info : kTypes) {
        if (info.type == type)
            return &info;
    }
    return nullptr;
}

// The table has no end marker; callers must stop at count.
const TDeviceTypeInfo* DeviceTypeTable(std::size_t& count)
{
    count = std::size(kTypes);
    return kTypes;
}

bool IsSeries32Type(uint8_t type)
{
    const TDeviceTypeInfo* info = FindDeviceType(type);
    return info && info->series == TDeviceSeries::RQ32;
}

// Type 144 gives 130 pages; an unknown type gets 112, as the RQ31 rows do.
int LoggerPageCountOf(uint8_t type)
{
    const TDeviceTypeInfo* info = FindDeviceType(type);
    return info ? info->loggerPages : 112;
}

std::vector<int> ExtraIdentificationRequests(uint8_t type)
{
    // Type 24 yields an empty list, 144 yields 30, and 120 yields 30 then 32.
    std::vector<int> codes;
    if (const TDeviceTypeInfo* info = FindDeviceType(type)) {
        if (info->tvSystem)
            codes.push_back(30);
        if (info->extraPlans)
            codes.push_back(32);
    }
    return codes;
}
