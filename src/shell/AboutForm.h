#pragma once
// The about box: a picture with the program's version and areas that open
// the maker's web pages when clicked.
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr; // version
    QLabel* Link = nullptr;   // hidden
    QLabel* Label1 = nullptr; // maker's home page
    QLabel* Label3 = nullptr; // RQ-31
    QLabel* Label4 = nullptr; // RQ-32
    QLabel* Label5 = nullptr; // program page
    QPushButton* OKButton = nullptr;

    // The addresses; each passes through TranslateText, so a language file can
    // give its own.
    static const char* const HomePageAddress;
    static const char* const ArchiveAddress;
    static const char* const ModelPageAddress;

    // Opens an address: only http and https are handed to the desktop. Tests
    // replace it; the default opens through the desktop.
    static std::function<bool(const QString& address)> OpenAddress;
    // The translated address, or empty when it is not http/https.
    static QString CheckedAddress(const char* address);

    void LinkClick();
    void Label1Click();
    void Label3Click();
    void Label4Click();
    void Label5Click();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(const char* address);
};
