#pragma once
// Draws laid-out report pages through QPainter: onto the preview, a printer,
// a PDF file or one image per page. Every target draws the same items; only
// the scale differs.
#include "platform/report/ReportLayout.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace rpt {

// The design scale: 96 pixels an inch.
inline constexpr double DesignDpi = 96.0;
inline double MmToDesignPx(double mm) { return mm * DesignDpi / 25.4; }
inline double DesignPxToMm(double px) { return px * 25.4 / DesignDpi; }
// Blank space between a text object's frame and its text, design pixels.
inline constexpr double TextInsetXPx = 2.0;
inline constexpr double TextInsetYPx = 1.0;

// The QPainter text flags of a text object.
int TextFlags(const Object& o);

// Draws one page with its paper's top-left corner at origin (device pixels
// of the painter), pxPerMm device pixels to the millimetre. The paper itself
// is not filled.
void PaintPage(QPainter& painter, const LaidPage& page, QPointF origin, double pxPerMm);

// One page as an image of the given resolution, on white paper.
QImage RenderPageImage(const LaidPage& page, double dpi);

// Document properties of a PDF file.
struct PdfInfo {
    QString title;
    QString author;
    QString subject;
    QString creator;
};

// Draws the pages fromPage .. toPage (1-based; 0 for the first or last page)
// onto a printer or PDF writer, each page with its own paper size and
// orientation. False when there is nothing to draw or the device fails (the
// printer refuses, the file cannot be written).
bool PaintReport(const PreparedReport& report, QPagedPaintDevice& device, int fromPage = 0, int toPage = 0);

// A PDF file whose document information holds the author and subject as
// well (the PDF writer keeps only its title and creator there): the file
// with an update appended. The file as it was when it has no information
// to take them.
QByteArray AddDocumentInfo(const QByteArray& pdf, const PdfInfo& info);

// Writes the report as a PDF file with its document information (also as
// XMP metadata): a complete new file replaces the old one only when
// everything was written. Returns an empty text on success, else the
// reason.
QString WritePdf(const PreparedReport& report, const QString& fileName, const PdfInfo& info = {});

// The file name of page n (0-based) when every page goes into a file of its
// own: the name as given for the first page, then "name.2.ext", "name.3.ext".
QString PageFileName(const QString& fileName, int page);
// The part of an image that is not white, with a margin of white around it;
// a white image comes back whole.
QImage CropToContent(const QImage& image, int margin);
// Writes every page as an image file ("JPG" or "BMP"; quality 0..100 or -1
// for the default), each a complete new file, cropped to what the page
// prints when asked. Returns an empty text on success, else the reason;
// files already written stay.
QString WritePageImages(const PreparedReport& report, const QString& fileName, const char* format,
                        double dpi = DesignDpi, int quality = -1, bool crop = false);

} // namespace rpt
