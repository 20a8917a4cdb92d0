#pragma once
// Shared pieces of the TV system editor tests: window services whose dialogs
// and message boxes record what they were asked instead of showing anything,
// and small builders of channels and systems.
#include "device/DeviceGlobals.h"
#include "device/TvSystemRecord.h"
#include "plans/ChanEdChecks.h"
#include "plans/TChanUnit.h"
#include "plans/TVSytemForm.h"
#include "plans/TvWindowServices.h"

#include <QLineEdit>
#include <QLocale>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tvtest {

// What the windows' dialogs and boxes were asked, and the answers given.
struct Recorder {
    QStringList errors;
    QStringList notes;
    QStringList questions;
    bool answer = true;
    int beeps = 0;
    int planNames = 0;
    std::vector<TTvFileRequest> requests;
    std::deque<QString> files; // answers in turn; an empty one cancels
    std::vector<TTvSysInfo> reports;
};

inline TTvWindowServices RecordingServices(const std::shared_ptr<Recorder>& r)
{
    TTvWindowServices s;
    s.ChooseFile = [r](QWidget*, const TTvFileRequest& request) -> std::optional<QString> {
        r->requests.push_back(request);
        if (r->files.empty())
            return std::nullopt;
        const QString f = r->files.front();
        r->files.pop_front();
        if (f.isEmpty())
            return std::nullopt;
        return f;
    };
    s.ShowError = [r](QWidget*, const QString& text) {
        ++r->beeps;
        r->errors << text;
    };
    s.Notify = [r](QWidget*, const QString& text) { r->notes << text; };
    s.Ask = [r](QWidget*, const QString& text) {
        r->questions << text;
        return r->answer;
    };
    s.Beep = [r] { ++r->beeps; };
    s.ShowPlanName = [r] { ++r->planNames; };
    s.ShowReport = [r](QWidget*, const TTvSysInfo& system) { r->reports.push_back(system); };
    return s;
}

inline TSysChannel Channel(int freq, int band, const char* name, std::uint8_t reserved = 0)
{
    TSysChannel c;
    c.Freq = static_cast<std::uint16_t>(freq);
    c.Band = static_cast<std::uint8_t>(band);
    c.Reserved = reserved;
    c.setNameText(QString::fromLatin1(name));
    return c;
}

// n channels 8 MHz apart from 49.75 MHz named 1, 2, ...; parameters that
// show when they are lost.
inline TTvSysInfo System(int n, const char* name = "Test")
{
    TTvSysInfo s;
    s.AudioShift = 52;
    for (std::size_t i = 0; i < s.Params.size(); ++i)
        s.Params[i] = static_cast<std::uint8_t>(0xA0 + i);
    s.setNameText(QString::fromLatin1(name));
    for (int i = 0; i < n; ++i)
        s.Channels.push_back(Channel(398 + 64 * i, 64, QByteArray::number(i + 1).constData(), std::uint8_t(i)));
    s.ChanCount = static_cast<std::uint8_t>(n);
    return s;
}

// Fills the channel dialog and presses one of its buttons.
struct DialogAnswer {
    std::optional<QString> freq, width, name;
    bool ok = true;
};

inline std::function<void(TChanEdForm&)> Answer(std::shared_ptr<std::vector<QStringList>> seen, DialogAnswer a)
{
    return [seen, a](TChanEdForm& d) {
        if (seen)
            seen->push_back({d.FreqEdit->text(), d.BandwEdit->text(), d.NameEdit->text()});
        if (a.freq)
            d.FreqEdit->setText(*a.freq);
        if (a.width)
            d.BandwEdit->setText(*a.width);
        if (a.name)
            d.NameEdit->setText(*a.name);
        if (a.ok)
            d.CheckButtonClick();
        else
            d.reject();
    };
}

// The C locale (the separator '.') and no live link while a test runs.
class Scope {
public:
    Scope() : m_locale(QLocale()), m_link(LinkAlive.load())
    {
        QLocale::setDefault(QLocale::c());
        LinkAlive = false;
    }
    ~Scope()
    {
        QLocale::setDefault(m_locale);
        LinkAlive = m_link;
        ChanEdStrictCheck = false;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    QLocale m_locale;
    bool m_link;
};

} // namespace tvtest
