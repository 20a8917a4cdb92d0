#pragma once
// The program's own modal file dialog, used by nearly every open and save of
// the program. A caller fills the public fields, calls ShowModal() and reads
// the result from the same fields. The dialog reads and writes no file; its
// only change to the file system is creating its default folder.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TMyDialog : public QDialog {
    Q_OBJECT
public:
    // Throws std::runtime_error when the default folder (WorkFolder + "Save/")
    // does not exist and cannot be made.
    explicit TMyDialog(QWidget* owner = nullptr);
    ~TMyDialog() override;

    // In: the proposed name; out (after OK): the full path with the filter's extension.
    QString FFileName;
    // Pairs of description and mask, all separated by '|'.
    QString FFilter;
    // In: the folder to open in (empty: where the last use left); out: the chosen file's folder.
    QString FDirectory;
    QString FTitle;
    // The mask of the chosen filter entry, for example "*.csv".
    QString FFilterMask;
    // true: save (an existing file must be confirmed); false: open (the file must exist).
    bool FSaveMode = false;

    // 1 after OK, 2 after Cancel or closing the window.
    int ShowModal();

    // Controls that callers use: the file list (multi-selection, selected
    // entries) and the name box (enabled state, placeholder text).
    QComboBox* DriveComboBox2 = nullptr;
    QListWidget* DirectoryListBox1 = nullptr;
    QLabel* CurDir = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The folder the directory list shows.
    QString CurrentFolder() const { return m_folder; }
    // Moves the lists to a folder; a folder that no longer exists gives its
    // nearest existing parent.
    void SetFolder(const QString& folder);
    // Full paths of the selected entries of the file list, in list order.
    QStringList SelectedFiles() const;

    // Asks whether an existing file may be replaced (tests replace it).
    std::function<bool(const QString& text, const QString& caption)> ConfirmOverwrite;
    // Shows a message (tests replace it).
    std::function<void(const QString& text)> ShowMessage;

    void OKClick();
    void CancelClick();
    void Edit1Change(const QString& text);
    void FilterComboBox1Change(int index);
    void FileListBox1Click();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void setFilterList(const QString& filter);
    void refreshDrives();
    void refreshDirectories();
    void refreshFiles();
    bool m_syncingName = false;
    bool m_fillingFiles = false;
    QString m_folder;
};

// The one instance of the run, made by start-up after the main window.
extern TMyDialog* MyDialog;
