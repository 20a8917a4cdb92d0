// The main window's technological mode (command-line switch "ShowTechMenu"):
// the temperature readout with its five-second timer that slips one reading
// in between two passes of the scan, the threshold test of the spectrum with
// its protocol file, and the switch of a digital instrument's demodulator
// over the instrument's text console.
#include "shell/MainFrm.h"

#include "device/RQDeviceInterface.h"
#include "displays/GraphScreen.h"
#include "displays/GraphThreshold.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"
#include "shell/Options.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kTermoTimerMs = 5000;

// The key filter of the threshold field.
class ThresholdKeyFilter : public QObject {
public:
    ThresholdKeyFilter(TForm1* form, QLineEdit* edit) : QObject(edit), m_form(form) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool backspace = k->key() == Qt::Key_Backspace;
        const QString typed = k->text();
        // Moving, deleting and the editing shortcuts are no typed keys.
        if (!enter && !backspace &&
            (typed.isEmpty() || !typed.front().isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))))
            return false;
        const QChar key = enter || backspace ? QChar() : typed.front();
        if (!m_form->porogEditKeyPress(key, enter))
            return true;
        return enter;
    }

private:
    TForm1* m_form;
};

// "Description |mask" as the platform's dialog writes its filters.
QString DialogFilter(const QString& filter)
{
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter;
    QString mask = filter.mid(bar + 1).trimmed();
    if (mask == QLatin1String("*.*"))
        mask = QStringLiteral("*");
    return filter.left(bar).trimmed() + QStringLiteral(" (") + mask + u')';
}

} // namespace

std::function<std::optional<QString>(QWidget* owner, const QString& filter, const QString& fileName)>
    TForm1::ChooseProtocolFile = [](QWidget* owner, const QString& filter, const QString& fileName) -> std::optional<QString> {
    // New lines are appended to the chosen file: nothing to overwrite.
    const QString chosen = QFileDialog::getSaveFileName(owner, QString(), fileName, DialogFilter(filter), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
};

void TForm1::buildTechPanel()
{
    // The test panel: heading, threshold field, Start and Stop in one place.
    auto* column = qobject_cast<QBoxLayout*>(Panel20->layout());
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    column->addLayout(row);
    porogEdit = new QLineEdit(QStringLiteral("20"), Panel20);
    porogEdit->setObjectName(QStringLiteral("porogEdit"));
    porogEdit->setMaxLength(5);
    porogEdit->setAlignment(Qt::AlignCenter);
    porogEdit->setFixedWidth(std::max(48, porogEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16));
    // What the user typed stays through a change of language.
    porogEdit->setProperty("tarvelNoTranslate", true);
    porogEdit->installEventFilter(new ThresholdKeyFilter(this, porogEdit));
    row->addWidget(porogEdit);
    const auto button = [this, row](QToolButton*& b, const char* name, const char* hint, QStyle::StandardPixmap icon) {
        b = new QToolButton(Panel20);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(hint));
        b->setIcon(style()->standardIcon(icon));
        b->setMinimumSize(34, 24);
        row->addWidget(b);
    };
    button(StartTestBtn, "StartTestBtn", "Start", QStyle::SP_MediaPlay);
    button(StopTestBtn, "StopTestBtn", "Stop", QStyle::SP_MediaStop);
    StopTestBtn->hide();
    connect(StartTestBtn, &QToolButton::clicked, this, [this] { guarded([this] { StartTestBtnClick(); }); });
    connect(StopTestBtn, &QToolButton::clicked, this, [this] { guarded([this] { StopTestBtnClick(); }); });

    // The temperature readout; the window keeps it hidden.
    Panel6 = new QWidget(Panel20->parentWidget());
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto* v = new QVBoxLayout(Panel6);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* heading = new QLabel(QStringLiteral("Temperatire"), Panel6);
    heading->setObjectName(QStringLiteral("TemperatureHeader"));
    heading->setAlignment(Qt::AlignCenter);
    v->addWidget(heading);
    Panel5 = new QLabel(QStringLiteral("0"), Panel6);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setAlignment(Qt::AlignCenter);
    Panel5->setFrameShape(QFrame::Panel);
    Panel5->setFrameShadow(QFrame::Sunken);
    Panel5->setProperty("tarvelNoTranslate", true);
    v->addWidget(Panel5);
    if (auto* tools = qobject_cast<QBoxLayout*>(Panel20->parentWidget()->layout()))
        tools->insertWidget(tools->indexOf(Panel20) + 1, Panel6);
    Panel6->hide();

    // The timer runs only once the temperature test has been used.
    TermoTimer->setInterval(kTermoTimerMs);
    TermoTimer->stop();

    ActionDvbC->OnExecute = [this](TAction*) { guarded([this] { DVBC1Click(); }); };
    ActionDvbT->OnExecute = [this](TAction*) { guarded([this] { DVBT1Click(); }); };
}

// ---------------------------------------------------------------- temperature

void TForm1::OnTemperature(const uint8_t* temperature, const uint8_t*)
{
    if (Panel5 && temperature)
        Panel5->setText(QString::number(int(int8_t(*temperature))));
}

