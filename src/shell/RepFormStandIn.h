#pragma once
// The report window's entry points as the main window calls them. The report
// window itself comes with the reports; until then this small stand-in keeps
// the members the main window prepares and says that reports are not
// available yet.
#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QWidget;
class TGraphDisplay;

class TRepForm : public QObject {
    Q_OBJECT
public:
    explicit TRepForm(QObject* owner = nullptr);
    ~TRepForm() override;

    // Check boxes every report command prepares (kept on a hidden panel).
    QCheckBox* BlackWhite = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* Detail = nullptr;
    int FReportKind = 0;
    // The plan of a channel report; -1 for none.
    int FPlan = -1;

    void ShowReport(const QString& reportName);
    void ShowChanTable(int plan);
    void ShowFreqDiagramm(TGraphDisplay* display, int attenuation);
    void ShowFreqTable(TGraphDisplay* display, int attenuation);
    void ShowLabels(QWidget* markersList);

    // How the stand-in tells the user; tests replace it.
    static std::function<void(const QString& text)> Notify;
    // Number of entry points called (tests).
    int Calls = 0;

private:
    void notAvailable();
    QWidget* m_panel = nullptr;
};

// The one report window, made at start-up; null when none exists.
extern TRepForm* RepForm;
