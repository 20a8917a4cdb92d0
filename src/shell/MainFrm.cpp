// The main window: its making and its end, painting, resizing and showing,
// and the small helpers its commands share.
#include "shell/MainFrm.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "displays/LabelsFrm.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"
#include "shell/InstrumentLoan.h"
#include "shell/Options.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>

#include <algorithm>

TForm1* Form1 = nullptr;


TColor ThemeFormColor = 0xC0C0C0;
TColor GlobalLineColor1 = 0;
TColor GlobalLineColor2 = 0;
TColor GlobalLineColor3 = 0;
TColor GlobalBgndColorChanal = 0;
TColor GlobalBgndColorSp = 0;
TColor GlobalBgndFonChanal = 0;

namespace {

// The smallest window width of the main window (its tool panel may ask more).
constexpr int kMinimumWidth = 1000;

} // namespace

std::function<bool(const QString& file)> TForm1::OpenHelpFile;
std::function<void(QWidget* owner, const QString& text)> TForm1::ShowInfoMessage =
    [](QWidget* owner, const QString& text) { QMessageBox::information(owner, ApplicationTitle, text); };

TForm1::TForm1(QWidget* parent) : TForm1(parent, Parts{}) {}

TForm1::TForm1(QWidget* parent, Parts parts) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ApplicationTitleSource);
    construct(parts);
    FormCreate();
}

void TForm1::construct(const Parts& parts)
{
    // 1. Fields start empty.
    FRequestQueue.clear();
    FStorePortFailed = false;
    // 2. Font and program-wide values.
    UIFontName = QStringLiteral("Tahoma");
    {
        QFont f = font();
        f.setFamily(QFontDatabase::families().contains(UIFontName) ? UIFontName : QFont().family());
        setFont(f);
    }
    FChannelScanBusy = false;
    RoundCorners = true;
    setMinimumSize(kMinimumWidth, 400);
    resize(1231, 581);

    buildActions();
    buildComponents();
    buildMenus();
    buildTechPanel();
    bindBorrowingCommands();
    bindStoreCommand();
    ActionStoreNBList->setEnabled(true);

    // 3. The test panel belongs to the technological mode.
    Panel20->setVisible(TechMenuMode);
    // The threshold test's protocol lies beside the program's data, unless
    // that folder is not ours to write (an installed program): then in the
    // work folder, where the user keeps the rest of the program's files.
    const QString dataFolder = ProgramDataFolder();
    TestReportFile = (QFileInfo(dataFolder).isWritable() || WorkFolder.isEmpty() ? dataFolder : WorkFolder)
                     + QStringLiteral("TestReport.txt");
    FFileName.clear();

    // 4. The options with the settings file. A write of it that fails is
    // told in the program's error box wherever it happens.
    TOptionsData::ReportWriteFailure = [](const QString& text) {
        if (ShowErrorMessage)
            ShowErrorMessage(Form1, text);
    };
    try {
        FOptions = new TOptionsForm(this);
        OptionsForm = FOptions;
        FOptions->ApplyColorStyle = [this] { ApplyColorStyle(); };
    } catch (const std::exception& e) {
        constructionFailed(e);
        return;
    }
    ActionShowTemper->setVisible(TechMenuMode);
    ActionGetTempTable->setVisible(TechMenuMode);
    TeshnologyMenu->menuAction()->setVisible(TechMenuMode);

    // 5. The markers window, docked into LabelsPanel.
    createLabelsForm();

    // 6. The device thread, created suspended, with the handlers in its slots.
    try {
        if (parts.deviceThread)
            createDeviceThread(parts);
    } catch (const std::exception& e) {
        constructionFailed(e);
        return;
    }
    TeshnologyMenu->setTitle(TranslateText("Technological menu"));

    // 7. Channel levels are the first standing request.
    FStandingRequest = 15;

    // 8. The channel display, docked at the top.
    DisplayDeviceLink link;
    // The attenuation of the instrument's data; the graph itself knows when it
    // shows a file's data, which it draws with the file's attenuation.
    link.dataAtten = [this] { return deviceDataAtten(); };
    link.scanNext = [this] { return deviceScanNext(); };
    link.setScanRange = [this](float lower, float upper) { setDeviceScanRange(lower, upper); };
    link.tvSystem = [this] { return deviceTvSystem(); };
    try {
        ChanalsDisplay = parts.tvSystemsFolder.isEmpty()
                             ? new TChanalsDisplay(ChanlsPanel, link)
                             : new TChanalsDisplay(ChanlsPanel, link, parts.tvSystemsFolder);
        ChanlsPanel->layout()->addWidget(ChanalsDisplay);
        ChanalsDisplay->show();
        ChanalsDisplay->FOnApplyTVSystem = [this](TChanalsDisplay*) {
            fillChannelBox();
            showRangeBoxes();
        };
        ChanalsDisplay->Panel1 = [this](const QString& text) { Panel1->setText(text); };
        Panel1->setText(FreqAndChannTable().SystemName().trimmed());
        // One line per column of the diagram: without a plan, the channels of the table.
        fillChannelBox();
        // 9. The spectrum display.
        FGraphDisplay = new TGraphDisplay(Panel3, link, false);
        Panel3->layout()->addWidget(FGraphDisplay);
        FGraphDisplay->show();
    } catch (const std::exception& e) {
        constructionFailed(e);
        return;
    }
    bindDisplayMenus();
    wireDisplays();
    ChanalsDisplay->LoadSettings(FOptions->FIni.get());
    FGraphDisplay->SetLevelWindow(ChanalsDisplay->FData.FLevelMin, ChanalsDisplay->FData.FLevelMax);

    // 10. Colours.
    ApplyColorStyle();
    // 11. Length of the channel prefix of the channel names.
    FChannelPrefixLen = int(TranslateText("Channel").length()) + 1;
    // 12. The channel table's levels start at 0 (the table is built so).
    // 13. The frequency boxes: channel names and the display's window.
    showRangeBoxes();
    // 14. The window of both displays.
    ApplyBand(nullptr);
    // The time of the store mode runs from here.
    armStoreDeadline();
    // 15. The device thread starts last.
    if (FDevice)
        startDeviceThread();
    // 16. Caption.
    setWindowTitle(ApplicationTitle.isEmpty() ? ApplicationTitleSource : ApplicationTitle);
}

