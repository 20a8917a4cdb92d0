/*
 * Checks the translation of a form's captions with a small language table kept in memory. A test
 * installs the table under a language code, builds a form with English captions and calls
 * TranslateForm, which replaces the captions and the application title. The table has to be
 * installed before that call. It is shared by the whole program, so the fixture removes it after
 * each test.
 */
#include "shell/Transl.h"

#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<const MemIniFile> table(const char* utf8)
{
    auto ini = std::make_shared<MemIniFile>();
    ini->setText(QString::fromUtf8(utf8));
    return ini;
}

// Sections are language codes and keys are the English captions. "Scan mode" and "Progress" have
// entries on purpose, so a caption left in English shows a rule and not a missing key. The [en]
// section holds just one entry; other captions fall back to the key itself.
const char* kLanguages =
    "[ru]\nOptions=Настройки\nTarvel=Тарвел\nStop=Стоп\nScan once=Разовое сканирование\n"
    "Start scanning=Начать сканирование\nFile=Файл\nOpen...=Открыть...\nScan mode=Режим\n"
    "Only channels=Только каналы\nOnly a spectrum=Только спектр\nProgress=Ход\n"
    "Frequency=Частота\nLevel=Уровень\nGeneral=Общие\nPort=Порт\ndBmV=дБмВ\n"
    "Attenuator=Аттенюатор\nStoreMode=Режим сохранения\n"
    "[en]\nStop=Halt\n";

// The window owns the controls through Qt's parent links, so the plain pointers are valid as long
// as the Form and need no deletion.
struct Form {
    QWidget w;
    QMenuBar* bar;
    QMenu* fileMenu;
    QAction* open;
    QPushButton* stop;
    QLabel* label;
    QGroupBox* radios;
    QRadioButton* r1;
    QGroupBox* frame;
    QComboBox* combo;
    QProgressBar* gauge;
    QTabWidget* tabs;
    QTreeWidget* list;
    QCheckBox* check;

    Form()
    {
        w.setWindowTitle("Options");
        auto* lay = new QVBoxLayout(&w);
        bar = new QMenuBar(&w);
        fileMenu = bar->addMenu("File");
        open = new QAction("Open...", &w);
        fileMenu->addAction(open);
        stop = new QPushButton("Stop", &w);
        stop->setToolTip("Start scanning");
        label = new QLabel("Scan once", &w);
        radios = new QGroupBox("Scan mode", &w);
        // This property alone sets the group apart from the plain group box below, whose title is
        // translated.
        radios->setProperty("tarvelRadioGroup", true);
        r1 = new QRadioButton("Only channels", radios);
        frame = new QGroupBox("Attenuator", &w);
        combo = new QComboBox(&w);
        combo->addItems({"dBmV", "Only a spectrum"});
        // Not the first item, so that a translation which rebuilt the list and lost the selection
        // would be noticed.
        combo->setCurrentIndex(1);
        gauge = new QProgressBar(&w);
        // The same text in two places: the format must stay and the tool tip must change.
        gauge->setFormat("Progress");
        gauge->setToolTip("Progress");
        tabs = new QTabWidget(&w);
        // The pages need no parent here, as addTab() hands them to the tab widget.
        tabs->addTab(new QWidget, "General");
        tabs->addTab(new QWidget, "Port");
        list = new QTreeWidget(&w);
        list->setHeaderLabels({"Frequency", "Level"});
        check = new QCheckBox("StoreMode", &w);
        for (QWidget* c : {static_cast<QWidget*>(stop), static_cast<QWidget*>(label), static_cast<QWidget*>(radios),
                           static_cast<QWidget*>(frame), static_cast<QWidget*>(combo), static_cast<QWidget*>(gauge),
                           static_cast<QWidget*>(tabs), static_cast<QWidget*>(list), static_cast<QWidget*>(check)})
            lay->addWidget(c);
    }
};

struct TranslTest : ::testing::Test {
    void TearDown() override { SetLanguageTable(QString(), nullptr); }
};

} // namespace

TEST_F(TranslTest, TranslatesEveryKindOfControl)
{
    SetLanguageTable("ru", table(kLanguages));
    Form f;
    TranslateForm(&f.w);
    EXPECT_EQ(f.w.windowTitle(), QString::fromUtf8("Настройки"));
    // The title has no control of its own in the form; it comes from the table's "Tarvel" entry.
    EXPECT_EQ(ApplicationTitle, QString::fromUtf8("Тарвел"));
    EXPECT_EQ(f.fileMenu->title(), QString::fromUtf8("Файл"));
    EXPECT_EQ(f.open->text(), QString::fromUtf8("Открыть..."));
    EXPECT_EQ(f.stop->text(), QString::fromUtf8("Стоп"));
    EXPECT_EQ(f.stop->toolTip(), QString::fromUtf8("Начать сканирование"));
    EXPECT_EQ(f.label->text(), QString::fromUtf8("Разовое сканирование"));
    EXPECT_EQ(f.radios->title(), "Scan mode") << "a radio group keeps its caption";
    EXPECT_EQ(f.r1->text(), QString::fromUtf8("Только каналы"));
    EXPECT_EQ(f.frame->title(), QString::fromUtf8("Аттенюатор"));
    EXPECT_EQ(f.combo->itemText(0), QString::fromUtf8("дБмВ"));
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_EQ(f.gauge->format(), "Progress") << "a gauge's caption is never translated";
    EXPECT_EQ(f.gauge->toolTip(), QString::fromUtf8("Ход"));
    EXPECT_EQ(f.tabs->tabText(1), QString::fromUtf8("Порт"));
    EXPECT_EQ(f.list->headerItem()->text(0), QString::fromUtf8("Частота"));
    EXPECT_EQ(f.check->text(), QString::fromUtf8("Режим сохранения"));
}

TEST_F(TranslTest, SecondTranslationStartsFromEnglish)
{
    SetLanguageTable("ru", table(kLanguages));
    Form f;
    TranslateForm(&f.w);
    // Repeated in the same language, where the captions are already Russian; the result must not
    // change.
    TranslateForm(&f.w);
    EXPECT_EQ(f.stop->text(), QString::fromUtf8("Стоп"));

    // "Stop" became "Стоп" and must now become "Halt". Looked up by its Russian text it would find
    // no entry in [en] and stay Russian, so the English original has to be remembered for each
    // caption.
    SetLanguageTable("en", table(kLanguages));
    TranslateForm(&f.w);
    EXPECT_EQ(f.stop->text(), "Halt");
    EXPECT_EQ(f.w.windowTitle(), "Options") << "back to English, not the Russian text as key";
    // "General" has no entry in [en], so the English key itself comes back.
    EXPECT_EQ(f.tabs->tabText(0), "General");
    EXPECT_EQ(f.list->headerItem()->text(1), "Level");
    EXPECT_EQ(ApplicationTitle, "Tarvel");
}

TEST_F(TranslTest, ControlsAddedLaterAreTranslatedOnce)
{
    SetLanguageTable("ru", table(kLanguages));
    Form f;
    TranslateForm(&f.w);
    // Both labels are made after the first pass and hold a text the table knows, so the property
    // is the only difference between them. It must be set before the next pass.
    auto* late = new QLabel("Stop", &f.w);
    late->setProperty("tarvelNoTranslate", true);
    auto* other = new QLabel("Stop", &f.w);
    TranslateForm(&f.w);
    EXPECT_EQ(late->text(), "Stop");
    EXPECT_EQ(other->text(), QString::fromUtf8("Стоп"));
}
