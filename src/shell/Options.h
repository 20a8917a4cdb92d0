#pragma once
// The options dialog: communication port, scan mode and the colours of the
// displays. It owns the settings file for the whole run (TOptionsData); it
// stays hidden except while the main window's Options command shows it.
#include "platform/ProgramState.h"
#include "shell/OptionsFile.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

class TOptionsForm : public QDialog, public TOptionsData {
    Q_OBJECT
public:
    // Builds the dialog and loads every setting from iniFileName.
    explicit TOptionsForm(QWidget* owner, const QString& iniFileName = IniFileName,
                          std::function<QStringList()> portLister = {});
    ~TOptionsForm() override;

    // Opens the colour dialog on a colour; nothing when cancelled. Tests
    // replace it.
    std::function<std::optional<QColor>(const QColor& initial)> ColorChooser;

    // Controls read and set by the main window's Options command and by tests.
    QTabWidget* PageControl1 = nullptr;
    QComboBox* PortNameCombo = nullptr;
    QComboBox* Lang = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* RadioGroup1Buttons = nullptr;
    QComboBox* StylesCombo = nullptr;
    QListWidget* ColorsListBox = nullptr;
    QComboBox* ColorComboBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel

    // The port name that the port list shows as chosen.
    QString ShownPortName() const;

    void FormShow();
    void Button1Click();
    void Button2Click();
    void ColorsListBoxClick();
    void ColorComboBox1Click(int index);
    void SpeedButton1Click();
    void LangChange(int index);

    void done(int result) override;

protected:
    void StateChanged() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void showColorInBox(TColor c);
    void applyPickedColor(TColor c, ColorPickSource source);
    bool m_syncing = false;
};

extern TOptionsForm* OptionsForm;