void TForm1::constructionFailed(const std::exception& e)
{
    // Start-up ends the program with this message; a quit queued here would
    // be lost before the event loop runs.
    m_constructionError = QString::fromUtf8(e.what());
    if (m_constructionError.isEmpty())
        m_constructionError = TranslateText("The main window cannot be created.");
}

// ---------------------------------------------------------------- create / destroy

void TForm1::FormCreate()
{
    // A window that could not be built is never shown: nothing to prepare.
    if (!m_constructionError.isEmpty())
        return;
    TranslateForm(this);
    refillUnitBox();
    if (FOptions)
        setTrafficListVisible(FOptions->FDebug);
    ChanSourceList->setCurrentIndex(1);
    ApplicationTitle = TranslateText("Tarvel");
    if (FOptions)
        LoadSettings(FOptions->FIni.get());
}

void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // 1. The temperature timer stops.
    if (TermoTimer) {
        TermoTimer->stop();
        TermoTimer->disconnect();
    }
    // 2. A paused device thread is let go, so that it can end.
    releaseDevicePause();
    // The displays' closures go with the markers window that refers to the graph.
    unwireDisplays();
    // 3. The channel display saves its settings and goes.
    if (ChanalsDisplay) {
        // Into the settings; the window's own settings below write the file.
        if (FOptions && m_constructionError.isEmpty())
            ChanlsModel::WriteSettings(*FOptions->FIni, ChanalsDisplay->CurrentSettings());
        ChanalsDisplay->FOnApplyTVSystem = nullptr;
        ChanalsDisplay->Panel1 = nullptr;
        delete ChanalsDisplay;
        ChanalsDisplay = nullptr;
    }
    // 4. The spectrum display.
    if (FGraphDisplay) {
        FGraphDisplay->FOnLabelsChange = nullptr;
        delete FGraphDisplay;
        FGraphDisplay = nullptr;
    }
    // 5. The window's own settings (also writes the file). A window that was
    // never built completely read none, so it writes none over them.
    if (FOptions && m_constructionError.isEmpty())
        SaveSettings(FOptions->FIni.get());
    // 6. The options with the settings file.
    if (FOptions) {
        if (OptionsForm == FOptions)
            OptionsForm = nullptr;
        delete FOptions;
        FOptions = nullptr;
    }
    // 7. The markers window.
    if (FLabelsForm) {
        delete FLabelsForm;
        FLabelsForm = nullptr;
    }
    // 8.-10. The device thread: slots cleared, stopped with a pumped wait, freed.
    StopDeviceThread();
    // 11. The language table is released at the end of the program by its owner.
}

// ---------------------------------------------------------------- painting, resizing, showing

void TForm1::paintEvent(QPaintEvent* event)
{
    // Only what is asked for: a status panel's new text repaints the strip
    // of the window behind it, not the whole window.
    QPainter p(this);
    PaintFormBackground(this, p, event->rect());
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (height() == minimumHeight() && Panel3)
        Panel3->resize(Panel3->width(), Panel3->minimumHeight());
    if (ChanalsDisplay)
        ChanalsDisplay->update();
    if (FGraphDisplay)
        FGraphDisplay->update();
}

