/*
 * Connects modal windows to the main window's replaceable message and file dialogs and to the
 * shared report window. The message and file helpers do nothing where their hook is unset.
 * ShowReportModally borrows the one report window: it makes it modal, lets the caller fill it,
 * waits in a nested event loop until it is hidden and then makes it non-modal again.
 */
#include "shell/WindowLinks.h"

#include "reports/Reports.h"
#include "shell/OptionsFile.h"

#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>

#include <utility>

namespace {

// Ends a loop when the window it watches is hidden or goes.
class HideWatcher : public QObject {
public:
    // A child of the watched window, so it is destroyed with it. The loop must outlive this
    // object, because the destructor uses it.
    HideWatcher(QWidget* watched, QEventLoop& loop) : QObject(watched), m_loop(loop) { watched->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }
    ~HideWatcher() override { m_loop.quit(); }

private:
    QEventLoop& m_loop;
};

} // namespace

void ShowMainError(QWidget* owner, const QString& text)
{
    if (TForm1::ShowErrorMessage)
        TForm1::ShowErrorMessage(owner, text);
}

void ShowMainInfo(QWidget* owner, const QString& text)
{
    if (TForm1::ShowInfoMessage)
        TForm1::ShowInfoMessage(owner, text);
}

std::optional<TForm1::FileChoice> ChooseFileInLastFolder(TOptionsData* options, QWidget* owner,
                                                         TForm1::FileRequest request)
{
    if (!TForm1::ChooseFile)
        return std::nullopt;
    if (request.directory.isEmpty() && options)
        request.directory = options->FLastFileDir;
    std::optional<TForm1::FileChoice> c = TForm1::ChooseFile(owner, request);
    // Choosing /data/a/x.csv stores /data/a/ with the final slash; a cancelled dialog or an empty
    // name keeps the old folder.
    if (c && options && !c->fileName.isEmpty())
        options->FLastFileDir = QFileInfo(c->fileName).absolutePath() + u'/';
    return c;
}

std::optional<TForm1::FileChoice> ChooseFileInLastFolder(TOptionsData* options, QWidget* owner, const QString& title,
                                                         const QString& filter, const QString& fileName, bool save)
{
    TForm1::FileRequest request;
    request.title = title;
    request.filter = filter;
    request.fileName = fileName;
    request.save = save;
    return ChooseFileInLastFolder(options, owner, std::move(request));
}

void ShowReportModally(QWidget* /*owner*/, int kind, const std::function<void(TRepForm& reports)>& show)
{
    TRepForm* reports = RepForm;
    if (!reports)
        return;
    // Shown from a modal window, the report window must be modal itself to
    // take any input; it is so only for this report.
    if (reports->isVisible())
        reports->close();
    // Qt does not apply a change of modality to a visible window, hence the close before this
    // line.
    reports->setWindowModality(Qt::ApplicationModal);
    reports->BlackWhite->setVisible(false);
    reports->CheckBox1->setVisible(false);
    reports->Detail->setVisible(false);
    reports->FReportKind = kind;
    QPointer<TRepForm> guard(reports);
    show(*reports);
    // If show left the window hidden, no Hide event would come to end the loop, so the wait is
    // skipped.
    if (reports->isVisible()) {
        QEventLoop loop;
        auto* watcher = new HideWatcher(reports, loop);
        loop.exec();
        if (TRepForm* still = guard.data())
            still->removeEventFilter(watcher);
        // If the window is gone, its child watcher went with it; otherwise it is deleted here,
        // while loop still exists for its destructor.
        if (guard)
            delete watcher;
    }
    if (TRepForm* still = guard.data()) {
        // What was printed belongs to the caller; the window closes with it.
        if (still->isVisible())
            still->close();
        still->setWindowModality(Qt::NonModal);
    }
}
