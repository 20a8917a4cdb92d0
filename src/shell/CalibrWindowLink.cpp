/*
 * Fills the structure of colours and callbacks through which the calibration window reaches the
 * shell. The colours are copied once, when the structure is built, but the file callback keeps the
 * options pointer and passes it on at each call, so a non-null options object has to stay alive as
 * long as that callback can be called.
 */
#include "shell/CalibrWindowLink.h"

#include "reports/Reports.h"
#include "shell/MainFrm.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"
#include "shell/WindowLinks.h"

#include <QCheckBox>

TCalibrOptions CalibrWindowOptions(TOptionsData* options)
{
    TCalibrOptions o;
    if (options) {
        // The loop stops at the shorter of the two colour lists; entries of o.Colors beyond it
        // keep their defaults.
        for (std::size_t i = 0; i < o.Colors.size() && i < options->FColors.size(); ++i)
            o.Colors[i] = options->FColors[i].Color;
    }
    o.ChooseFile = [options](QWidget* owner, const TCalibrFileRequest& r) -> std::optional<TCalibrFileChoice> {
        const std::optional<TForm1::FileChoice> c =
            ChooseFileInLastFolder(options, owner, r.title, r.filter, r.fileName, r.save);
        if (!c)
            return std::nullopt;
        return TCalibrFileChoice{c->fileName, c->mask};
    };
    o.TranslateWindow = [](QWidget* w) { TranslateForm(w); };
    o.PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    o.ShowError = ShowMainError;
    o.Notify = ShowMainInfo;
    o.ShowPreview = [](const plot::Plot& chart) {
        if (!RepForm)
            return;
        RepForm->BlackWhite->setVisible(false);
        RepForm->CheckBox1->setVisible(false);
        RepForm->Detail->setVisible(false);
        RepForm->FReportKind = rkCalibrFreqDiagramm;
        RepForm->ShowCalibrFreqDiagramm(&chart);
    };
    return o;
}
