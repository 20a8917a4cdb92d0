/*
 * Draws laid-out pages with QPainter and turns the result into PDF or image files. PaintPage does
 * the drawing for a page; RenderPageImage and PaintReport set up the surface, the origin and the
 * pixels per millimetre, then call it. Rectangles arrive in millimetres, while pen widths, insets
 * and corner radii are in design pixels and fonts in points, so three different factors are
 * derived from that one scale. WritePdf and WritePageImages build each file in a memory buffer
 * first and hand the finished bytes to SaveFileBytes, so a failure while drawing comes before the
 * target is touched.
 */
#include "platform/report/ReportPaint.h"

#include "platform/Language.h"
#include "platform/report/ReportFiles.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace rpt {

int TextFlags(const Object& o)
{
    // Exactly one of the two line flags is set. Without word wrap, Qt treats line breaks in the
    // text as spaces and prints a single line.
    return static_cast<int>(o.align) | (o.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
}

namespace {

// Device pixels of one design pixel (1/96 inch).
double designScale(double pxPerMm)
{
    // At 96 dpi this is 1, at 600 dpi it is 6.25.
    return pxPerMm * 25.4 / DesignDpi;
}

// A width of 1 gives 6 pixels at 600 dpi (6.25 rounded), and still 1 pixel at a zoom of 0.3, so
// thin lines do not vanish when the page is shown small.
QPen framePen(const Frame& f, double scale)
{
    QPen pen(f.color);
    // Whole device pixels, so that equal lines look equal on the screen.
    pen.setWidthF(std::max(1.0, std::round(f.width * scale)));
    pen.setStyle(f.style);
    // A flat cap ends the line at its end points; the square default would push it half a pen
    // width beyond the rectangle's corners.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void paintFrame(QPainter& p, const QRectF& r, const Frame& f, double scale)
{
    if (!f.any())
        return;
    p.setPen(framePen(f, scale));
    // The frame is drawn after the text. A brush left in the painter would make drawRoundedRect
    // fill the shape and cover that text.
    p.setBrush(Qt::NoBrush);
    // A rounded frame is drawn as one closed shape; the flags of the single sides do not matter
    // then.
    if (f.rounded) {
        const double radius = 5 * scale;
        p.drawRoundedRect(r, radius, radius);
        return;
    }
    if (f.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (f.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (f.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (f.right)
        p.drawLine(r.topRight(), r.bottomRight());
}

// The font of a text at the painter's scale: point sizes are converted by
// the device's own resolution, so they are scaled by the ratio between the
// wanted and the device's pixels to the millimetre.
QFont scaledFont(const QFont& font, double fontScale)
{
    QFont f = font;
    // QFont reports a pixel size of -1 when the font was set in points. A pixel size counts as
    // design pixels: 16 becomes 16 * 72 / 96 = 12 points before scaling. The lower limit of 0.1 in
    // the other branch keeps the size positive, which setPointSizeF requires.
    if (font.pixelSize() > 0)
        f.setPointSizeF(font.pixelSize() * 72.0 / DesignDpi * fontScale);
    else
        f.setPointSizeF(std::max(0.1, font.pointSizeF() * fontScale));
    return f;
}

void paintText(QPainter& p, const Object& o, const QRectF& r, double scale, double fontScale)
{
    if (o.text.isEmpty())
        return;
    p.setFont(scaledFont(o.font, fontScale));
    p.setPen(o.color);
    // The inset grows with the scale, so the text keeps its distance from the frame in proportion
    // at each zoom and resolution.
    const QRectF inner = r.adjusted(TextInsetXPx * scale, TextInsetYPx * scale, -TextInsetXPx * scale,
                                    -TextInsetYPx * scale);
    p.drawText(inner, TextFlags(o), o.text);
}

// Gives the rectangle in device pixels that a picture of the natural size fills. It may reach
// beyond the target in the Natural mode, which paintPicture cuts off with its clip.
QRectF fitRect(const QRectF& target, QSizeF natural, PictureFit fit, double scale)
{
    // A size without width or height has no proportions to keep.
    if (natural.isEmpty())
        return target;
    switch (fit) {
    case PictureFit::Stretch:
        return target;
    case PictureFit::KeepAspect: {
        // A 200 x 100 picture in a 100 x 100 target becomes 100 x 50 and is centred, with 25
        // pixels free above and below.
        const QSizeF s = natural.scaled(target.size(), Qt::KeepAspectRatio);
        return QRectF(target.center() - QPointF(s.width() / 2, s.height() / 2), s);
    }
    case PictureFit::Natural:
        return QRectF(target.topLeft(), natural * scale);
    }
    return target;
}

void paintPicture(QPainter& p, const Object& o, const QRectF& r, double scale)
{
    // The clip, the smoothing hint and the transformations below last only until the matching
    // restore, so the frame drawn next is back in page coordinates.
    p.save();
    // Intersecting keeps a clip that the caller has set, such as the preview's clip to the sheet,
    // in force.
    p.setClipRect(r, Qt::IntersectClip);
    // A bitmap takes precedence; the recorded drawing is used only when there is none.
    if (!o.image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(fitRect(r, o.image.size(), o.fit, scale), o.image);
    } else if (o.picture && !o.picture->isNull()) {
        const QRectF bounds = o.picture->boundingRect();
        const QRectF to = fitRect(r, bounds.size(), o.fit, scale);
        // The bounds are divisors in the scaling below, so an empty drawing is skipped.
        if (!bounds.isEmpty()) {
            // The transformations act on the drawing's points in reverse order: first its corner
            // moves to zero, then the resolution is compensated, then it is stretched to the
            // target size, and last it is moved to its place.
            p.translate(to.topLeft());
            p.scale(to.width() / bounds.width(), to.height() / bounds.height());
            // A recorded drawing scales itself from its own resolution to the
            // device's when played; the scale above already maps it.
            const QPaintDevice* device = p.device();
            // A drawing recorded at 96 dpi and played on a 1200 dpi device would be enlarged by
            // 12.5; the factor 96 / 1200 = 0.08 cancels that.
            if (device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
                p.scale(double(o.picture->logicalDpiX()) / device->logicalDpiX(),
                        double(o.picture->logicalDpiY()) / device->logicalDpiY());
            p.translate(-bounds.topLeft());
            p.drawPicture(0, 0, *o.picture);
        }
    }
    p.restore();
}

} // namespace

// Items are drawn in list order, so a later one covers an earlier one where they overlap. The
// painter's state is saved and restored around the whole page.
void PaintPage(QPainter& p, const LaidPage& page, QPointF origin, double pxPerMm)
{
    const double scale = designScale(pxPerMm);
    const QPaintDevice* device = p.device();
    const double deviceDpi = device ? device->logicalDpiY() : DesignDpi;
    // On a 96 dpi screen at double zoom pxPerMm is about 7.56 and the font scale 2. On a printer
    // drawn at its own resolution it is 1, because the device already converts points to its
    // pixels.
    const double fontScale = pxPerMm * 25.4 / (deviceDpi > 0 ? deviceDpi : DesignDpi);
    p.save();
    // Straight frame lines stay sharp without smoothing. It is switched on just for the curves of
    // a rounded text frame and switched off again after it.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const LaidItem& item : page.items) {
        const Object& o = item.object;
        const QRectF r(origin + o.rect.topLeft() * pxPerMm, o.rect.size() * pxPerMm);
        switch (o.kind) {
        case ObjectKind::Text:
            // The order is fill, text, frame: a fill drawn later would hide the text. A fully
            // transparent fill is skipped.
            if (o.fill.alpha() > 0)
                p.fillRect(r, o.fill);
            paintText(p, o, r, scale, fontScale);
            if (o.frame.rounded)
                p.setRenderHint(QPainter::Antialiasing, true);
            paintFrame(p, r, o.frame, scale);
            p.setRenderHint(QPainter::Antialiasing, false);
            break;
        case ObjectKind::Picture:
            if (o.fill.alpha() > 0)
                p.fillRect(r, o.fill);
            paintPicture(p, o, r, scale);
            paintFrame(p, r, o.frame, scale);
            break;
        case ObjectKind::Line:
            // A line object borrows its pen from the frame settings and runs from the top-left to
            // the bottom-right corner, so a rectangle of no height gives a horizontal line and one
            // of no width a vertical line.
            p.setPen(framePen(o.frame, scale));
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
    }
    p.restore();
}

QImage RenderPageImage(const LaidPage& page, double dpi)
{
    const double pxPerMm = dpi / 25.4;
    // A4 at 96 dpi is 793.7 x 1122.5 and becomes 794 x 1123 pixels. The minimum of 1 keeps the
    // image from being null, which a painter could not open.
    const QSize size(std::max(1, int(std::lround(page.paper.width() * pxPerMm))),
                     std::max(1, int(std::lround(page.paper.height() * pxPerMm))));
    QImage image(size, QImage::Format_RGB32);
    // PaintPage reads this resolution back through logicalDpiY, so its font scale comes out close
    // to 1. For 96 dpi the value is 3780.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has undefined contents, and PaintPage does not fill the paper.
    image.fill(Qt::white);
    QPainter p(&image);
    PaintPage(p, page, QPointF(0, 0), pxPerMm);
    return image;
}

namespace {

QPageLayout layoutOf(const LaidPage& page)
{
    const QSizeF paper = page.paper;
    // QPageSize takes the upright size and the orientation turns it. A 297 x 210 sheet is passed
    // as 210 x 297 plus Landscape; passing the turned size as well would turn it twice.
    const QSizeF portrait(std::min(paper.width(), paper.height()), std::max(paper.width(), paper.height()));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), page.landscape() ? QPageLayout::Landscape
                                                                                    : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

bool PaintReport(const PreparedReport& report, QPagedPaintDevice& device, int fromPage, int toPage)
{
    const int count = report.pageCount();
    // With five pages, 0 and 0 give 1 to 5, and 3 and 9 give 3 to 5. A report without pages gives
    // 1 to 0 and ends at the test below.
    const int first = std::max(1, fromPage);
    const int last = toPage <= 0 ? count : std::min(toPage, count);
    if (first > last)
        return false;
    QPainter p;
    for (int n = first; n <= last; ++n) {
        const LaidPage& page = report.pages[static_cast<std::size_t>(n - 1)];
        // A layout applies to the page that is started next, so it is set before begin or newPage.
        device.setPageLayout(layoutOf(page));
        // Opening the painter already starts the first page; calling newPage for it too would
        // leave a blank sheet in front.
        if (n == first) {
            if (!p.begin(&device))
                return false;
        } else if (!device.newPage()) {
            p.end();
            return false;
        }
        // A printer may keep margins of its own: the drawing starts at the
        // paper's corner all the same.
        const QPageLayout used = device.pageLayout();
        const int dpi = device.logicalDpiX();
        // Device coordinates start at the printable area. If that begins 100 pixels in from the
        // left, the origin becomes -100 and an item at 0 mm falls on the paper's edge.
        const QRect paint = used.paintRectPixels(dpi);
        const QPointF origin(-paint.left(), -paint.top());
        PaintPage(p, page, origin, dpi / 25.4);
    }
    // Ending the painter completes the document, so its result counts as part of the success.
    return p.end();
}

namespace {

QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Properties without a value are left out. The values pass through xmlEscaped, so a title with an
// ampersand or angle brackets keeps the XML well formed.
QByteArray xmpPacket(const PdfInfo& info)
{
    QString x = QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                               "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                               " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n");
    if (!info.title.isEmpty())
        x += QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">") + xmlEscaped(info.title)
             + QStringLiteral("</rdf:li></rdf:Alt></dc:title>\n");
    if (!info.author.isEmpty())
        x += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>") + xmlEscaped(info.author)
             + QStringLiteral("</rdf:li></rdf:Seq></dc:creator>\n");
    if (!info.subject.isEmpty())
        x += QStringLiteral("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">") + xmlEscaped(info.subject)
             + QStringLiteral("</rdf:li></rdf:Alt></dc:description>\n");
    if (!info.creator.isEmpty())
        x += QStringLiteral("<xmp:CreatorTool>") + xmlEscaped(info.creator) + QStringLiteral("</xmp:CreatorTool>\n");
    x += QStringLiteral("</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return x.toUtf8();
}

// A text of the document information: UTF-16 with its byte order mark,
// in hexadecimal.
QByteArray pdfText(const QString& text)
{
    // The text "A" gives FEFF0041 between angle brackets. Hexadecimal form needs no escapes for
    // brackets or backslashes, and characters outside the basic plane pass as their two surrogate
    // units.
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

// The number after a key in a PDF dictionary ("/Size 36"), -1 without one.
long long pdfNumberAfter(const QByteArray& text, const QByteArray& key)
{
    // Only the first occurrence of the key counts. For a reference such as "/Root 35 0 R" the
    // result is 35, the object number without the generation.
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return -1;
    qsizetype i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    const qsizetype from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    // No digits, or more than 12, count as no number; the limit also keeps the conversion within
    // long long.
    if (i == from || i - from > 12)
        return -1;
    return text.mid(from, i - from).toLongLong();
}

} // namespace

QByteArray AddDocumentInfo(const QByteArray& pdf, const PdfInfo& info)
{
    if (info.author.isEmpty() && info.subject.isEmpty())
        return pdf;
    // The document information that the writer left: its object, taken up
    // again with the author and subject in an update appended to the file.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    // The last trailer and the last startxref are the ones in force in a PDF, so both searches run
    // from the end.
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt)
        return pdf;
    // The slice stops before startxref, so the keys are looked up in the trailer alone.
    const QByteArray trailer = pdf.mid(trailerAt, startAt - trailerAt);
    const long long size = pdfNumberAfter(trailer, "/Size");
    const long long root = pdfNumberAfter(trailer, "/Root");
    const long long infoObject = pdfNumberAfter(trailer, "/Info");
    const long long previous = pdfNumberAfter(pdf.mid(startAt), "startxref");
    // If one of these numbers is missing, the update cannot be linked to the file, and the PDF is
    // returned unchanged.
    if (size <= 0 || root <= 0 || infoObject <= 0 || previous < 0)
        return pdf;
    // The line break in front keeps a search for object 2 from matching the end of "12 0 obj".
    const QByteArray head = '\n' + QByteArray::number(infoObject) + " 0 obj";
    const qsizetype objectAt = pdf.indexOf(head);
    if (objectAt < 0)
        return pdf;
    const qsizetype open = pdf.indexOf("<<", objectAt);
    const qsizetype close = pdf.indexOf(">>\nendobj", objectAt);
    if (open < 0 || close < open)
        return pdf;
    // The existing entries, such as title and creator, are carried over, because the new object
    // replaces the old one as a whole.
    QByteArray dictionary = pdf.mid(open + 2, close - open - 2);
    if (!info.author.isEmpty())
        dictionary += "/Author " + pdfText(info.author) + '\n';
    if (!info.subject.isEmpty())
        dictionary += "/Subject " + pdfText(info.subject) + '\n';
    // The original bytes stay where they are, so the offsets in the old cross-reference table
    // remain valid.
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // Offsets count from the start of the file, so each is taken just before its part is appended.
    const qsizetype objectOffset = out.size();
    out += QByteArray::number(infoObject) + " 0 obj\n<<" + dictionary + ">>\nendobj\n";
    const qsizetype xrefOffset = out.size();
    // A cross-reference entry is exactly 20 bytes: offset 4711 is written as 0000004711, and the
    // space before the line break belongs to that length.
    out += "xref\n" + QByteArray::number(infoObject) + " 1\n" +
           QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    // The object number is reused, so the size stays the same. The previous table's offset leads
    // readers to the objects not repeated here.
    out += "trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Info " + QByteArray::number(infoObject) +
           " 0 R\n/Root " + QByteArray::number(root) + " 0 R\n/Prev " + QByteArray::number(previous) +
           "\n>>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return out;
}

QString WritePdf(const PreparedReport& report, const QString& fileName, const PdfInfo& info)
{
    if (report.pages.empty())
        return TranslateText("The report has no pages.");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        // The writer lives only in this block, so it is finished with the buffer before the bytes
        // are read below.
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        if (!info.title.isEmpty())
            writer.setTitle(info.title);
        if (!info.creator.isEmpty())
            writer.setCreator(info.creator);
        // The writer's own metadata is replaced only when there is an author or subject to add.
        if (!info.author.isEmpty() || !info.subject.isEmpty())
            writer.setDocumentXmpMetadata(xmpPacket(info));
        painted = PaintReport(report, writer);
    }
    if (!painted)
        return WriteFailure(fileName);
    return SaveFileBytes(AddDocumentInfo(buffer.data(), info), fileName);
}

QString PageFileName(const QString& fileName, int page)
{
    if (page <= 0)
        return fileName;
    // The suffix is what follows the last dot: "out.jpg" with page 1 gives "out.2.jpg", and "out"
    // gives "out.2".
    const QFileInfo fi(fileName);
    const QString number = QString::number(page + 1);
    const QString suffix = fi.suffix();
    if (suffix.isEmpty())
        return fileName + u'.' + number;
    return fileName.left(fileName.size() - suffix.size()) + number + u'.' + suffix;
}

QImage CropToContent(const QImage& image, int margin)
{
    // In this format each pixel is one 32-bit QRgb, which the cast of the scan line below relies
    // on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    // The bounds start inside out, so the first coloured pixel sets all four; right stays -1 when
    // there is none.
    int left = rgb.width();
    int right = -1;
    int top = rgb.height();
    int bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The top byte is unused in this format, so only red, green and blue are compared.
            if ((line[x] & 0xFFFFFF) != (white & 0xFFFFFF)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return image;
    // Both corners belong to the rectangle: columns 10 to 19 with a margin of 4 become 6 to 23.
    // The intersection shortens the margin at the image's edge, where copy would otherwise add
    // pixels from outside.
    const QRect content = QRect(QPoint(left, top), QPoint(right, bottom))
                              .adjusted(-margin, -margin, margin, margin)
                              .intersected(image.rect());
    return image.copy(content);
}

QString WritePageImages(const PreparedReport& report, const QString& fileName, const char* format, double dpi,
                        int quality, bool crop)
{
    if (report.pages.empty())
        return TranslateText("The report has no pages.");
    for (int i = 0; i < report.pageCount(); ++i) {
        const QString name = PageFileName(fileName, i);
        QImage image = RenderPageImage(report.pages[static_cast<std::size_t>(i)], dpi);
        // The margin is 1/24 inch, about a millimetre: 4 pixels at 96 dpi.
        if (crop)
            image = CropToContent(image, int(std::lround(dpi / 24)));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // The image is encoded in memory, so an encoding failure is reported before this page's
        // file is written.
        if (!image.save(&buffer, format, quality))
            return WriteFailure(name);
        if (QString error = SaveFileBytes(buffer.data(), name); !error.isEmpty())
            return error;
    }
    return QString();
}

} // namespace rpt
