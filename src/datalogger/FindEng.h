#pragma once
// The search dialog of the Data Logger's page lists: a sample text in a
// chosen column, one row found with every click on "Find", the search going
// on from the row after the last one found and starting again from the first
// row once it has reached the end. One instance lives for the whole run
// (FindForm, made at start-up); the Data Logger window binds it to one of its
// lists before it shows it, without making it modal. It closes as soon as
// another window becomes active.
//
// The search itself is FindSearch.h; this is its window.
#include <QDialog>
#include <QPointer>
#include <QTreeWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

// The header item data of a list column that the dialog offers (the column's
// Tag): not 0.
inline constexpr int FindColumnTagRole = Qt::UserRole + 40;

class TFindForm : public QDialog {
    Q_OBJECT
public:
    explicit TFindForm(QWidget* owner = nullptr);
    ~TFindForm() override;

    QLineEdit* SampleEdit = nullptr;
    QComboBox* SelectColumnCombo = nullptr;
    QCheckBox* WholeWord = nullptr;
    QCheckBox* UseCapt = nullptr;
    QPushButton* FindButton = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* FindLabel = nullptr;
    // Its maximum is the number of rows; its value the position, clamped to
    // the rows (the search keeps the position itself: a progress bar resets
    // itself to "no value" when its range changes under it).
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    // The blinks of the result so far (the timer's Tag).
    int BlinkCount = 0;

    // Binds the dialog to a list: its columns whose header carries a Tag,
    // in column order, with the column index; the position at the first
    // row; the first column chosen.
    void Bind(QTreeWidget* list);
    QTreeWidget* BoundList() const { return m_list; }
    // The window that holds the bound list goes: the dialog leaves it (it
    // lives for the whole run) and is hidden.
    void Release(QWidget* window);
    // The row where the next search step begins.
    int Position() const { return m_position; }

    // The handlers.
    void FindButtonClick();
    void SampleEditChange();
    void Timer1Timer();
    void Button2Click();
    void FormDeactivate();
    // Find works only with a sample and a column.
    void UpdateFindButton();

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildControls();
    void translate();
    void setResult(const QString& text, const QColor& colour);
    void setProgress();

    QPointer<QTreeWidget> m_list;
    int m_position = 0;
};

// The one search dialog of the run, null before start-up made it.
extern TFindForm* FindForm;
