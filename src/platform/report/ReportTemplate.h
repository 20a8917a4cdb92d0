#pragma once
// The program's report layer: a report template is a set of pages, each a
// tree of bands (report title, page header, master data with its header,
// footer and an optional detail, page footer, child bands that follow their
// parent) holding named objects (text, picture, line). Rows come from user
// datasets through first / next / eof / get-value closures; a begin-document
// closure and a before-print closure fill the objects by their names.
//
// Geometry is in millimetres: page sizes and margins, band heights and the
// object rectangles (relative to the band's top-left corner). Fonts are
// QFonts in points; frame and line widths are in pixels of 1/96 inch, as the
// screen shows them at 100 %.
//
// ReportLayout.h turns a template into laid-out pages once; ReportPaint.h
// draws those pages onto any QPainter.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPicture>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace rpt {

enum class ObjectKind { Text, Picture, Line };

// How a text object's height follows its text when its band stretches.
enum class Stretch {
    None,         // the design height
    ActualHeight, // grows to the height of its wrapped text (never shrinks)
    MaxHeight,    // takes the height of its band instance (after the others grew)
};

// How a picture fills its rectangle.
enum class PictureFit {
    Stretch,    // scaled to the whole rectangle
    KeepAspect, // scaled as large as it fits, centred
    Natural,    // its own size at 96 pixels an inch, from the top-left corner
};

// The frame of an object; for a line, its pen.
struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    bool rounded = false; // a rounded rectangle instead of the four sides
    double width = 1.0;   // pixels of 1/96 inch
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;

    bool any() const { return left || top || right || bottom || rounded; }
    void setAll(bool on) { left = top = right = bottom = on; }
};

struct Object {
    QString name;
    ObjectKind kind = ObjectKind::Text;
    QRectF rect; // mm, relative to the band
    bool visible = true;

    // ---- text
    // The text printed; may hold [PAGE#], [TOTALPAGES#] and [LINE#]. Ignored
    // when field names a dataset field.
    QString text;
    QString field;
    // A printf-like format ("%3.3f", "%g", "%d", "%1.1f") applied to numeric
    // field values only; texts are printed as they come.
    QString format;
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    QColor color = Qt::black;
    QColor fill = Qt::transparent;
    Stretch stretch = Stretch::None;
    // The font gets smaller (down to 6 points) until the final text fits
    // the rectangle: no word wider than it, no more lines than its height
    // holds (an object that stretches with its band: the width alone).
    bool shrinkToFit = false;

    // ---- frame of a text or picture; the pen of a line
    Frame frame;

    // ---- picture (an image, or a recorded drawing when image is null)
    QImage image;
    std::shared_ptr<const QPicture> picture;
    PictureFit fit = PictureFit::Stretch;

    // A line runs from rect.topLeft() to rect.bottomRight().
};

// A source of rows. The layout calls first(), then reads values and calls
// next() until eof(); eof() without a closure is recNo >= count.
struct DataSet {
    QString name;
    int count = 0;
    std::function<void()> onFirst;
    std::function<void()> onNext;
    std::function<bool()> onEof;
    std::function<QVariant(const QString& field)> onValue;

    int recNo = 0;

    void first();
    void next();
    bool eof() const;
    QVariant value(const QString& field) const;
};

enum class BandKind {
    ReportTitle, // once, at the top of the first page
    PageHeader,  // at the top of every page
    Header,      // before the rows of its data band; may be reprinted
    MasterData,  // once per row of its dataset
    DetailData,  // once per row of its dataset, after each master row
    Footer,      // after the rows of its data band
    PageFooter,  // at the bottom of every page
    Child,       // right after the band that holds it
};

struct Band {
    QString name;
    BandKind kind = BandKind::MasterData;
    double height = 0; // mm
    bool visible = true;
    // The band grows to its stretching objects (otherwise it keeps its
    // height and its objects are never measured).
    bool stretch = false;
    // A data band's row stays on one page (or column) with its detail rows
    // when they fit there together.
    bool keepTogether = false;
    // A header printed again at the top of every new page / column while
    // its data band runs.
    bool reprintOnNewPage = false;
    bool reprintOnNewColumn = false;
    // A master row whose detail has no rows is printed anyway.
    bool printIfDetailEmpty = true;
    // A data band without rows still prints its header (and footer).
    bool printHeaderIfEmpty = false;
    DataSet* dataset = nullptr; // data bands: their rows (not owned)
    std::vector<Object> objects;
    // A data band's Header, Footer and DetailData bands; any band's Child.
    std::vector<Band> bands;

    Object* find(const QString& objectName);
    Band* findBand(const QString& bandName);
};

struct Page {
    QString name = QStringLiteral("Page1");
    QSizeF paper{210, 297}; // mm, as printed (landscape: the wider side across)
    double marginLeft = 10;
    double marginRight = 10;
    double marginTop = 10;
    double marginBottom = 10;
    // Newspaper columns of the data bands; columnWidth 0 splits the width
    // between the margins evenly.
    int columns = 1;
    double columnWidth = 0;
    bool visible = true;
    std::vector<Band> bands;

    bool landscape() const { return paper.width() > paper.height(); }
    double printWidth() const { return paper.width() - marginLeft - marginRight; }
    double columnStep() const;
    Band* findBand(const QString& bandName);
};

// A4 in millimetres.
inline constexpr QSizeF A4Portrait{210, 297};
inline constexpr QSizeF A4Landscape{297, 210};

struct Report {
    QString name;
    std::vector<Page> pages;
    // Before the first band: a family sets its cursors and may show or hide
    // pages and bands.
    std::function<void()> onBeginDoc;
    // For every instance of every object, on a copy, just before it is laid
    // out: the family fills texts by the object's name.
    std::function<void(Object& object)> onBeforePrint;
    // For every instance of every band: may hide this instance.
    std::function<void(const Band& band, bool& visible)> onBeforePrintBand;
    // Decimal separator of the formatted numeric field values.
    QChar decimalSeparator = u'.';

    Object* find(const QString& objectName);
    Band* findBand(const QString& bandName);
    Page* findPage(const QString& pageName);
};

// Text of a numeric value through a printf-like format: %[-][0][width][.prec]
// followed by d, i, f, e, E, g, G or s. Anything else gives the value's plain
// text. The decimal point becomes the separator given.
QString FormatValue(const QVariant& value, const QString& format, QChar decimalSeparator);

} // namespace rpt
