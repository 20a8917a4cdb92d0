#include "shell/StartUp.h"

#include "datalogger/FindEng.h"
#include "displays/ChannelTable.h"
#include "displays/ChanlsScreen.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/QtTranslations.h"
#include "platform/Registry.h"
#include "platform/ShellUtil.h"
#include "platform/ThreadBase.h"
#include "reports/Reports.h"
#include "shell/DigWindowServices.h"
#include "shell/MainFrm.h"
#include "shell/Wait.h"
#include "shell/dialog.h"
#include "shell/Transl.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Where the system names a documents folder that is not there yet (a fresh
// account), it is made, as long as the home folder itself exists.
std::optional<QString> documentsOrCreate()
{
    if (auto docs = ShellUtil::documentsFolder())
        return docs;
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString home = QDir::homePath();
    if (path.isEmpty() || !QFileInfo(home).isDir() || QDir::cleanPath(path) == QDir::cleanPath(home))
        return std::nullopt;
    if (!ShellUtil::forceDirectories(path))
        return std::nullopt;
    return ShellUtil::documentsFolder();
}

// The start-up splash: a picture of the product while the windows are made.
class TTranslate : public QWidget {
public:
    TTranslate() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("Translate"));
        setWindowTitle(QStringLiteral("Tarvel"));
        setFixedSize(619, 278);
        m_progress = new QProgressBar(this);
        m_progress->hide();
        m_gauge = new QProgressBar(this);
        m_gauge->hide();
        QPalette pal = m_gauge->palette();
        pal.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80)); // navy
        pal.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));      // silver
        m_gauge->setPalette(pal);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QApplication::processEvents();
            if (m_progress->value() < 100) {
                m_progress->setValue(m_progress->value() + 1);
                m_gauge->setValue(m_gauge->value() + 1);
            } else {
                m_timer.stop();
            }
        });
        if (const QScreen* s = QApplication::primaryScreen())
            move(s->geometry().center() - rect().center());
    }

protected:
    void showEvent(QShowEvent*) override
    {
        m_progress->setValue(0);
        m_gauge->setValue(0);
        m_timer.start(1);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x31, 0x6A, 0xC5));
        g.setColorAt(1, QColor(0x0A, 0x24, 0x6A));
        p.fillRect(rect(), g);
        p.setPen(Qt::white);
        QFont f(UIFontName.isEmpty() ? QStringLiteral("Sans Serif") : UIFontName);
        f.setPixelSize(64);
        f.setBold(true);
        p.setFont(f);
        p.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Tarvel"));
        f.setPixelSize(16);
        f.setBold(false);
        p.setFont(f);
        p.drawText(rect().adjusted(0, 120, 0, 0), Qt::AlignCenter,
                   QStringLiteral("RQ-31 / RQ-32  ") + ProgramVersion);
    }

private:
    QProgressBar* m_progress;
    QProgressBar* m_gauge;
    QTimer m_timer;
};

// The start check of an installed program: with TARVEL_START_REPORT naming a
// file, the program writes there, once its main window is up, where it found
// its data and what it loaded ("key=value" lines, UTF-8), and ends as if the
// window were closed. A message box still open at that moment is named, so a
// start that stopped at a question shows in the report.
void writeStartReport(const QString& file, const QWidget* mainWindow)
{
    const QString data = ProgramDataFolder();
    const QString language = LanguageName();
    QStringList lines;
    lines << QStringLiteral("data=") + data;
    lines << QStringLiteral("language=") + language;
    lines << QStringLiteral("languageFile=") +
                 QString::number(QFileInfo::exists(data + QStringLiteral("Locale/") + language + QStringLiteral(".lng")));
    lines << QStringLiteral("sample=") + TranslateText(": port is unavailable");
    lines << QStringLiteral("tvSystems=") + QString::number(ListTvSystemTables(TvSystemsFolder()).size());
    lines << QStringLiteral("channels=") + QString::number(FreqAndChannTable().FChanCount());
    const QString damagedTable = ChanalsDisplay ? ChanalsDisplay->DamagedTableMessage() : QString();
    lines << QStringLiteral("damagedTable=") + QString(damagedTable).replace(u'\n', QStringLiteral(" / "));
    lines << QStringLiteral("help=") + QString::number(QFileInfo::exists(TForm1::HelpFileName(language)));
    lines << QStringLiteral("mainWindow=") + QString::number(mainWindow && mainWindow->isVisible());
    const QWidget* modal = QApplication::activeModalWidget();
    lines << QStringLiteral("modal=") + (modal ? modal->windowTitle() + QStringLiteral(" / ") + modal->objectName() : QString());
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write((lines.join(u'\n') + u'\n').toUtf8());
        out.commit();
    }
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

