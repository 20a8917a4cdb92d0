// The main window's measurement files "*.RQ": Save as, Save and Open with
// their update handlers, the writer and the reader, the progress display
// and the choice of a channel table when no instrument is connected.
#include "shell/MainFrm.h"

#include "displays/LabelsFrm.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "platform/ScreenCursor.h"
#include "platform/StatusLine.h"
#include "shell/InstrumentLoan.h"
#include "shell/MeasurementFile.h"
#include "plans/SelectTV.h"
#include "shell/Options.h"
#include "shell/RangeRules.h"
#include "shell/TvSystemsWindowLink.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

QString rqFilter()
{
    return TranslateText("RQ files (*.RQ)|*.rq");
}

} // namespace

std::optional<int> RunTemplateDialog(QWidget* owner, const QString& prompt, const QString& reason,
                                     const QStringList& names, const QList<int>& numbers)
{
    QDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("SelectTVsys"));
    dlg.setWindowTitle(ApplicationTitle);
    auto* v = new QVBoxLayout(&dlg);
    auto* label = new QLabel(prompt, &dlg);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    auto* combo = new QComboBox(&dlg);
    combo->setObjectName(QStringLiteral("ComboTVsystem"));
    combo->addItems(names);
    combo->setMinimumWidth(260);
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(TranslateText("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TranslateText("Cancel"));
    // Without a table there is nothing to choose.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(combo->count() > 0);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (!reason.isEmpty()) {
        auto* why = new QLabel(reason, &dlg);
        why->setObjectName(QStringLiteral("Label2"));
        why->setWordWrap(true);
        v->addWidget(why);
    }
    v->addWidget(label);
    v->addWidget(combo);
    v->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    const int i = combo->currentIndex();
    if (i < 0 || i >= numbers.size())
        return std::nullopt;
    return numbers[i];
}

std::function<std::optional<int>(QWidget* owner, const QStringList& names, const QList<int>& numbers)>
    TForm1::ChooseTvTable = [](QWidget* owner, const QStringList& names, const QList<int>& numbers) {
        // Why it asks: the file's channels need names, and no instrument gives them.
        const QString prompt = TranslateText(
            "No instrument is connected: the channels of the file are named after the channel template chosen here.");
        if (!Form1)
            return RunTemplateDialog(owner, TranslateText("Select channel template."), prompt, names, numbers);
        return ::ChooseChannelTemplate(owner, Form1->FDevice, TvSystemWindowServices(Form1, Form1->FOptions),
                                     prompt, names, numbers);
    };

void TForm1::ShowProgress(const QString& text, int percent)
{
    // The loops of the file sections report every step and keep the event
    // loop waiting; the status bar takes a step and is painted at once only
    // a few times a second. The end of a job (an empty text) always shows.
    if (text.isEmpty()) {
        m_progressPaint.Reset();
    } else if (!m_progressPaint.Due()) {
        return;
    }
    m_statusLine->SetText(MsgPan, u' ' + text);
    m_statusLine->SetValue(CGauge1, std::clamp(percent, 0, 100));
    if (text.isEmpty()) {
        m_statusLine->JobEnded();
    } else {
        m_statusLine->Flush();
        statusBar()->repaint();
    }
}

// ---------------------------------------------------------------- commands

void TForm1::ActionSaveAsExecute()
{
    FileRequest r;
    r.title = TranslateText("Save");
    r.filter = rqFilter();
    r.fileName = FFileName;
    r.save = true;
    const std::optional<FileChoice> c = chooseFile(r);
    if (!c)
        return;
    FFileName = c->fileName;
    SaveMeasurementFile(c->fileName);
}

void TForm1::ActionSaveFileExecute()
{
    if (FFileName.isEmpty()) {
        ActionSaveAs->Execute();
        return;
    }
    SaveMeasurementFile(FFileName);
}

void TForm1::ActionSaveFileUpdate()
{
    // Enabled while an opened file is shown (the caption names it).
    ActionSaveFile->setEnabled(windowTitle() != ApplicationTitle);
}

