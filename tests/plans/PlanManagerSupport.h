#pragma once
// Shared pieces of the channel plan manager's tests: a fixed font, language,
// decimal separator, link state and channel table for each test, plans built
// point by point, and window services whose dialogs and message boxes record
// what they were asked instead of showing anything.
#include "plans/AddFForm.h"
#include "plans/FreqPlans.h"
#include "plans/InBoxQ.h"
#include "plans/PastChan.h"

#include "common/TestSupport.h"
#include "device/ChangedPlans.h"
#include "device/DeviceGlobals.h"
#include "displays/ChannelTable.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace pmtest {

// A point of a plan: frequency in 1/8 MHz, digital or not, name, tuning.
inline TNotebookFreqPlan010Point Point(int freqIndex, bool digital, const char* name, std::uint8_t band = 64,
                                       std::uint8_t modulation = 0, std::uint16_t params = 0)
{
    TNotebookFreqPlan010Point p;
    p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(freqIndex, digital);
    p.NoiseShift = digital ? 0x84 : 0x30;
    p.Band = digital ? band : 0;
    p.setNameText(QString::fromUtf8(name));
    p.Tuning = {modulation, params};
    return p;
}

inline TNotebookFreqPlan010 Plan(const char* name, std::vector<TNotebookFreqPlan010Point> points)
{
    TNotebookFreqPlan010 plan;
    plan.setNameText(QString::fromUtf8(name));
    plan.Points = std::move(points);
    plan.PointCount = std::uint8_t(plan.Points.size());
    return plan;
}

// Plans 1, 2 and 5 of a meter: analogue and digital points, QAM and COFDM.
inline TFreqPlanMap MeterPlans()
{
    TFreqPlanMap m;
    m[1] = Plan("CABLE", {Point(3770, false, "21"), Point(3834, true, "22", 64, 3, 6875), Point(3898, false, "23"),
                          Point(3962, true, "24", 64, 5, 6900)});
    m[2] = Plan("AIR", {Point(1794, false, "S5"), Point(3818, true, "T22", 64, 8, 0x5446)});
    m[5] = Plan("TEST", {Point(3898, false, "23"), Point(3770, false, "21"), Point(3834, false, "22")});
    return m;
}

// Channels 21 to 26 of 8 MHz (carriers 471.25 .. 511.25 MHz) and a 7 MHz
// channel S5 (carrier 224.25 MHz), in 1/8 MHz.
inline std::vector<TFreqAndChann> TestChannels()
{
    std::vector<TFreqAndChann> e;
    const auto add = [&e](int carrier, int band, const char* name) {
        TFreqAndChann c;
        c.FreqIndex = carrier;
        c.Bandwidth = std::uint8_t(band);
        c.Name = QString::fromLatin1(name);
        e.push_back(c);
    };
    add(1794, 56, "S5");
    for (int k = 0; k < 6; ++k)
        add(3770 + 64 * k, 64, QByteArray::number(21 + k).constData());
    return e;
}

