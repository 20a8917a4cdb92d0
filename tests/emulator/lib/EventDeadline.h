#pragma once
// The deadline of a test's wait that ends on the event it waits for (an
// answer, a window shown, a thread ended): long enough for a sanitizer build
// on a loaded machine, and spent in full only when the test fails. A wait
// that shows that something does not happen is short instead, and says why.

namespace emu {

inline constexpr int kEventDeadlineMs = 30000;

} // namespace emu
