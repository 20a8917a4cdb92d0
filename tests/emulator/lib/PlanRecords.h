#pragma once
// The emulator's channel plans as the program's records hold them once read
// from the meter: what a test expects the device thread to have.
#include "RqPlans.h"
#include "device/FreqPlanRecord.h"

#include <algorithm>
#include <map>

namespace emu {

inline TFreqPlanMap ProgramPlansOf(const std::map<int, Plan>& plans)
{
    TFreqPlanMap out;
    for (const auto& [slot, plan] : plans) {
        TNotebookFreqPlan010& p = out[uint8_t(slot)];
        p.PointCount = uint8_t(plan.points.size());
        std::copy_n(plan.name.constData(), plan.name.size(), p.Name.begin());
        for (const PlanPoint& e : plan.points) {
            TNotebookFreqPlan010Point q;
            q.Freq = e.freq;
            q.NoiseShift = e.noise;
            q.Band = e.band;
            std::copy_n(e.name.constData(), e.name.size(), q.Name.begin());
            q.Tuning = {e.modulation, e.params};
            p.Points.push_back(q);
        }
    }
    return out;
}

} // namespace emu
