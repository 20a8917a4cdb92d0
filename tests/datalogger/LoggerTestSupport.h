#pragma once
// Channel pages and their plans built point by point for the Data Logger
// tests.
#include "datalogger/ChanPageTable.h"
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"
#include "displays/ChannelTable.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace loggertest {

// One plan point with its measured values.
struct Point {
    double mhz = 474.0;  // a multiple of 1/8 MHz
    bool digital = false;
    int level = 70;      // whole dBµV, 0 = not measured
    int cn = 45;
    int va = 12;
    TNotebookChanAddPoint add = TNotebookChanAddPoint::NoMeasurement;
    const char* name = "";
};

inline Point A(double mhz, int level, int cn = 45, int va = 12)
{
    Point p;
    p.mhz = mhz;
    p.level = level;
    p.cn = cn;
    p.va = va;
    return p;
}

inline Point D(double mhz, int level, int cn = 30, TNotebookChanAddPoint add = {36, 0x6F, 0x92})
{
    Point p;
    p.mhz = mhz;
    p.digital = true;
    p.level = level;
    p.cn = cn;
    p.va = 0;
    p.add = add;
    return p;
}

// A page and the plan map that holds its plan (plan number 1).
struct PageAndPlans {
    TNotebookChan09 page;
    TFreqPlanMap plans;
};

inline PageAndPlans makePage(const std::vector<Point>& points, const TCheckTemplate& tmpl = {})
{
    PageAndPlans pp;
    TNotebookFreqPlan010& plan = pp.plans[1];
    for (const Point& p : points) {
        TNotebookFreqPlan010Point pt;
        pt.Freq = TNotebookFreqPlan010Point::PackFreqIndex(int(p.mhz * 8), p.digital);
        pt.setNameText(QString::fromUtf8(p.name));
        plan.Points.push_back(pt);
        pp.page.Points.push_back({std::int8_t(p.level), std::int8_t(p.cn), std::int8_t(p.va)});
        pp.page.AddPoints.push_back(p.add);
    }
    plan.PointCount = std::uint8_t(points.size());
    pp.page.PointCount = std::uint8_t(points.size());
    pp.page.PlanIndex = 0;
    pp.page.Template = tmpl;
    return pp;
}

// A template with the given limits (criterion, decoded value); the others 0
// (the nibbles at their offsets).
inline TCheckTemplate makeTemplate(std::initializer_list<std::pair<int, int>> limits)
{
    TCheckTemplate t;
    for (const auto& [criterion, value] : limits)
        t.SetLimit(criterion, value);
    return t;
}

// A small channel table: 21 (470..478 MHz), 22 (478..486 MHz), S23 (318..325 MHz).
inline ChannelTable sampleChannels()
{
    ChannelTable t;
    std::vector<TFreqAndChann> e(3);
    e[0].FreqIndex = 3770, e[0].Bandwidth = 64, e[0].Name = QStringLiteral("21");
    e[1].FreqIndex = 3834, e[1].Bandwidth = 64, e[1].Name = QStringLiteral("22");
    e[2].FreqIndex = 2554, e[2].Bandwidth = 56, e[2].Name = QStringLiteral("S23");
    t.SetEntries(e, QStringLiteral("Test"));
    return t;
}

} // namespace loggertest