void TForm1::fitHeaders()
{
    // Headers as wide as their translated texts; their groups and the tool
    // panel take the new widths at once, so that no header is cut off by its
    // group before the next layout pass.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (!l->objectName().endsWith(QLatin1String("Header")))
            continue;
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(l->text()) + 12);
        if (QLayout* box = l->parentWidget()->layout())
            box->activate();
    }
    for (QWidget* w = findChild<QWidget*>(QStringLiteral("ToolPanel")); w; w = w->parentWidget()) {
        if (w->layout())
            w->layout()->activate();
        if (w == this)
            break;
    }
    // The window is never narrower than its tool panel needs (the test panel
    // of the technological mode and long translations add to it), so no box
    // of the panel is squeezed below its text.
    if (QWidget* tools = findChild<QWidget*>(QStringLiteral("ToolPanel"))) {
        const QMargins m = centralWidget()->layout()->contentsMargins();
        setMinimumWidth(std::max(kMinimumWidth, tools->sizeHint().width() + m.left() + m.right()));
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_placedSplitter)
        placeSplitter();
    refillUnitBox();
    // Channel names carry the prefix of the current language.
    fillChannelBox();
    showRangeBoxes();
    // The frequency texts carry the unit of the current language.
    if (ChanalsDisplay) {
        LeftFreqChanger->setEditText(FrequencyText(ChanalsDisplay->FData.FFreqMin));
        RightFreqChanger->setEditText(FrequencyText(ChanalsDisplay->FData.FFreqMax));
    }
    // Once the boxes hold their texts, the headers and the window's width fit them.
    fitHeaders();
    // Without an instrument the editors still work on files.
    if (!LinkAlive) {
        ActionChangePlans->setEnabled(true);
        ActionTVSystems->setEnabled(true);
        ActionShowNBList->setEnabled(true);
    }
}

// ---------------------------------------------------------------- helpers

void TForm1::guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TForm1::placeSplitter()
{
    if (QWidget* c = centralWidget(); c && c->layout())
        c->layout()->activate();
    const int total = std::max(Splitter1->height(), m_wantedSplitter + Panel3->minimumHeight());
    Splitter1->setSizes({m_wantedSplitter, total - m_wantedSplitter});
    m_placedSplitter = true;
}

void TForm1::fillChannelBox()
{
    const QSignalBlocker block(ChanBox);
    const int index = ChanBox->currentIndex();
    ChanBox->clear();
    if (ChanalsDisplay)
        ChanBox->addItems(ChanalsDisplay->FData.ChannelLines(TextFormat::SystemDecimalSeparator()));
    if (ChanBox->count() > 0)
        ChanBox->setCurrentIndex(std::clamp(index, 0, ChanBox->count() - 1));
}

void TForm1::refillUnitBox()
{
    // The unit names are global texts of the current language.
    const int unit = std::max(0, dB->currentIndex());
    const QSignalBlocker block(dB);
    dB->clear();
    dB->addItems({TxtDBuV.text(), TxtDBmV.text(), TxtDBm.text()});
    dB->setCurrentIndex(unit);
}

void TForm1::setTrafficListVisible(bool on)
{
    ListBox2->setVisible(on);
    m_trafficVisible = on;
}

QString TForm1::FrequencyText(int freqIndex)
{
    return QLocale().toString(freqIndex * 0.125, 'f', 3) + u' ' + TxtMHz.text();
}

void TForm1::showRangeBoxes()
{
    if (!ChanalsDisplay)
        return;
    for (QComboBox* c : {LeftFreqChanger, RightFreqChanger}) {
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(FreqAndChannTable().DisplayNames());
    }
    if (LeftFreqChanger->count() > 0) {
        LeftFreqChanger->setCurrentIndex(0);
        RightFreqChanger->setCurrentIndex(RightFreqChanger->count() - 1);
    }
    LeftFreqChanger->setEditText(FrequencyText(ChanalsDisplay->FData.FFreqMin));
    RightFreqChanger->setEditText(FrequencyText(ChanalsDisplay->FData.FFreqMax));
}

int TForm1::GetAttenuation() const
{
    if (Att0 && Att0->isChecked())
        return 0;
    if (Att10 && Att10->isChecked())
        return 20;
    if (Att20 && Att20->isChecked())
        return 40;
    return 0;
}

void TForm1::AttClick(QToolButton* button)
{
    for (QToolButton* b : {Att0, Att10, Att20})
        b->setChecked(b == button);
    // A shown file is drawn with these buttons' attenuation: the markers
    // list follows the curve.
    if (TLabelsForm* form = LabelsForm())
        form->RefreshValues();
}

void TForm1::SetStandingRequest(int code)
{
    const bool changed = code != FStandingRequest;
    FStandingRequest = code;
    FRequestQueue.clear();
    ++m_standingChanges;
    // A read still waiting for the rest of a cut answer of the old request
    // gives up at once.
    if (changed && FDevice)
        FDevice->RequestChanged();
}