void TForm1::ActionOpenFileUpdate()
{
    LinkAlive = !TypePanel->text().isEmpty();
    const bool enabled = LinkAlive ? ActionChangePlans->isEnabled() : true;
    ActionOpenFile->setEnabled(enabled);
    ActionSaveAs->setEnabled(enabled);
}

void TForm1::ActionOpenFileExecute()
{
    if (!LinkAlive && ChanalsDisplay) {
        // Without an instrument the file's channels need a channel table.
        // Every table file by its number (gaps and numbers past the count included).
        QStringList names;
        QList<int> numbers;
        for (const TvSystemTableInfo& t : ListTvSystemTables(ChanalsDisplay->TvSystemsDir())) {
            names << t.name.trimmed();
            numbers << t.number;
        }
        const std::optional<int> number = ChooseTvTable ? ChooseTvTable(this, names, numbers) : std::optional<int>();
        if (!number)
            return;
        ChanalsDisplay->LoadTVSystem(*number);
        ShowPlanName();
    }
    FileRequest r;
    r.title = TranslateText("Open");
    r.filter = rqFilter();
    r.save = false;
    const std::optional<FileChoice> c = chooseFile(r);
    if (!c)
        return;
    FSelectedPlan = currentPlanNumber();
    if (LoadMeasurementFile(c->fileName)) {
        FFileName = c->fileName;
        ActionSaveFile->setEnabled(true);
    }
}

// ---------------------------------------------------------------- writer