void TForm1::EnableTermoTimer(bool on)
{
    TermoTimer->stop();
    TermoTimer->disconnect();
    if (on && TechMenuMode) {
        connect(TermoTimer, &QTimer::timeout, this, [this] { TermoTimerTimer(); });
        TermoTimer->start(kTermoTimerMs);
    }
}

void TForm1::TermoTimerTimer()
{
    const bool idle = FDevice && FDevice->FRequest.Code.load() == 0;
    if (!ContinuousScan() && !idle)
        return;
    // A reading still asked for: the saved scan request is kept, so the scan
    // goes on once the reading has finished. The identification's queue and
    // the serial-number read are not cut short either.
    if (FStandingRequest == drTemperatureTest || !FRequestQueue.empty() || SerialRefreshRunning())
        return;
    FSavedRequest = FStandingRequest;
    SetStandingRequest(drTemperatureTest);
}

void TForm1::prepareTechRequest(TDeviceRequestBlock* block)
{
    const int code = block->Code;
    // The temperature is read at the temperature test's frequency.
    if (code == drTemperatureTest && FOptions)
        block->FreqFrom = FOptions->FTempTestFreqkHz * 0.001;
    // The unlock word travels with the console requests only.
    if ((code == drDemodDvbC || code == drDemodDvbT) && FOptions)
        block->ConsoleUnlockWord = FOptions->FConsoleUnlockWord;
    else
        block->ConsoleUnlockWord.clear();
}

// ---------------------------------------------------------------- threshold test

std::optional<double> TForm1::readThreshold()
{
    const QString text = porogEdit->text().trimmed();
    const QChar sep = TextFormat::SystemDecimalSeparator();
    QString plain = text;
    if (sep != u'.')
        plain.replace(sep, u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || text.isEmpty() || (sep != u'.' && text.contains(u'.'))) {
        showError(TranslateText("'%1' is not a valid floating point value").arg(text));
        return std::nullopt;
    }
    return value;
}

bool TForm1::porogEditKeyPress(QChar key, bool enter)
{
    if (enter) {
        if (FGraphDisplay) {
            if (const std::optional<double> t = readThreshold())
                FGraphDisplay->FThreshold = *t;
        }
        return true;
    }
    if (key.isNull() || (key >= u'0' && key <= u'9') || key == TextFormat::SystemDecimalSeparator())
        return true;
    QApplication::beep();
    return false;
}

void TForm1::StartTestBtnClick()
{
    if (!FGraphDisplay || FGraphDisplay->FThresholdOn)
        return;
    if (!ChooseProtocolFile)
        return;
    // The dialog proposes the protocol chosen last; before any choice, the
    // protocol's name in the work folder, where the user keeps the program's
    // files (not the program's own folder).
    const QString proposed = FProtocolChosen || WorkFolder.isEmpty()
                                 ? TestReportFile
                                 : WorkFolder + QFileInfo(TestReportFile).fileName();
    const std::optional<QString> chosen = ChooseProtocolFile(this, TranslateText("Все файлы |*.*"), proposed);
    if (!chosen || chosen->isEmpty())
        return;
    TestReportFile = *chosen;
    FProtocolChosen = true;
    // The protocol open so far is closed.
    FGraphDisplay->FTestReport = nullptr;
    // A new file is created empty; an existing one is kept and appended to.
    // A protocol that cannot be written is reported and the test does not
    // start, rather than running without one.
    {
        QFile file(TestReportFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            showError(TranslateText("It was not possible to open a file!") + QStringLiteral("\n") + TestReportFile);
            return;
        }
    }
    const std::optional<double> threshold = readThreshold();
    if (!threshold)
        return;
    FGraphDisplay->FTestReport = GraphThreshold::AppendToFile(TestReportFile);
    FGraphDisplay->FThreshold = *threshold;
    FGraphDisplay->FBelowThreshold = false;
    FGraphDisplay->FThresholdOn = true;
    StartTestBtn->hide();
    StopTestBtn->show();
}

void TForm1::StopTestBtnClick()
{
    if (!FGraphDisplay || !FGraphDisplay->FThresholdOn)
        return;
    FGraphDisplay->FThresholdOn = false;
    StartTestBtn->show();
    StopTestBtn->hide();
}

// ---------------------------------------------------------------- demodulator

void TForm1::switchDemodulator(int code)
{
    // The console takes the switch only after the instrument's own unlock
    // word, which the settings must name.
    if (!FOptions || !TRQDeviceInterface::IsConsoleUnlockWord(FOptions->FConsoleUnlockWord)) {
        showError(TranslateText("The console unlock word is not configured") + QStringLiteral(".\n") +
                  TranslateText("Enter the instrument's word (six lowercase letters) as the key ConsoleUnlockWord "
                                "of the section Settings in Tarvel.ini."));
        return;
    }
    WaitRequestTaken(3000);
    SetStandingRequest(code);
}

void TForm1::DVBC1Click()
{
    switchDemodulator(drDemodDvbC);
}

void TForm1::DVBT1Click()
{
    switchDemodulator(drDemodDvbT);
}
