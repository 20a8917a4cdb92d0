// The channel diagram's exports: the two tables and the picture with its
// legend line. The main window's "Save as..." chooses the file and calls them.
#include "displays/ChanlsScreen.h"

#include "displays/DiagramExport.h"
#include "displays/DiagramPicture.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>

namespace {

// Fallback for when no FErrorBox hook is set; the box is modal, so the export returns only after
// the user closes it.
void defaultErrorBox(QWidget* owner, const QString& text)
{
    QApplication::beep();
    QMessageBox::critical(owner, ApplicationTitle, text);
}

} // namespace

// Gathers what the table builders need at the moment of the export. Each hook may be unset: the
// header details and plan name then keep their defaults, and the time comes from the system clock.
DiagramExportContext TChanalsDisplay::ExportContext() const
{
    DiagramExportContext c;
    const ExportHeaderInfo info = FHeaderInfo ? FHeaderInfo() : ExportHeaderInfo{};
    c.title = ApplicationTitle;
    c.now = FClock ? FClock() : QDateTime::currentDateTime();
    c.deviceType = info.deviceType;
    c.serial = info.serial;
    c.tvSystem = info.tvSystem;
    if (FPlanName)
        c.planName = FPlanName();
    c.levelUnit = ::LevelUnit;
    c.decimalSeparator = TextFormat::SystemDecimalSeparator();
    return c;
}

bool TChanalsDisplay::ExportText(const QString& fileName)
{
    const QByteArray bytes = DiagramExport::BuildText(FData.ExportColumns(FreqAndChannTable()), ExportContext());
    // An empty text means the file was written; otherwise it is the message to show, and the
    // caller gets false.
    if (const QString failure = SpectrumExport::WriteWholeFile(fileName, bytes); !failure.isEmpty()) {
        FErrorBox ? FErrorBox(failure) : defaultErrorBox(this, failure);
        return false;
    }
    return true;
}

bool TChanalsDisplay::ExportCsv(const QString& fileName)
{
    const QByteArray bytes = DiagramExport::BuildCsv(FData.ExportColumns(FreqAndChannTable()), ExportContext());
    if (const QString failure = SpectrumExport::WriteWholeFile(fileName, bytes); !failure.isEmpty()) {
        FErrorBox ? FErrorBox(failure) : defaultErrorBox(this, failure);
        return false;
    }
    return true;
}

// Draws the diagram afresh into an image of the widget's current size, then adds the legend with
// the same frame margins so that both line up. It switches a child widget's visibility meanwhile,
// so it must run on the GUI thread.
QImage TChanalsDisplay::Picture()
{
    QImage img(size(), QImage::Format_RGB32);
    img.fill(FBgColor);
    const bool leftShown = FLeftPointer->isVisible();
    // Without the left pointer the painter leaves out the band between the pointers.
    FLeftPointer->setVisible(false);
    {
        // The inner block ends the painter before the image is handed back.
        QPainter p(&img);
        DrawDiagram(p);
        const ExportHeaderInfo info = FHeaderInfo ? FHeaderInfo() : ExportHeaderInfo{};
        DiagramLegend l;
        const ChanlsFrame f = Frame();
        l.clientWidth = f.W;
        l.marginLeft = f.L;
        l.marginRight = f.R;
        l.marginTop = f.T;
        l.analogColor = FLineColor1;
        l.digitalColor = FLineColor2;
        l.fontColor = FScaleFontColor;
        l.planName = PlanNameLabel ? PlanNameLabel->text() : QString();
        l.deviceType = info.deviceType;
        l.serial = info.serial;
        DiagramPicture::DrawLegend(p, scaleFont(), l);
    }
    FLeftPointer->setVisible(leftShown);
    return img;
}

bool TChanalsDisplay::SaveAsBitmap(const QString& fileName)
{
    // The device thread waits between two exchanges while the picture is drawn.
    if (FPauseDevice)
        FPauseDevice(true);
    QString failure;
    // Whatever drawing or saving throws, the pause must be lifted, or the device thread would keep
    // waiting.
    try {
        failure = DiagramPicture::SaveBmp(Picture(), fileName);
    } catch (...) {
        if (FPauseDevice)
            FPauseDevice(false);
        throw;
    }
    if (FPauseDevice)
        FPauseDevice(false);
    // Reported only after the pause is lifted, since a modal box would otherwise hold up the
    // device for as long as it stays open.
    if (!failure.isEmpty()) {
        FErrorBox ? FErrorBox(failure) : defaultErrorBox(this, failure);
        return false;
    }
    return true;
}
