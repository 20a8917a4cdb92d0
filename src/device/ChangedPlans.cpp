/*
 * Keeps distinct plan numbers from 1 to 255 in the order they were added, in the first Count
 * entries of Numbers.
 */
#include "device/ChangedPlans.h"

#include <algorithm>

bool TChangedPlans::Contains(int plan) const
{
    // Clamped so that an out-of-range Count cannot lead the search outside the array.
    const int n = std::clamp(Count, 0, static_cast<int>(kCapacity));
    return std::find(Numbers.begin(), Numbers.begin() + n, plan) != Numbers.begin() + n;
}

bool TChangedPlans::Add(int plan)
{
    if (plan < 1 || plan > 255)
        return false;
    if (Contains(plan))
        return true;
    // 255 distinct numbers always fit into 256 entries.
    if (Count < 0 || Count >= static_cast<int>(kCapacity))
        return false;
    Numbers[static_cast<std::size_t>(Count)] = plan;
    ++Count;
    return true;
}

void TChangedPlans::DropFront(int n)
{
    Count = std::clamp(Count, 0, static_cast<int>(kCapacity));
    n = std::clamp(n, 0, Count);
    // With 5, 8, 9 stored, dropping one leaves 8, 9.
    std::copy(Numbers.begin() + n, Numbers.begin() + Count, Numbers.begin());
    Count -= n;
}
