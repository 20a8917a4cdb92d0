#pragma once
// Shared pieces of the plan and TV system tests: the device object on the
// emulator with the plans of one model, steps of the plan requests run until
// their job ends, and the plan records the program should make of the
// emulator's plans (built here from the emulator's bytes on their own).
#include "DeviceTestSupport.h"
#include "RqPlans.h"

#include "device/ChangedPlans.h"
#include "device/DeviceGlobals.h"

#include <algorithm>
#include <memory>

namespace devtest {

class PlanWireFixture : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        device->OnJobDone = [this](int) {
            ++jobs;
            events << QStringLiteral("done");
        };
        device->OnConnectionLost = [this](int) {
            ++lost;
            events << QStringLiteral("lost");
        };
        device->OnDeviceDataRead = [this](int) { ++dataRead; };
        ChangedPlans.Clear();
        WriteOverflow = false;
        Use(120);
    }
    void TearDown() override
    {
        ChangedPlans.Clear();
        WriteOverflow = false;
    }

    void Use(uint8_t type)
    {
        plans = std::make_unique<emu::PlanResponder>(emulator, type);
        device->FDeviceType = type;
        MaxPlanCount = emu::PlanResponder::slotsOf(type);
    }

    // One step of a request, as the loop dispatches it.
    void Step(int code)
    {
        switch (code) {
        case drPlanHeaders: device->ReadPlanListHeader(); break;
        case drPlanPoints: device->ReadPlan(); break;
        case drExtraPlans: device->ReadExtraPlan(); break;
        case drWritePlan: device->WritePlans(); break;
        case drReadTvSystem: device->ReadTvSystem(); break;
        case drWriteTvSystem: device->WriteTvSystem(); break;
        default: FAIL() << code;
        }
    }

    // A multi-item read from plan `from` to plan `to`, step after step until
    // its job ends; false when a step failed.
    bool ReadPlans(int code, int from = 1, int to = -1)
    {
        device->FRequest.Code = code;
        device->FRequest.Item = from;
        device->FItemCount = to < 0 ? MaxPlanCount.load() : to;
        const int before = jobs;
        for (int i = 0; i < 300 && jobs == before; ++i) {
            const int fails = device->FFailCount;
            Step(code);
            if (device->FFailCount > fails)
                return false;
        }
        return jobs == before + 1 && device->FRequest.Code == drIdle;
    }

    // What the program should hold of an emulated plan.
    static TNotebookFreqPlan010 Expected(const emu::Plan& p, bool withTuning)
    {
        TNotebookFreqPlan010 r;
        r.PointCount = uint8_t(p.points.size());
        std::copy_n(p.name.constData(), std::min<qsizetype>(p.name.size(), 16), r.Name.begin());
        for (const emu::PlanPoint& e : p.points) {
            TNotebookFreqPlan010Point q;
            q.Freq = e.freq;
            q.NoiseShift = e.noise;
            q.Band = e.band;
            std::copy_n(e.name.constData(), std::min<qsizetype>(e.name.size(), 10), q.Name.begin());
            if (withTuning)
                q.Tuning = {e.modulation, e.params};
            r.Points.push_back(q);
        }
        return r;
    }
    TFreqPlanMap ExpectedMap(bool withTuning) const
    {
        TFreqPlanMap out;
        for (const auto& [slot, plan] : plans->plans())
            out[uint8_t(slot)] = Expected(plan, withTuning);
        return out;
    }
    // The emulator's plan as the program would send it back.
    static emu::Plan ToEmulator(const TNotebookFreqPlan010& plan, bool withTuning)
    {
        emu::Plan p;
        p.name = QByteArray(reinterpret_cast<const char*>(plan.Name.data()));
        for (const TNotebookFreqPlan010Point& q : plan.Points) {
            emu::PlanPoint e;
            e.freq = q.Freq;
            e.noise = q.NoiseShift;
            e.band = q.Band;
            e.name = QByteArray(reinterpret_cast<const char*>(q.Name.data()));
            if (withTuning) {
                e.modulation = q.Tuning.Modulation;
                e.params = q.Tuning.Params;
            }
            p.points.push_back(e);
        }
        return p;
    }

    std::vector<emu::ReceivedFrame> FramesOf(uint8_t command) const
    {
        std::vector<emu::ReceivedFrame> out;
        for (const emu::ReceivedFrame& f : emulator.frames())
            if (f.command == command)
                out.push_back(f);
        return out;
    }
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> out;
        for (const emu::ReceivedFrame& f : emulator.frames())
            out.push_back(f.command);
        return out;
    }

    std::unique_ptr<emu::PlanResponder> plans;
    int jobs = 0;
    int dataRead = 0;
    QStringList events;
};

inline bool HasTuning(uint8_t type)
{
    return emu::PlanResponder::hasExtraPlans(type);
}

} // namespace devtest
