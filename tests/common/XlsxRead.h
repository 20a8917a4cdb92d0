#pragma once
// Reads back the first worksheet of an .xlsx file for tests: its cells
// (shared strings resolved, numbers as numbers, each with the number format
// and boldness of its style), merged ranges, row heights and page breaks.
#include "common/ZipRead.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

namespace testsupport {

struct XlsxCell {
    QString text;                 // the string, or the number as stored
    std::optional<double> number; // set for a number cell
    QString numberFormat;         // "General", "0.0", ...
    bool bold = false;
};

struct XlsxSheet {
    QString name;
    QMap<QString, XlsxCell> cells; // by reference ("B3")
    QStringList merges;            // "A1:D1"
    QList<int> rowBreaks;          // rows (1-based) a page break comes after
    QMap<int, double> rowHeights;  // by row (1-based), points
    QByteArray xml;                // the worksheet as written
    int maxRow = 0;                // 1-based
};

// "A1" for row 0, column 0.
inline QString CellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

inline XlsxSheet ReadXlsx(const QByteArray& file)
{
    const QMap<QString, QByteArray> zip = ReadZip(file);
    XlsxSheet sheet;
    if (!zip.contains(QStringLiteral("xl/worksheets/sheet1.xml")))
        throw std::runtime_error("no first worksheet");

    QStringList strings;
    {
        QXmlStreamReader x(zip.value(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                strings << current;
                inSi = false;
            }
        }
    }
    QMap<int, QString> formats{{0, QStringLiteral("General")}};
    QList<bool> fontBold;
    QList<QPair<int, int>> xfs; // numFmtId, fontId
    {
        QXmlStreamReader x(zip.value(QStringLiteral("xl/styles.xml")));
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto n = x.name();
            if (n == u"fonts" || n == u"cellXfs" || n == u"cellStyleXfs" || n == u"numFmts")
                section = n.toString();
            else if (n == u"numFmt")
                formats[x.attributes().value(QLatin1String("numFmtId")).toInt()] = x.attributes().value(QLatin1String("formatCode")).toString();
            else if (n == u"font" && section == u"fonts")
                fontBold << false;
            else if (n == u"b" && section == u"fonts" && !fontBold.isEmpty())
                fontBold.last() = true;
            else if (n == u"xf" && section == u"cellXfs")
                xfs << qMakePair(x.attributes().value(QLatin1String("numFmtId")).toInt(), x.attributes().value(QLatin1String("fontId")).toInt());
        }
    }
    {
        QXmlStreamReader x(zip.value(QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"sheet") {
                sheet.name = x.attributes().value(QLatin1String("name")).toString();
                break;
            }
        }
    }
    sheet.xml = zip.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    QXmlStreamReader x(sheet.xml);
    QString ref;
    QString type;
    int style = 0;
    bool inBreaks = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == u"rowBreaks")
            inBreaks = false;
        if (!x.isStartElement())
            continue;
        const auto n = x.name();
        const QXmlStreamAttributes a = x.attributes();
        if (n == u"row") {
            const int r = a.value(QLatin1String("r")).toInt();
            sheet.maxRow = std::max(sheet.maxRow, r);
            if (a.hasAttribute(QLatin1String("ht")))
                sheet.rowHeights[r] = a.value(QLatin1String("ht")).toDouble();
        } else if (n == u"c") {
            ref = a.value(QLatin1String("r")).toString();
            type = a.value(QLatin1String("t")).toString();
            style = a.value(QLatin1String("s")).toInt();
        } else if (n == u"v") {
            XlsxCell cell;
            const QString v = x.readElementText();
            if (type == u"s") {
                cell.text = strings.value(v.toInt());
            } else {
                cell.text = v;
                cell.number = v.toDouble();
            }
            if (style >= 0 && style < xfs.size()) {
                cell.numberFormat = formats.value(xfs[style].first);
                cell.bold = fontBold.value(xfs[style].second);
            }
            sheet.cells.insert(ref, cell);
        } else if (n == u"mergeCell") {
            sheet.merges << a.value(QLatin1String("ref")).toString();
        } else if (n == u"rowBreaks") {
            inBreaks = true;
        } else if (n == u"brk" && inBreaks) {
            sheet.rowBreaks << a.value(QLatin1String("id")).toInt();
        }
    }
    if (x.hasError())
        throw std::runtime_error("bad worksheet XML");
    return sheet;
}

} // namespace testsupport
