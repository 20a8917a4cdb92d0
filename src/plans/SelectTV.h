#pragma once
// The channel template choice: while no meter is connected, the main window
// asks with it for the channel table to work with before it opens the channel
// plan manager, the Data Logger, the unattended Data Logger export or a
// measurement file: one of the standard channel tables of the TvSystems
// folder ("Standart:") or a TV system file "*.tvs" ("From file:"), which is
// read here into the device thread's TV system copy.
//
// Modal results: 1 a standard table (the caller takes the number of the
// selected item), 6 a file read into the copy, 2 nothing chosen. A file that
// cannot be read keeps the dialog open and changes nothing, and OK is off
// while "Standart:" is chosen from an empty list.
#include "plans/TvWindowServices.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TRQDeviceInterface;

class TSelectTVsys : public QDialog {
    Q_OBJECT
public:
    enum Result { ResultStandard = 1, ResultCancel = 2, ResultFile = 6 };

    // device may be null: a chosen file is then read and dropped.
    TSelectTVsys(QWidget* owner, TRQDeviceInterface* device, TTvWindowServices services);

    TRQDeviceInterface* FDevice = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QComboBox* ComboTVsystem = nullptr;
    QLabel* Label3 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // The standard tables: each name with its table number as item data.
    void SetTables(const QStringList& names, const QList<int>& numbers);
    // The table number of the selected item; nothing without one.
    std::optional<int> SelectedTable() const;

    void FormCreate();
    void FormShow();
    void RadioButton1Click();
    void RadioButton2Click();
    void Button3Click();
    void Button1Click();
    // Reads a TV system file into the device thread's copy, sorted by
    // frequency; false after the failure was shown (the copy as it was).
    bool LoadTvsTemplate(const QString& fileName);

    // Closing the window is Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void buildControls();
    void updateOk();
    TTvWindowServices m_services;
};

// The whole choice as the main window's commands make it: prompt (empty:
// the dialog's own text), the table names and numbers; the number of the
// chosen table, -1 for a TV system file read into the device thread's copy,
// nothing when cancelled. onShown, when given, runs once the dialog is shown
// (tests answer it).
std::optional<int> ChooseChannelTemplate(QWidget* owner, TRQDeviceInterface* device, const TTvWindowServices& services,
                                         const QString& prompt, const QStringList& names, const QList<int>& numbers,
                                         const std::function<void(TSelectTVsys&)>& onShown = {});
