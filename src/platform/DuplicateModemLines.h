#pragma once
// The modem lines of an open serial port through a descriptor of its own (a
// duplicate of the port's), so that one thread can watch or set them while
// another transfers data on the port, without the two sharing any state.
// The port stays locked for as long as the duplicate is open.
#include "platform/SerialPort.h"

namespace serial {

class DuplicateModemLines : public ModemLines {
public:
    // Invalid (every call fails with lastError()) when the descriptor cannot
    // be duplicated.
    explicit DuplicateModemLines(int portFd);
    ~DuplicateModemLines() override;
    DuplicateModemLines(const DuplicateModemLines&) = delete;
    DuplicateModemLines& operator=(const DuplicateModemLines&) = delete;

    bool valid() const { return m_fd >= 0; }
    ModemResult setDtr(bool on) override;
    ModemResult setRts(bool on) override;
    ModemResult setBreak(bool on) override;
    ModemResult status(unsigned& bits) override;
    int lastError() const override { return m_lastError; }

private:
    ModemResult fail();
    ModemResult bits(unsigned long request, int which);

    int m_fd = -1;
    int m_lastError = 0;
};

} // namespace serial
