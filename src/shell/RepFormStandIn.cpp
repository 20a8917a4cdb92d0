/*
 * Stands in for the report window by answering each report command with a message. Every Show
 * method ends in notAvailable, which counts the call and passes the translated text to Notify.
 * Whoever creates the object sets RepForm; the constructor does not.
 */
#include "shell/RepFormStandIn.h"

#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QWidget>

#include <functional>

TRepForm* RepForm = nullptr;

std::function<void(const QString& text)> TRepForm::Notify = [](const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), ApplicationTitle, text);
};

TRepForm::TRepForm(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("RepForm"));
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("RepFormPanel"));
    BlackWhite = new QCheckBox(QStringLiteral("Black and white"), m_panel);
    BlackWhite->setObjectName(QStringLiteral("BlackWhite"));
    CheckBox1 = new QCheckBox(QStringLiteral("All channels"), m_panel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Detail = new QCheckBox(QStringLiteral("Details"), m_panel);
    Detail->setObjectName(QStringLiteral("Detail"));
}

TRepForm::~TRepForm()
{
    // The panel has no parent, so it is deleted here, and its check boxes go with it. RepForm is
    // cleared only if it points to this object, so another instance stays reachable.
    delete m_panel;
    if (RepForm == this)
        RepForm = nullptr;
}

void TRepForm::notAvailable()
{
    ++Calls;
    // An empty Notify silences the message; the call is still counted.
    if (Notify)
        Notify(TranslateText("Reports are not available yet."));
}

void TRepForm::ShowReport(const QString&) { notAvailable(); }
void TRepForm::ShowChanTable(int) { notAvailable(); }
void TRepForm::ShowFreqDiagramm(TGraphDisplay*, int) { notAvailable(); }
void TRepForm::ShowFreqTable(TGraphDisplay*, int)
{
    FReportKind = 3;
    notAvailable();
}
void TRepForm::ShowLabels(QWidget*)
{
    FReportKind = 4;
    notAvailable();
}
