/*
 * Parses the bytes in one forward pass over a stack of open groups, whose top decides where text
 * and control words go. Control words go through the word lambda and text through addText; both
 * update local paragraph, cell and row state, which is copied into the document when a closing
 * word such as \cell, \row or \par arrives. Destinations such as the title or a picture are stored
 * when their group closes. Malformed structure throws std::runtime_error, so a returned document
 * had balanced groups.
 */
#pragma once
// Reads back an RTF document for tests: its sections (pages) with their
// paper and margins, the table rows with their cell texts, right edges and
// borders, the paragraphs between them (and their borders), the pictures,
// the colours and the document information. It follows the groups and
// control words of RTF 1.x as far as the report export writes them; it
// fails on unbalanced groups.
#include "platform/AnsiCodec.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace testsupport {

// A border: its width (twips) and its colour's index in the colour table.
struct RtfBorder {
    int width = 0;
    int color = 0;
};

// The borders of one cell, by side.
struct RtfCellBorders {
    std::optional<RtfBorder> top, left, bottom, right;
};

// \cellx fills cellx and borders, while \cell fills cells, paragraphTop and paragraphSpaceBefore.
// An index is valid across all five lists only if the row has as many of one word as of the other.
struct RtfRow {
    QStringList cells;
    QList<int> cellx;                 // right edges, twips from the left margin
    QList<RtfCellBorders> borders;    // per cell
    QList<std::optional<RtfBorder>> paragraphTop; // per cell: the top border of its paragraph
    QList<int> paragraphSpaceBefore;  // per cell: \sb of its paragraph
    int height = 0;                   // \trrh (negative: exact)
    int paragraphsBefore = 0;         // paragraphs between this row and the one before (or the section's start)
};

// A paragraph outside the tables that carries a top border (a line between rows).
struct RtfRule {
    RtfBorder border;
    int leftIndent = 0; // \li, twips
    int rightIndent = 0;
    int rowsBefore = 0; // rows of the page above it
};

// Holds just what the section's own words state; the document-wide \paperw and \paperh are not
// copied in, so a size not given for the section stays 0.
struct RtfPage {
    int width = 0; // twips
    int height = 0;
    bool landscape = false;
    int marginLeft = 0;
    int marginRight = 0;
    int marginTop = 0;
    int marginBottom = 0;
    QList<RtfRow> rows;
    QList<RtfRule> rules;
};

// The bytes stay empty when the group carried no \pngblip, but the picture is still listed with
// its goal sizes.
struct RtfPicture {
    QByteArray png;
    int widthGoal = 0; // twips
    int heightGoal = 0;
};

struct RtfDocument {
    QList<RtfPage> pages;
    QList<RtfPicture> pictures;
    QStringList fonts;
    QList<QColor> colors; // the colour table; index 0 the automatic colour
    QString generator;
    QString title;
    QString author;
    QString subject;
    int paperWidth = 0;
    int paperHeight = 0;
};

