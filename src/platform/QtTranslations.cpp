#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// The catalogue installed now; owned by the application object.
QPointer<QTranslator>& installed()
{
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool LoadQtTranslations(const QString& language)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QTranslator* old = installed().data()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    // Only a language code names a file: nothing that leads out of the folder.
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}([_-][A-Za-z0-9]+)*$"));
    if (!code.match(language).hasMatch())
        return false;
    auto* translator = new QTranslator(app);
    // "qtbase_ru_RU" is looked for, then "qtbase_ru".
    if (!translator->load(QStringLiteral("qtbase_") + QString(language).replace(u'-', u'_'), QtTranslationsFolder())) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}
