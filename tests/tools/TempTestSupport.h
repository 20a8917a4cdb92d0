#pragma once
// Shared pieces of the tests window's tests: a language for a test, the
// window's hooks recorded, keys typed into a widget.
#include "common/TestSupport.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "tools/TempTest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace temptest {

// A language for one test (none: the English texts) and a fixed font.
class LanguageScope {
public:
    explicit LanguageScope(const QString& language = QString())
    {
        m_font = UIFontName;
        UIFontName = QStringLiteral("DejaVu Sans");
        if (language.isEmpty())
            SetLanguageTable(QString(), nullptr);
        else
            LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), language);
    }
    ~LanguageScope()
    {
        UIFontName = m_font;
        SetLanguageTable(QString(), nullptr);
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    QString m_font;
};

// Types a text into a widget key by key, as the keyboard does.
inline void Type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

inline void Key(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Every hook of the window replaced by a recorder, and put back after.
struct Hooks {
    Hooks()
    {
        saved = {TTemptForm::PrepareReport, TTemptForm::ChooseFile, TTemptForm::OpenDocument,
                 TTemptForm::Notify,        TTemptForm::ShowError,  TTemptForm::TermoTimer};
        TTemptForm::Notify = [this](QWidget*, const QString& text, const QString& caption) {
            messages << caption + QStringLiteral(": ") + text;
        };
        TTemptForm::ShowError = [this](QWidget*, const QString& text) { errors << text; };
        TTemptForm::OpenDocument = [this](const QString& file) {
            opened << file;
            return openResult;
        };
        TTemptForm::ChooseFile = [this](QWidget*, const QString& title,
                                        const QString& filter) -> std::optional<TTemptForm::FileChoice> {
            asked << title + u'|' + filter;
            return choice;
        };
        TTemptForm::TermoTimer = [this](bool on) { timer.push_back(on); };
    }
    ~Hooks()
    {
        TTemptForm::PrepareReport = saved.prepare;
        TTemptForm::ChooseFile = saved.choose;
        TTemptForm::OpenDocument = saved.open;
        TTemptForm::Notify = saved.notify;
        TTemptForm::ShowError = saved.error;
        TTemptForm::TermoTimer = saved.timer;
    }
    Hooks(const Hooks&) = delete;
    Hooks& operator=(const Hooks&) = delete;

    struct Saved {
        decltype(TTemptForm::PrepareReport) prepare;
        decltype(TTemptForm::ChooseFile) choose;
        decltype(TTemptForm::OpenDocument) open;
        decltype(TTemptForm::Notify) notify;
        decltype(TTemptForm::ShowError) error;
        decltype(TTemptForm::TermoTimer) timer;
    } saved;
    QStringList messages;
    QStringList errors;
    QStringList opened;
    QStringList asked;
    std::vector<bool> timer;
    bool openResult = true;
    std::optional<TTemptForm::FileChoice> choice;
};

} // namespace temptest
