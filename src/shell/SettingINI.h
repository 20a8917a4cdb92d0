#pragma once
// A plain key and value editor for a fixed list of keys of the settings file.
// It edits the program's one in-memory settings object: Save writes the keys
// that were edited and the file, Cancel changes nothing. Shown without being
// modal; closing only hides it.
#include "platform/ColorText.h"
#include "shell/SetIniRows.h"

#include <QDialog>

#include <functional>
#include <vector>

class MemIniFile;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TSetIni : public QDialog {
    Q_OBJECT
public:
    // ini: the settings object of the options; it outlives the editor.
    TSetIni(QWidget* owner, MemIniFile* ini);
    ~TSetIni() override;

    // Called by Save before it writes the edited keys, so that the windows
    // put what is in force into the settings first (installed by the main
    // window): the file then holds it together with the edits.
    std::function<void()> OnBeforeSave;
    // Called after a Save that wrote keys ("Section/Key"), so that the
    // windows holding those settings take them (installed by the main
    // window).
    std::function<void(const QStringList& writtenKeys)> OnSaved;
    // The top colour of the background (the main window's theme colour;
    // silver until a style is applied).
    static std::function<TColor()> ThemeFormColor;

    QTabWidget* Dirs = nullptr;
    QTableWidget* SetPar = nullptr;
    QTableWidget* Scan = nullptr;
    QTableWidget* CHDSet = nullptr;
    QTableWidget* Dir = nullptr;
    QPushButton* Button1 = nullptr; // Save
    QPushButton* Button2 = nullptr; // Cancel

    // The value cell of a key, in the editor of its section (tests).
    QString Value(const QString& section, const QString& key) const;
    void SetValue(const QString& section, const QString& key, const QString& value);

    void Button1Click();
    void Button2Click();
    // Cancel, Escape and the close box.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableWidget* editorOf(const QString& section) const;
    int rowOf(const QString& section, const QString& key) const;
    void fill();

    MemIniFile* m_ini;
    std::vector<SetIniRows::Row> m_rows;
};

// The editor last made by the main window's menu item, null when none.
extern TSetIni* SetIni;