StartUpEnvironment DesktopEnvironment()
{
    StartUpEnvironment env;
    env.documentsFolder = documentsOrCreate;
    env.showMessage = [](const QString& text) {
        if (StoreMode) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            return;
        }
        QMessageBox::critical(nullptr, ApplicationTitle, text);
    };
    return env;
}

bool PrepareWorkFolder(const StartUpEnvironment& env)
{
    const std::optional<QString> docs = env.documentsFolder ? env.documentsFolder() : std::nullopt;
    if (!docs) {
        if (env.showMessage)
            env.showMessage(TranslateText("My Documents not found!"));
        return false;
    }
    QString base = *docs;
    if (!base.endsWith(u'/'))
        base += u'/';
    // Failures to create are ignored here: the writers report them.
    QDir().mkdir(base + QStringLiteral("ZOKTEV"));
    QDir().mkdir(base + QStringLiteral("ZOKTEV/Tarvel"));
    WorkFolder = base + QStringLiteral("ZOKTEV/Tarvel/");
    IniFileName = WorkFolder + QStringLiteral("Tarvel.ini");
    return true;
}

void LoadInterfaceLanguage()
{
    // The language code names the file; a code that would lead out of the
    // language folder loads no file (the section name still is the code).
    const QString name = Registry::interfaceLanguage();
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String(".."))) {
        SetLanguageTable(name, nullptr);
        LoadQtTranslations(QString());
        return;
    }
    LoadLanguage(ProgramDataFolder() + QStringLiteral("Locale"), name);
    // Qt's stock buttons and dialogs speak the same language.
    LoadQtTranslations(name);
}

int RunProgram(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    ApplyCommandLine(ParseCommandLine(args));
    // Store mode shows nothing, so it runs without a display too.
    if (StoreMode && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    QApplication::setApplicationVersion(ProgramVersion);
    QApplication::setQuitOnLastWindowClosed(!StoreMode);

    const StartUpEnvironment env = DesktopEnvironment();
    if (!PrepareWorkFolder(env))
        return 0;
    LoadInterfaceLanguage();
    ApplicationTitle = ApplicationTitleSource;
    // A worker thread (the device link) that ends by an error says so.
    TThreadBase::ReportExecuteFailure = [env](const QString& what) {
        env.showMessage(TranslateText("The link to the instrument stopped after an error:") + u' ' + what);
    };

    try {
        auto mainWindow = std::make_unique<TForm1>();
        Form1 = mainWindow.get();
        mainWindow->hide();
        if (const QString failure = mainWindow->ConstructionError(); !failure.isEmpty()) {
            // A part of the main window could not be made (a damaged channel
            // table, for one): the program ends with the message.
            env.showMessage(failure);
            mainWindow.reset();
            Form1 = nullptr;
            return StoreMode ? 2 : 0;
        }

        std::unique_ptr<TTranslate> splash;
        if (!StoreMode) {
            splash = std::make_unique<TTranslate>();
            splash->show();
            splash->repaint();
            QApplication::processEvents();
        }
        TranslateGlobalTexts();

        // The windows that live for the whole run, in this order: report
        // window, device information, scan-plan choice, file dialog, search
        // dialog, wait window (the device information, the plan choice and
        // the search dialog join them with their windows).
        TForm1::InstallReportWindowServices();
        InstallDigitalWindowServices();
        auto reports = std::make_unique<TRepForm>();
        RepForm = reports.get();
        mainWindow->ConnectReportWindow(reports.get());
        // The store mode shows no dialog: its file dialog is not made (it
        // would make the default folder of the pages, which the store does
        // not use when it is given one).
        std::unique_ptr<TMyDialog> fileDialog;
        if (!StoreMode) {
            fileDialog = std::make_unique<TMyDialog>();
            MyDialog = fileDialog.get();
        }
        auto findDialog = std::make_unique<TFindForm>();
        FindForm = findDialog.get();
        auto waiting = std::make_unique<TWaiting>();
        Waiting = waiting.get();
        struct ClearWindows {
            ~ClearWindows()
            {
                RepForm = nullptr;
                MyDialog = nullptr;
                FindForm = nullptr;
                Waiting = nullptr;
            }
        } clearWindows;

        splash.reset();
        QApplication::restoreOverrideCursor();
        if (!StoreMode)
            mainWindow->show();
        if (const QString report = qEnvironmentVariable("TARVEL_START_REPORT"); !report.isEmpty()) {
            QTimer::singleShot(0, mainWindow.get(), [report, window = mainWindow.get()] {
                writeStartReport(report, window);
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                window->close();
                QApplication::quit();
            });
        }
        QApplication::exec();
        Form1 = nullptr;
    } catch (const std::exception& e) {
        env.showMessage(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