bool TForm1::SaveMeasurementFile(const QString& name)
{
    if (!ChanalsDisplay || !FGraphDisplay)
        return false;
    // A copy: the waits below run the device thread's calls, which may clear
    // the shown file's name that the caller passed.
    const QString fileName = name;
    const BusyCursor cursor;
    // The instrument is lent to the writer: the standing request is
    // remembered now, the thread parks between two exchanges while the file
    // is written, and the request is given back in every case.
    TInstrumentLoan loan(InstrumentOwner(), LoanTerms::FileWriter());
    bool ok = false;
    QString failure;
    try {
        runChannelScanFirst();
        loan.Take(nullptr);
        // The file as it is (its other sections stay), replaced whole below.
        MemIniFile ini(fileName);
        update();
        MeasurementFile::Header h;
        h.version = ProgramVersion;
        h.device = FOptions ? FOptions->GetDeviceName() : TranslateText("RQ311");
        h.unit = LevelUnit;
        h.attenuation = GetAttenuation();
        MeasurementFile::WriteCommon(ini, h);
        MeasurementFile::WindowBounds w;
        w.state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
        const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
        w.left = x();
        w.top = y();
        w.width = g.width();
        w.height = g.height();
        MeasurementFile::WriteWindow(ini, w);
        const auto progress = [this](const QString& t, int p) { ShowProgress(t, p); };
        ChanalsDisplay->SaveData(ini, progress);
        FGraphDisplay->SaveSpectrum(ini, progress);
        ini.setFileName(fileName);
        ok = ini.updateFile();
        if (!ok)
            failure = ini.lastError();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    ShowProgress(QString(), 0);
    loan.GiveBack();
    if (!ok) {
        showError(TranslateText("It was not possible to write down the data") + u'\n' + fileName +
                  (failure.isEmpty() ? QString() : u'\n' + failure));
    }
    return ok;
}

// ---------------------------------------------------------------- reader

bool TForm1::LoadMeasurementFile(const QString& fileName)
{
    if (!ChanalsDisplay || !FGraphDisplay)
        return false;
    const BusyCursor cursor;
    MemIniFile ini(fileName);
    ActionStop->Execute();
    auto fail = [this](const QString& text) {
        showError(text);
        ShowProgress(QString(), 0);
        return false;
    };
    try {
        WaitRequestTaken(3000);
        if (!QFileInfo::exists(fileName) || !ini.lastError().isEmpty())
            return fail(TranslateText("It was not possible to open a file!") + u'\n' + fileName);

        // Every check comes before anything shown changes.
        MeasurementFile::WindowBounds current;
        current.state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
        current.left = x();
        current.top = y();
        current.width = width();
        current.height = height();
        const MeasurementFile::HeaderRead h = MeasurementFile::ReadHeader(ini, current);
        if (!h.ok)
            return fail(TranslateText(h.errorKey) + u'\n' + h.detail);
        {
            ChanlsModel trial = ChanalsDisplay->FData;
            if (!trial.LoadData(ini, 0, ChanalsDisplay->FChanCount(), {}))
                return fail(TranslateText("OPEN_ERROR_CHANDRG_MSG"));
        }
        // The spectrum is read once, over the points as the switch to dBuV
        // below leaves them, and shown from this reading.
        SpectrumFiles::SpectrumRead spectrum;
        {
            SpectrumFiles::Levels start = FGraphDisplay->FData.FSpectrum;
            if (LevelUnit != 0)
                for (auto& v : start)
                    v = RangeRules::ConvertLevel(v, LevelUnit, 0);
            if (!MeasurementFile::SpectrumDataComplete(ini) || !SpectrumFiles::ReadSpectrum(ini, 0, spectrum, start))
                return fail(TranslateText("OPEN_ERROR_SPECTRDRG_MSG"));
        }

        // The attenuator before the spectrum: its levels are shown with it.
        AttClick(h.attenuation == 20 ? Att10 : h.attenuation == 40 ? Att20 : Att0);
        // The data sections hold dBuV.
        dB->setCurrentIndex(0);
        dBChange();
        const auto progress = [this](const QString& t, int p) { ShowProgress(t, p); };
        if (!ChanalsDisplay->LoadData(ini, progress))
            return fail(TranslateText("OPEN_ERROR_CHANDRG_MSG"));
        if (!FGraphDisplay->LoadSpectrum(ini, progress, &spectrum))
            return fail(TranslateText("OPEN_ERROR_SPECTRDRG_MSG"));
        // Painted at once by the window change below, with the unit of the
        // file: one paint, not two.
        FGraphDisplay->update();
        dB->setCurrentIndex(h.unit);
        dBChange();
        // Both displays and the boxes take the window the diagram's reader
        // found, exactly as saved (the pointers' pixels would round it).
        {
            const int from = ChanalsDisplay->FData.FFreqMin;
            const int to = ChanalsDisplay->FData.FFreqMax;
            const QSignalBlocker l(LeftFreqChanger);
            const QSignalBlocker r(RightFreqChanger);
            LeftFreqChanger->setCurrentIndex(TChanalsDisplay::ChannelAtFreq(from));
            RightFreqChanger->setCurrentIndex(TChanalsDisplay::ChannelAtFreq(to));
            setRangeTexts(from, to);
            ChanalsDisplay->SetFreqWindow(from, to, true);
            FGraphDisplay->SetFreqWindow(from, to);
        }
        // The window: state, then bounds brought onto the screen.
        if (h.window.state == 2)
            setWindowState(Qt::WindowMaximized);
        else if (h.window.state == 1)
            setWindowState(Qt::WindowMinimized);
        else
            setWindowState(Qt::WindowNoState);
        if (h.window.state == 0) {
            QRect screen;
            if (const QScreen* sc = QApplication::primaryScreen())
                screen = sc->availableGeometry();
            const QRect r = FitWindowToScreen(
                QRect(h.window.left, h.window.top, h.window.width, h.window.height), screen, minimumSize());
            resize(r.size());
            move(r.topLeft());
        }
        // Each control the file changed paints itself (a new size paints the
        // whole window anyway); the rest of the window stays as it is.
        setWindowTitle(ApplicationTitle + u' ' + TranslateText("- file:") + u' ' + QFileInfo(fileName).fileName());
        // The file's attenuation is in force from here: the markers list
        // shows the levels the curve shows.
        if (TLabelsForm* form = LabelsForm())
            form->RefreshValues();
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    ShowProgress(QString(), 0);
    return true;
}
