#pragma once
// Shared pieces of the calibration window tests: a fixed font, language and
// channel table for each test, and window options whose dialogs and message
// boxes record what they were asked instead of showing anything.
#include "tools/CalibrForm.h"

#include "common/TestSupport.h"
#include "displays/ChannelTable.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QDir>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace calibrtest {

// What the window's dialogs and message boxes were asked, and the answers
// the file dialog gives in turn.
struct Recorder {
    QStringList errors;
    QStringList notes;
    int beeps = 0;
    std::vector<TCalibrFileRequest> requests;
    std::deque<std::optional<TCalibrFileChoice>> answers;
};

inline TCalibrOptions RecordingOptions(const std::shared_ptr<Recorder>& r)
{
    TCalibrOptions o;
    o.ChooseFile = [r](QWidget*, const TCalibrFileRequest& request) -> std::optional<TCalibrFileChoice> {
        r->requests.push_back(request);
        if (r->answers.empty())
            return std::nullopt;
        std::optional<TCalibrFileChoice> a = r->answers.front();
        r->answers.pop_front();
        return a;
    };
    o.ShowError = [r](QWidget*, const QString& text) {
        ++r->beeps;
        r->errors << text;
    };
    o.Notify = [r](QWidget*, const QString& text) { r->notes << text; };
    o.Beep = [r] { ++r->beeps; };
    return o;
}

// Three 8 MHz channels and a 7 MHz one (carriers in 1/8 MHz).
inline std::vector<TFreqAndChann> TestChannels()
{
    std::vector<TFreqAndChann> e(4);
    const int carriers[] = {1794, 3770, 3834, 3898};
    const char* names[] = {"S5", "21", "22", "23"};
    for (int i = 0; i < 4; ++i) {
        e[std::size_t(i)].FreqIndex = carriers[i];
        e[std::size_t(i)].Bandwidth = i == 0 ? 56 : 64;
        e[std::size_t(i)].Name = QString::fromLatin1(names[i]);
    }
    return e;
}

// Font, language, decimal separator and the program's channel table of one
// test; everything is put back afterwards.
class Scope {
public:
    explicit Scope(const QString& language = QString(), QLocale locale = QLocale::c())
    {
        m_font = UIFontName;
        m_locale = QLocale();
        UIFontName = QStringLiteral("DejaVu Sans");
        QLocale::setDefault(locale);
        SetLanguage(language);
        FreqAndChannTable().SetEntries(TestChannels(), QStringLiteral("Test"));
    }
    ~Scope()
    {
        UIFontName = m_font;
        QLocale::setDefault(m_locale);
        FreqAndChannTable().SetEntries({}, QString());
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    static void SetLanguage(const QString& language)
    {
        if (language.isEmpty())
            SetLanguageTable(QString(), nullptr);
        else
            LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), language);
        TranslateGlobalTexts();
    }

private:
    QString m_font;
    QLocale m_locale;
};

// Where the pictures of a test go: TARVEL_SCREENSHOT_DIR, else a temporary folder.
inline QString PictureFolder(const QTemporaryDir& tmp)
{
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString f = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(f);
    return f;
}

} // namespace calibrtest
