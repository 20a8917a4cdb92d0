// Linked into every test program that uses the emulator: what an emulated
// meter noticed (a frame before its pause, a wrong size word) and still
// holds when it goes fails the test that is running, so every test that
// talks to the emulator checks it without a line of its own.
#include "RqEmulator.h"

#include <gtest/gtest.h>

namespace {

const bool g_installed = [] {
    emu::RqEmulator::setViolationReporter([](const QString& text) {
        ADD_FAILURE() << "the emulated meter noticed: " << text.toStdString();
    });
    return true;
}();

} // namespace
