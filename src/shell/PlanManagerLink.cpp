#include "shell/PlanManagerLink.h"

#include "platform/ProgramState.h"
#include "shell/MainFrm.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"
#include "shell/dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace {

std::optional<TFreqPlanFileChoice> chooseFile(TOptionsData* options, QWidget* owner, const TFreqPlanFileRequest& r)
{
    std::unique_ptr<TMyDialog> own;
    TMyDialog* dlg = MyDialog;
    if (!dlg) {
        own = std::make_unique<TMyDialog>(owner);
        dlg = own.get();
    }
    dlg->FDirectory = options ? options->FLastFileDir : QString();
    dlg->FTitle = r.title;
    dlg->FSaveMode = r.save;
    dlg->FFilter = r.filter;
    dlg->FFileName = r.fileName;
    // The file list takes several files for a load, one otherwise; the name
    // box is left empty afterwards.
    struct Restore {
        TMyDialog* d;
        ~Restore()
        {
            d->FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
            d->Edit1->clear();
        }
    } restore{dlg};
    dlg->FileListBox1->setSelectionMode(r.multi ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
    if (dlg->ShowModal() != 1)
        return std::nullopt;
    TFreqPlanFileChoice c;
    c.mask = dlg->FFilterMask;
    if (r.multi && dlg->SelectedFiles().size() > 1)
        c.files = dlg->SelectedFiles();
    else
        c.files << dlg->FFileName;
    if (options && !c.files.isEmpty())
        options->FLastFileDir = QFileInfo(c.files.front()).absolutePath() + u'/';
    return c;
}

bool ask(QWidget* owner, const QString& text, const QString& caption, QMessageBox::StandardButtons buttons,
         QMessageBox::StandardButton yes)
{
    return QMessageBox::question(owner, caption, text, buttons) == yes;
}

} // namespace

TFreqPlanServices PlanManagerServices(TOptionsData* options, TForm1* form)
{
    TFreqPlanServices s;
    s.ChooseFile = [options](QWidget* owner, const TFreqPlanFileRequest& r) { return chooseFile(options, owner, r); };
    s.TranslateWindow = [](QWidget* w) { TranslateForm(w); };
    s.PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    s.ShowError = [](QWidget* owner, const QString& text) {
        if (TForm1::ShowErrorMessage)
            TForm1::ShowErrorMessage(owner, text);
    };
    s.Notify = [](QWidget* owner, const QString& text) {
        if (TForm1::ShowInfoMessage)
            TForm1::ShowInfoMessage(owner, text);
    };
    s.AskOkCancel = [](QWidget* owner, const QString& text, const QString& caption) {
        return ask(owner, text, caption, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    };
    s.AskYesNo = [](QWidget* owner, const QString& text, const QString& caption) {
        return ask(owner, text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    };
    s.Beep = [] { QApplication::beep(); };
    const QPointer<QLabel> type(form ? form->TypePanel : nullptr);
    const QPointer<QLabel> serial(form ? form->SerialN : nullptr);
    s.DeviceType = [type]() { return type.isNull() ? QString() : type.data()->text(); };
    s.SerialNumber = [serial]() { return serial.isNull() ? QString() : serial.data()->text(); };
    s.SetSerialNumber = [serial](const QString& text) {
        if (QLabel* l = serial.data())
            l->setText(text);
    };
    // The plan report joins once the report window has it; until then the
    // window says the command is not available yet.
    return s;
}