inline RtfDocument ParseRtf(const QByteArray& rtf)
{
    enum class Dest { Normal, FontTable, ColorTable, Info, Title, Author, Subject, Generator, Pict, Skip };
    // A new group starts as a copy of its parent, so the destination is inherited, while text and
    // hex begin empty.
    struct Group {
        Dest dest = Dest::Normal;
        QString text;
        QByteArray hex;
        int widthGoal = 0;
        int heightGoal = 0;
        bool png = false;
    };
    RtfDocument doc;
    // The first section has no \sect before it, so its page must exist from the start; this also
    // keeps pages.last() valid throughout.
    doc.pages.append(RtfPage());
    std::vector<Group> stack;
    RtfRow row;
    QString cell;
    // Set by \* and used up by the next control word, which names the destination.
    bool ignorable = false;
    int skip = 0;
    // Paragraph and cell border state.
    enum class Side { None, Top, Left, Bottom, Right };
    Side cellSide = Side::None;   // the \clbrdrX whose border words follow
    bool paragraphTop = false;    // \brdrt of the paragraph
    bool inTable = false;         // \intbl
    RtfCellBorders cellBorders;
    RtfBorder border;             // the border words read last
    std::optional<RtfBorder> paragraphBorder;
    int spaceBefore = 0;
    int leftIndent = 0;
    int rightIndent = 0;
    // Counts paragraphs outside tables since the last \row or \sect.
    int paragraphs = 0;
    QColor color(0, 0, 0);
    bool colorSet = false;
    // Tells which border the style, width and colour words apply to. A cell side wins over the
    // paragraph's top border; null means neither is open and the words are ignored.
    const auto borderTarget = [&]() -> std::optional<RtfBorder>* {
        switch (cellSide) {
        case Side::Top:
            return &cellBorders.top;
        case Side::Left:
            return &cellBorders.left;
        case Side::Bottom:
            return &cellBorders.bottom;
        case Side::Right:
            return &cellBorders.right;
        case Side::None:
            break;
        }
        return paragraphTop ? &paragraphBorder : nullptr;
    };
    if (!rtf.startsWith("{\\rtf1"))
        throw std::runtime_error("not an RTF document");

    const auto addText = [&](const QString& t) {
        if (stack.empty())
            throw std::runtime_error("text outside the document group");
        Group& g = stack.back();
        switch (g.dest) {
        case Dest::Normal:
            // Text between tables lands here as well; \trowd clears it so that it does not leak
            // into the first cell.
            cell += t;
            break;
        case Dest::Skip:
        case Dest::ColorTable:
        case Dest::Info:
        case Dest::Pict:
            break;
        default:
            g.text += t;
            break;
        }
    };
    // Needs an open group, since it takes the top of the stack at once; the main loop checks this
    // before calling.
    const auto word = [&](const QByteArray& w, bool hasArg, int arg) {
        Group& g = stack.back();
        // Of the destinations marked with \*, just the generator is read. Any other is skipped
        // with all its nested groups, because they inherit Skip.
        if (ignorable) {
            ignorable = false;
            if (w == "generator")
                g.dest = Dest::Generator;
            else
                g.dest = Dest::Skip;
            return;
        }
        if (g.dest == Dest::Skip)
            return;
        if (g.dest == Dest::Pict) {
            if (w == "pngblip")
                g.png = true;
            else if (w == "picwgoal")
                g.widthGoal = arg;
            else if (w == "pichgoal")
                g.heightGoal = arg;
            return;
        }
        // Destination words are matched before the test for Normal, because \title, \author and
        // \subject stand in groups that have inherited Info.
        if (w == "fonttbl")
            g.dest = Dest::FontTable;
        else if (w == "colortbl")
            g.dest = Dest::ColorTable;
        else if (w == "info")
            g.dest = Dest::Info;
        else if (w == "title")
            g.dest = Dest::Title;
        else if (w == "author")
            g.dest = Dest::Author;
        else if (w == "subject")
            g.dest = Dest::Subject;
        else if (w == "pict")
            g.dest = Dest::Pict;
        else if (g.dest == Dest::ColorTable) {
            if (w == "red")
                color.setRed(arg), colorSet = true;
            else if (w == "green")
                color.setGreen(arg), colorSet = true;
            else if (w == "blue")
                color.setBlue(arg), colorSet = true;
            return;
        } else if (g.dest != Dest::Normal)
            return;
        else if (w == "paperw")
            doc.paperWidth = arg;
        else if (w == "paperh")
            doc.paperHeight = arg;
        else if (w == "sect")
            doc.pages.append(RtfPage()), paragraphs = 0;
        else if (w == "marglsxn")
            doc.pages.last().marginLeft = arg;
        else if (w == "margrsxn")
            doc.pages.last().marginRight = arg;
        else if (w == "margtsxn")
            doc.pages.last().marginTop = arg;
        else if (w == "margbsxn")
            doc.pages.last().marginBottom = arg;
        else if (w == "pard") {
            // Clears paragraph properties alone. The borders in cellBorders belong to the row
            // definition and must survive.
            inTable = false;
            paragraphTop = false;
            paragraphBorder.reset();
            cellSide = Side::None;
            spaceBefore = 0;
            leftIndent = 0;
            rightIndent = 0;
        } else if (w == "intbl")
            inTable = true;
        else if (w == "sb")
            spaceBefore = arg;
        else if (w == "li")
            leftIndent = arg;
        else if (w == "ri")
            rightIndent = arg;
        else if (w == "brdrt")
            paragraphTop = true, cellSide = Side::None;
        else if (w == "clbrdrt")
            cellSide = Side::Top;
        else if (w == "clbrdrl")
            cellSide = Side::Left;
        else if (w == "clbrdrb")
            cellSide = Side::Bottom;
        else if (w == "clbrdrr")
            cellSide = Side::Right;
        else if (w == "brdrs" || w == "brdrdot" || w == "brdrdash" || w == "brdrdashd") {
            // A style word creates the border afresh with width 0 and colour 0, so it has to
            // precede its details: \clbrdrt\brdrs\brdrw15\brdrcf2 gives a top border of width 15
            // and colour 2.
            border = RtfBorder();
            if (auto* target = borderTarget())
                *target = border;
        } else if (w == "brdrw" || w == "brdrcf") {
            // Without a preceding style word the border has no value, and its width or colour is
            // dropped.
            if (auto* target = borderTarget(); target && target->has_value())
                (w == "brdrw" ? (*target)->width : (*target)->color) = arg;
        } else if (w == "par") {
            // Paragraphs inside a table are cell content, so they neither count as distance
            // between rows nor produce a rule.
            if (!inTable) {
                ++paragraphs;
                if (paragraphBorder)
                    doc.pages.last().rules << RtfRule{*paragraphBorder, leftIndent, rightIndent,
                                                      int(doc.pages.last().rows.size())};
            }
        }
        else if (w == "pgwsxn")
            doc.pages.last().width = arg;
        else if (w == "pghsxn")
            doc.pages.last().height = arg;
        else if (w == "lndscpsxn")
            doc.pages.last().landscape = true;
        else if (w == "trowd") {
            // The count of paragraphs is taken when the row definition begins, and \row resets it
            // for the next gap.
            row = RtfRow();
            row.paragraphsBefore = paragraphs;
            cell.clear();
            cellBorders = RtfCellBorders();
            cellSide = Side::None;
        } else if (w == "trrh")
            row.height = arg;
        else if (w == "cellx") {
            // Ends one cell's definition: the borders read since the previous \cellx belong to
            // this cell, and the next one starts with none.
            row.cellx << arg;
            row.borders << cellBorders;
            cellBorders = RtfCellBorders();
            cellSide = Side::None;
        } else if (w == "cell") {
            // The paragraph's border and spacing are taken as they stand at the end of the cell;
            // they carry over to the next cell unless \pard resets them.
            row.cells << cell;
            row.paragraphTop << paragraphBorder;
            row.paragraphSpaceBefore << spaceBefore;
            cell.clear();
        } else if (w == "row") {
            doc.pages.last().rows << row;
            row = RtfRow();
            paragraphs = 0;
        } else if (w == "line")
            addText(QStringLiteral("\n"));
        else if (w == "tab")
            addText(QStringLiteral("\t"));
        else if (w == "u" && hasArg) {
            addText(QString(QChar(char16_t(arg < 0 ? arg + 65536 : arg))));
            skip = 1;
        }
    };

    qsizetype i = 0;
    const qsizetype n = rtf.size();
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            Group g = stack.empty() ? Group() : stack.back();
            g.text.clear();
            g.hex.clear();
            // A group nested in a picture holds properties, not image data; skipping it keeps its
            // characters out of the hex digits.
            if (g.dest == Dest::Pict)
                g.dest = Dest::Skip;
            stack.push_back(g);
            ++i;
            continue;
        }
        if (c == '}') {
            if (stack.empty())
                throw std::runtime_error("unbalanced '}'");
            const Group g = stack.back();
            stack.pop_back();
            // A nested group inherits its parent's destination, so the result is stored just when
            // the outermost group of that destination closes. Otherwise an inner group would
            // overwrite the title or add a second picture.
            const bool parentSame = !stack.empty() && stack.back().dest == g.dest;
            if (!parentSame) {
                switch (g.dest) {
                case Dest::Pict:
                    doc.pictures << RtfPicture{g.png ? QByteArray::fromHex(g.hex) : QByteArray(), g.widthGoal,
                                               g.heightGoal};
                    break;
                case Dest::Title:
                    doc.title = g.text;
                    break;
                case Dest::Author:
                    doc.author = g.text;
                    break;
                case Dest::Subject:
                    doc.subject = g.text;
                    break;
                case Dest::Generator:
                    doc.generator = g.text.trimmed();
                    if (doc.generator.endsWith(u';'))
                        doc.generator.chop(1);
                    break;
                case Dest::FontTable:
                    break;
                default:
                    break;
                }
            }
            // Here the inner groups count: {\fonttbl{\f0 Arial;}} closes the font's group with
            // FontTable still its parent, and adds Arial without the semicolon.
            if (g.dest == Dest::FontTable && !stack.empty() && stack.back().dest == Dest::FontTable) {
                QString name = g.text.trimmed();
                if (name.endsWith(u';'))
                    name.chop(1);
                if (!name.isEmpty())
                    doc.fonts << name;
            }
            // Once the outermost group has closed, only whitespace may follow.
            if (stack.empty() && i + 1 < n && !rtf.mid(i + 1).trimmed().isEmpty())
                throw std::runtime_error("text after the document group");
            ++i;
            continue;
        }
        if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            const char d = rtf[i];
            if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                QByteArray w;
                while (i < n && ((rtf[i] >= 'a' && rtf[i] <= 'z') || (rtf[i] >= 'A' && rtf[i] <= 'Z')))
                    w += rtf[i++];
                bool hasArg = false;
                int arg = 0;
                int sign = 1;
                if (i < n && rtf[i] == '-') {
                    sign = -1;
                    ++i;
                }
                while (i < n && rtf[i] >= '0' && rtf[i] <= '9') {
                    hasArg = true;
                    arg = arg * 10 + (rtf[i++] - '0');
                }
                arg *= sign;
                // One space after a control word is its delimiter, not text; a second space would
                // be kept.
                if (i < n && rtf[i] == ' ')
                    ++i;
                if (stack.empty())
                    throw std::runtime_error("control word outside the document group");
                word(w, hasArg, arg);
                continue;
            }
            // Control symbols are a single character with no delimiter. Those not handled below
            // are dropped.
            ++i;
            if (d == '*') {
                ignorable = true;
            } else if (d == '\'') {
                if (i + 2 > n)
                    throw std::runtime_error("short hex escape");
                const QByteArray b = QByteArray::fromHex(rtf.mid(i, 2));
                i += 2;
                if (skip > 0)
                    --skip;
                else
                    addText(AnsiCodec::decode(b));
            } else if (d == '\\' || d == '{' || d == '}') {
                if (skip > 0)
                    --skip;
                else
                    addText(QString(QChar(d)));
            }
            continue;
        }
        ++i;
        // Line breaks in the file only wrap the source; text breaks come from \line.
        if (c == '\r' || c == '\n')
            continue;
        // Must come before the text handling, as these bytes are hex digits to be decoded when the
        // group closes.
        if (!stack.empty() && stack.back().dest == Dest::Pict) {
            stack.back().hex += c;
            continue;
        }
        if (!stack.empty() && stack.back().dest == Dest::ColorTable && c == ';') {
            // An entry with no components becomes an invalid QColor:
            // {\colortbl;\red255\green0\blue0;} gives the automatic colour at index 0 and red at
            // index 1.
            doc.colors << (colorSet ? color : QColor());
            color = QColor(0, 0, 0);
            colorSet = false;
            continue;
        }
        if (skip > 0) {
            --skip;
            continue;
        }
        // A raw byte becomes the character of the same code, without AnsiCodec; the cast to
        // uint8_t keeps bytes from 0x80 up from being sign-extended.
        addText(QString(QChar(char16_t(uint8_t(c)))));
    }
    if (!stack.empty())
        throw std::runtime_error("unbalanced '{'");
    return doc;
}

} // namespace testsupport
