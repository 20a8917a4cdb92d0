#include "platform/report/ReportFiles.h"

#include "platform/Language.h"

#include <QSaveFile>

namespace rpt {

QString OpenFailure(const QString& fileName)
{
    return TranslateText("It was not possible to open a file!") + QStringLiteral(" '") + fileName + u'\'';
}

QString WriteFailure(const QString& fileName)
{
    return TranslateText("It was not possible to write down the data") + QStringLiteral(" '") + fileName + u'\'';
}

QString SaveFileBytes(const QByteArray& bytes, const QString& fileName)
{
    QSaveFile file(fileName);
    // Unbuffered: a write cut short (a full disk) shows in write()'s count;
    // a buffered QSaveFile could commit the cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return OpenFailure(fileName);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return WriteFailure(fileName);
    }
    if (!file.commit())
        return WriteFailure(fileName);
    return QString();
}

} // namespace rpt
