#pragma once
// The markers window: the list of the spectrum graph's markers (number,
// frequency, level) with its tool bar and pop-up menu. It shows the graph's
// marker list, sorts it by frequency, selects markers together with their
// flags, moves the view to a marker and edits a marker's frequency.
#include <QWidget>

#include <functional>

class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TAction;
class TActionList;
class TEditF;
class TGraphDisplay;

class TLabelsForm : public QWidget {
    Q_OBJECT
public:
    explicit TLabelsForm(QWidget* owner);

    // The graph whose markers this window lists; binds the tool bar and menu
    // to the graph's marker actions.
    void SetGraph(TGraphDisplay* graph);
    TGraphDisplay* Graph() const { return m_graph; }
    // The main window's "Frequency markers" report and "Markers panel" actions.
    void SetMainActions(QAction* showFreqLabels, QAction* showLabels);

    // Refresh after any change of the markers (the graph's FOnLabelsChange):
    // colour, values, visibility with the markers panel, sort by frequency.
    void OnLabelsListChange(QObject* sender = nullptr);
    void RefreshValues();
    void ClearLabels();
    int FirstFreeLabelNumber() const;

    // The edit of the first selected marker's frequency with a typed text;
    // false (after an error box) when the text is refused.
    bool ApplyFrequencyText(const QString& text);

    // Main-window hooks.
    std::function<void(bool visible)> FSetPanelVisible;   // the markers panel
    std::function<void(int from, int to)> FOnGoToWindow;  // unset: the graph's window only
    std::function<QColor()> FListColor;                   // colour 0 of the colour table
    std::function<int(TEditF& dialog)> FExecDialog;       // unset: modal exec
    std::function<void(const QString& text)> FErrorBox;   // unset: beep and message box
    static inline std::function<void(QWidget* form, QPainter& p)> PaintBackground;

    QWidget* ToolBar1 = nullptr; // a row of tool buttons (never folds away the close button)
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QTreeWidget* Labels = nullptr;
    QMenu* PopupMenu1 = nullptr;
    TAction* ActionGoToLabel = nullptr;
    TAction* ActionEditFreq = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void syncSelectionToList();
    void LabelsClick();
    void ActionGoToLabelExecute();
    void ActionEditFreqExecute();
    void showError(const QString& text);
    QString frequencyText(int freqIndex) const;
    QString levelText(int level) const;

    TGraphDisplay* m_graph = nullptr;
    TActionList* m_actions = nullptr;
    QAction* m_showFreqLabels = nullptr;
    QAction* m_showLabels = nullptr;
    bool m_syncing = false;
};
