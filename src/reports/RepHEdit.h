#pragma once
// The editor of a report's sub-heading: at most three lines and 300
// characters, OK and Cancel.
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QWidget;

class TRepHeaderEdit : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 3;
    static constexpr int kMaxLength = 300;

    explicit TRepHeaderEdit(QWidget* owner = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel

    // The text as the settings keep it: lines joined by CR LF.
    QString Text() const;
    void SetText(const QString& text);
    // The lines of the memo.
    int LineCount() const;

    void FormCreate();
    // A key typed into the memo: false when it is refused (Enter on the
    // third line, any key while the memo holds more than three lines).
    bool Memo1KeyPress(int key, const QString& text);
    // After every change: a fourth line is cut off (one line a change), and
    // the text is kept within 300 characters.
    void Memo1Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_changing = false;
};
