#include "shell/CalibrWindowLink.h"

#include "reports/Reports.h"
#include "shell/MainFrm.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QCheckBox>
#include <QFileInfo>

TCalibrOptions CalibrWindowOptions(TOptionsData* options)
{
    TCalibrOptions o;
    if (options) {
        for (std::size_t i = 0; i < o.Colors.size() && i < options->FColors.size(); ++i)
            o.Colors[i] = options->FColors[i].Color;
    }
    o.ChooseFile = [options](QWidget* owner, const TCalibrFileRequest& r) -> std::optional<TCalibrFileChoice> {
        if (!TForm1::ChooseFile)
            return std::nullopt;
        TForm1::FileRequest request;
        request.title = r.title;
        request.filter = r.filter;
        request.fileName = r.fileName;
        request.directory = options ? options->FLastFileDir : QString();
        request.save = r.save;
        const std::optional<TForm1::FileChoice> c = TForm1::ChooseFile(owner, request);
        if (!c)
            return std::nullopt;
        if (options && !c->fileName.isEmpty())
            options->FLastFileDir = QFileInfo(c->fileName).absolutePath() + u'/';
        return TCalibrFileChoice{c->fileName, c->mask};
    };
    o.TranslateWindow = [](QWidget* w) { TranslateForm(w); };
    o.PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    o.ShowError = [](QWidget* owner, const QString& text) {
        if (TForm1::ShowErrorMessage)
            TForm1::ShowErrorMessage(owner, text);
    };
    o.Notify = [](QWidget* owner, const QString& text) {
        if (TForm1::ShowInfoMessage)
            TForm1::ShowInfoMessage(owner, text);
    };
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