// Font, language, decimal separator, link state, plan slots, the changed
// list and the program's channel table of one test; all put back after it.
class Scope {
public:
    explicit Scope(const QString& language = QString(), QLocale locale = QLocale::c())
    {
        m_font = UIFontName;
        m_locale = QLocale();
        m_link = LinkAlive;
        m_slots = MaxPlanCount;
        m_title = ApplicationTitle;
        UIFontName = QStringLiteral("DejaVu Sans");
        ApplicationTitle = QStringLiteral("Tarvel");
        QLocale::setDefault(locale);
        SetLanguage(language);
        FreqAndChannTable().SetEntries(TestChannels(), QStringLiteral("Test"));
        ChangedPlans.Clear();
        WriteOverflow = false;
    }
    ~Scope()
    {
        UIFontName = m_font;
        ApplicationTitle = m_title;
        QLocale::setDefault(m_locale);
        FreqAndChannTable().SetEntries({}, QString());
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
        LinkAlive = m_link;
        MaxPlanCount = m_slots;
        ChangedPlans.Clear();
        WriteOverflow = false;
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
    QString m_title;
    QLocale m_locale;
    bool m_link = false;
    int m_slots = 16;
};

// What the window's dialogs and boxes were asked, and the answers they give
// in turn.
struct Recorder {
    QStringList errors;
    QStringList notes;
    QStringList questions;
    int beeps = 0;
    std::vector<TFreqPlanFileRequest> fileRequests;
    std::deque<std::optional<TFreqPlanFileChoice>> fileAnswers;
    std::deque<bool> answers;          // OK/Cancel and Yes/No, in turn (default yes)
    // The query dialog: the name typed (none: the proposed one), the number
    // chosen (none: the proposed one), whether OK is pressed.
    struct Query {
        std::optional<QString> name;
        std::optional<QString> number;
        bool ok = true;
    };
    std::deque<Query> queries;
    QStringList queryTitles;
    QStringList queryNumbers;          // the numbers the last dialog offered
    std::vector<std::pair<int, TNotebookFreqPlan010>> printed;
    // The point dialog: each script fills the shown dialog and answers
    // whether it closed with OK (none left: Cancel); the titles it had.
    std::deque<std::function<bool(TAddFreqForm&)>> pointDialogs;
    QStringList pointTitles;
    // The replace question: the answers in turn (none left: Skip), and the
    // two rows it showed each time, "old" and "new" as their cell texts.
    std::deque<PlanPaste::ReplaceAnswer> replaceAnswers;
    std::vector<std::pair<QStringList, QStringList>> replaceRows;
    QString deviceType = QStringLiteral("RQ317");
    QString serial;
};

inline TFreqPlanServices RecordingServices(const std::shared_ptr<Recorder>& r)
{
    TFreqPlanServices s;
    s.ChooseFile = [r](QWidget*, const TFreqPlanFileRequest& request) -> std::optional<TFreqPlanFileChoice> {
        r->fileRequests.push_back(request);
        if (r->fileAnswers.empty())
            return std::nullopt;
        std::optional<TFreqPlanFileChoice> a = r->fileAnswers.front();
        r->fileAnswers.pop_front();
        return a;
    };
    s.ShowError = [r](QWidget*, const QString& text) {
        ++r->beeps;
        r->errors << text;
    };
    s.Notify = [r](QWidget*, const QString& text) { r->notes << text; };
    const auto answer = [r](QWidget*, const QString& text, const QString&) {
        r->questions << text;
        if (r->answers.empty())
            return true;
        const bool a = r->answers.front();
        r->answers.pop_front();
        return a;
    };
    s.AskOkCancel = answer;
    s.AskYesNo = answer;
    s.Beep = [r] { ++r->beeps; };
    s.RunQuery = [r](TInQueryFrm& d) {
        r->queryTitles << d.windowTitle();
        QStringList offered;
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            offered << d.ComboBox1->itemText(i);
        r->queryNumbers = offered;
        Recorder::Query q;
        if (!r->queries.empty()) {
            q = r->queries.front();
            r->queries.pop_front();
        }
        if (q.name)
            d.Edit1->setText(*q.name);
        if (q.number)
            d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(*q.number));
        if (!q.ok)
            return false;
        d.Button1Click();
        return d.result() == QDialog::Accepted;
    };
    s.RunPointDialog = [r](TAddFreqForm& d) {
        r->pointTitles << d.windowTitle();
        if (r->pointDialogs.empty())
            return false;
        const std::function<bool(TAddFreqForm&)> script = r->pointDialogs.front();
        r->pointDialogs.pop_front();
        return script(d);
    };
    s.RunReplace = [r](TReplaceChan& d) {
        const auto texts = [&d](int row) {
            QStringList t;
            for (int c = 0; c < d.View->columnCount(); ++c)
                t << d.View->topLevelItem(row)->text(c);
            return t;
        };
        r->replaceRows.emplace_back(texts(0), texts(1));
        if (r->replaceAnswers.empty())
            return PlanPaste::ReplaceAnswer::Skip;
        const PlanPaste::ReplaceAnswer a = r->replaceAnswers.front();
        r->replaceAnswers.pop_front();
        return a;
    };
    s.ShowFreqPlan = [r](QWidget*, const TNotebookFreqPlan010& plan, int number) {
        r->printed.emplace_back(number, plan);
    };
    s.DeviceType = [r] { return r->deviceType; };
    s.SerialNumber = [r] { return r->serial; };
    s.SetSerialNumber = [r](const QString& t) { r->serial = t; };
    return s;
}

inline TFreqPlanFileChoice Files(const QStringList& files, const QString& mask = QStringLiteral("*.fpf"))
{
    return TFreqPlanFileChoice{files, mask};
}

// The numbers of the plan list's rows.
inline std::vector<int> ListedNumbers(const FreqPlansModel& m)
{
    std::vector<int> out;
    for (const TPlanListRow& r : m.ListRows())
        out.push_back(r.Number);
    return out;
}

inline std::vector<int> ChangedNumbers(const TChangedPlans& c)
{
    return std::vector<int>(c.Numbers.begin(), c.Numbers.begin() + c.Count);
}

// Where the pictures of a test go: TARVEL_SCREENSHOT_DIR, else a temporary folder.
inline QString PictureFolder(const QTemporaryDir& tmp)
{
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString f = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(f);
    return f;
}

} // namespace pmtest
