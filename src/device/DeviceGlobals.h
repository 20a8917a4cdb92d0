#pragma once
// Program-wide flags of the device link. The device thread writes them, the
// windows read them (and set a few), so each is an atomic.
#include <atomic>

// Set by every complete read of the serial port, cleared on disconnect, a
// failed connection and a loss of contact.
inline std::atomic<bool> LinkAlive{false};
// Failures in a row tolerated before a loss of contact: 2 while the
// instrument answers, -1 after a loss until the next complete read.
inline std::atomic<int> FailureLimit{2};
// Number of channel plans of the connected model.
inline std::atomic<int> MaxPlanCount{16};
// Set when the instrument refuses a plan or Data Logger page for lack of
// memory; the plan editor and the Data Logger window clear and report it.
inline std::atomic<bool> WriteOverflow{false};
// Pause factor of the plan write job (seconds per byte of a plan body).
inline std::atomic<double> PlanWriteDelay{0.001};
