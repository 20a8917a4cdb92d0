#pragma once
// Reads back the first worksheet of an .xlsx file for tests: its cells
// (shared strings resolved, numbers as numbers, each with the number format,
// boldness and borders of its style; blank cells with their style too),
// merged ranges, row heights, page breaks and the page setup.
#include "common/ZipRead.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

namespace testsupport {

// One side of a cell's border: its style ("thin", "medium", ...; empty for
// none) and colour ("FFFF4200"; empty for the automatic colour).
struct XlsxBorder {
    QString style;
    QString color;
    bool on() const { return !style.isEmpty(); }
};

struct XlsxCell {
    QString text;                 // the string, or the number as stored
    std::optional<double> number; // set for a number cell
    QString numberFormat;         // "General", "0.0", ...
    bool bold = false;
    bool wrap = false;
    XlsxBorder top, left, bottom, right;
};

struct XlsxPageSetup {
    bool fitToPage = false;
    int fitToWidth = 1; // pages across (when fitting)
    int fitToHeight = 1;
    int paperSize = 0;
    QString orientation;
    double marginLeft = 0; // inches
    double marginRight = 0;
    double marginTop = 0;
    double marginBottom = 0;
};

struct XlsxSheet {
    QString name;
    QMap<QString, XlsxCell> cells; // by reference ("B3")
    QStringList merges;            // "A1:D1"
    QList<int> rowBreaks;          // rows (1-based) a page break comes after
    QMap<int, double> rowHeights;  // by row (1-based), points
    QList<double> columnWidths;    // by column, in the sheet's width units
    XlsxPageSetup page;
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
    struct Borders {
        XlsxBorder top, left, bottom, right;
    };
    QList<Borders> borders;
    struct Xf {
        int numFmt = 0;
        int font = 0;
        int border = 0;
        bool wrap = false;
    };
    QList<Xf> xfs;
    {
        QXmlStreamReader x(zip.value(QStringLiteral("xl/styles.xml")));
        QString section;
        XlsxBorder* side = nullptr;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto n = x.name();
            const QXmlStreamAttributes a = x.attributes();
            if (n == u"fonts" || n == u"cellXfs" || n == u"cellStyleXfs" || n == u"numFmts" || n == u"borders" ||
                n == u"fills")
                section = n.toString();
            else if (n == u"numFmt")
                formats[a.value(QLatin1String("numFmtId")).toInt()] = a.value(QLatin1String("formatCode")).toString();
            else if (n == u"font" && section == u"fonts")
                fontBold << false;
            else if (n == u"b" && section == u"fonts" && !fontBold.isEmpty())
                fontBold.last() = true;
            else if (n == u"border" && section == u"borders")
                borders << Borders();
            else if (section == u"borders" && !borders.isEmpty() &&
                     (n == u"top" || n == u"left" || n == u"bottom" || n == u"right")) {
                Borders& b = borders.last();
                side = n == u"top" ? &b.top : n == u"left" ? &b.left : n == u"bottom" ? &b.bottom : &b.right;
                side->style = a.value(QLatin1String("style")).toString();
            } else if (section == u"borders" && n == u"color" && side)
                side->color = a.value(QLatin1String("rgb")).toString();
            else if (n == u"xf" && section == u"cellXfs")
                xfs << Xf{a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("fontId")).toInt(),
                          a.value(QLatin1String("borderId")).toInt(), false};
            else if (n == u"alignment" && section == u"cellXfs" && !xfs.isEmpty())
                xfs.last().wrap = a.value(QLatin1String("wrapText")) == u"1";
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
            XlsxCell cell;
            if (style >= 0 && style < xfs.size()) {
                const Xf& xf = xfs[style];
                cell.numberFormat = formats.value(xf.numFmt);
                cell.bold = fontBold.value(xf.font);
                cell.wrap = xf.wrap;
                const Borders b = borders.value(xf.border);
                cell.top = b.top;
                cell.left = b.left;
                cell.bottom = b.bottom;
                cell.right = b.right;
            }
            sheet.cells.insert(ref, cell);
        } else if (n == u"v") {
            XlsxCell& cell = sheet.cells[ref];
            const QString v = x.readElementText();
            if (type == u"s") {
                cell.text = strings.value(v.toInt());
            } else {
                cell.text = v;
                cell.number = v.toDouble();
            }
        } else if (n == u"col") {
            const int min = a.value(QLatin1String("min")).toInt();
            const int max = a.value(QLatin1String("max")).toInt();
            for (int c = min; c <= max && c < 1000; ++c) {
                while (sheet.columnWidths.size() < c)
                    sheet.columnWidths << 0;
                sheet.columnWidths[c - 1] = a.value(QLatin1String("width")).toDouble();
            }
        } else if (n == u"pageSetUpPr") {
            sheet.page.fitToPage = a.value(QLatin1String("fitToPage")) == u"1";
        } else if (n == u"pageSetup") {
            if (a.hasAttribute(QLatin1String("fitToWidth")))
                sheet.page.fitToWidth = a.value(QLatin1String("fitToWidth")).toInt();
            if (a.hasAttribute(QLatin1String("fitToHeight")))
                sheet.page.fitToHeight = a.value(QLatin1String("fitToHeight")).toInt();
            sheet.page.paperSize = a.value(QLatin1String("paperSize")).toInt();
            sheet.page.orientation = a.value(QLatin1String("orientation")).toString();
        } else if (n == u"pageMargins") {
            sheet.page.marginLeft = a.value(QLatin1String("left")).toDouble();
            sheet.page.marginRight = a.value(QLatin1String("right")).toDouble();
            sheet.page.marginTop = a.value(QLatin1String("top")).toDouble();
            sheet.page.marginBottom = a.value(QLatin1String("bottom")).toDouble();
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
