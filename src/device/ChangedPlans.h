#pragma once
// The plans changed in the device thread's plan map since the last completed
// device job: plan numbers in the order of their first change, each once. The
// plan write job writes exactly these and, after a failed step, keeps only
// those not yet written; the plan manager empties the list whenever it
// refills its plan list.
//
// Hand-over: the user-interface thread changes the list only while no plan
// write is pending (request code not 19); the device thread reads and
// shortens it only while it performs that request. The request code is the
// atomic that orders the two.
#include <array>
#include <cstddef>

struct TChangedPlans {
    static constexpr std::size_t kCapacity = 256;

    std::array<int, kCapacity> Numbers{};
    int Count = 0; // entries in use

    // Appends a plan number unless it is listed already or is outside 1..255.
    // True when it is listed afterwards.
    bool Add(int plan);
    bool Contains(int plan) const;
    // Drops the first n entries (the plans written), keeping the order of the rest.
    void DropFront(int n);
    void Clear() { Count = 0; }
    bool Empty() const { return Count == 0; }
};

// The program-wide list ("ChangedPlans" with its "ChangedPlanCount").
inline TChangedPlans ChangedPlans;
