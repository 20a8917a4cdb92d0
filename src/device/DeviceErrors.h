#pragma once
// Exceptions of the device link. Each carries its translated text.
#include <QString>

#include <stdexcept>

class EDeviceError : public std::runtime_error {
public:
    explicit EDeviceError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The serial port cannot be opened (missing, in use, no permission); error
// is the system's error number, 0 when not known.
class EFOpenError : public EDeviceError {
public:
    explicit EFOpenError(const QString& text, int error = 0) : EDeviceError(text), m_error(error) {}
    int error() const { return m_error; }

private:
    int m_error = 0;
};

// The port was opened but could not be set up, purged or controlled.
class EInOutError : public EDeviceError {
public:
    using EDeviceError::EDeviceError;
};

// A silent end of the running job: the device thread was asked to stop.
class EAbort : public EDeviceError {
public:
    using EDeviceError::EDeviceError;
};
