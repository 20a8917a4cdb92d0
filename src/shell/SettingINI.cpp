/*
 * Shows four pages of key and value tables and saves the edited cells through SetIniRows. The
 * constructor builds the pages, translates their captions, fills the tables and then sizes the
 * window from the result. m_rows remembers what each cell showed; Save collects the cells in that
 * row order so that edits can be told from untouched values, while Cancel fills everything anew.
 * Both buttons end by hiding the window.
 */
#include "shell/SettingINI.h"

#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TSetIni* SetIni = nullptr;
std::function<TColor()> TSetIni::ThemeFormColor;

TSetIni::TSetIni(QWidget* owner, MemIniFile* ini) : QDialog(owner), m_ini(ini)
{
    setObjectName(QStringLiteral("SetIni"));
    setWindowTitle(QStringLiteral("SetIni"));
    setModal(false);

    auto* main = new QVBoxLayout(this);
    Dirs = new QTabWidget(this);
    Dirs->setObjectName(QStringLiteral("Dirs"));
    // Every page caption stays readable: the window grows instead.
    Dirs->tabBar()->setUsesScrollButtons(false);
    Dirs->tabBar()->setElideMode(Qt::ElideNone);
    // The pages stand in the order of SetIniRows::Sections(). Sections are found by that order and
    // not by caption, since captions may be translated.
    const struct {
        const char* caption;
        const char* name;
        QTableWidget** editor;
    } pages[] = {
        {"Settings", "SetPar", &SetPar},
        {"ScanSettings", "Scan", &Scan},
        {"CHDSettings", "CHDSet", &CHDSet},
        {"Dirs", "Dir", &Dir},
    };
    for (const auto& p : pages) {
        auto* t = new QTableWidget(0, 2, Dirs);
        t->setObjectName(QString::fromLatin1(p.name));
        t->setHorizontalHeaderLabels({QStringLiteral("Parametrs"), QStringLiteral("Value")});
        t->verticalHeader()->hide();
        t->horizontalHeader()->setStretchLastSection(true);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        *p.editor = t;
        Dirs->addTab(t, QString::fromLatin1(p.caption));
    }
    main->addWidget(Dirs, 1);
    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Save"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    main->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &TSetIni::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSetIni::Button2Click);

    // Must come before the width is measured, as translated tab captions can be longer. In these
    // tables it changes the headers, not the cells.
    TranslateForm(this);
    fill();
    // Wide enough for every tab caption and every value whole.
    Dirs->tabBar()->setElideMode(Qt::ElideNone);
    int wanted = Dirs->tabBar()->sizeHint().width();
    for (QTableWidget* t : {SetPar, Scan, CHDSet, Dir}) {
        int value = t->horizontalHeader()->sectionSizeHint(1);
        for (int r = 0; r < t->rowCount(); ++r)
            value = qMax(value, t->fontMetrics().horizontalAdvance(t->item(r, 1)->text()) + 16);
        wanted = qMax(wanted, t->columnWidth(0) + value + t->verticalScrollBar()->sizeHint().width() + 2 * t->frameWidth());
    }
    const QMargins m = main->contentsMargins();
    // The widest page or the tab bar decides: 300 wanted with side margins of 9 asks for 300 + 9 +
    // 9 + 4 = 322, unless the size hint is larger.
    resize(qMax(qMax(sizeHint().width(), 226), wanted + m.left() + m.right() + 4), 518);
}

TSetIni::~TSetIni()
{
    // An older editor going away must not clear the pointer to a newer one.
    if (SetIni == this)
        SetIni = nullptr;
}

QTableWidget* TSetIni::editorOf(const QString& section) const
{
    const int i = int(SetIniRows::Sections().indexOf(section));
    // Must keep the order of Sections(), as the index found there picks the table. An unknown
    // section gives -1 and so null.
    QTableWidget* const editors[] = {SetPar, Scan, CHDSet, Dir};
    return i >= 0 ? editors[i] : nullptr;
}

int TSetIni::rowOf(const QString& section, const QString& key) const
{
    QTableWidget* t = editorOf(section);
    if (!t)
        return -1;
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0)->text() == key)
            return r;
    return -1;
}

void TSetIni::fill()
{
    // Without a settings object the shown texts are empty, so the value cells are blank.
    m_rows = m_ini ? SetIniRows::Fill(*m_ini) : SetIniRows::Keys();
    for (QTableWidget* t : {SetPar, Scan, CHDSet, Dir})
        t->setRowCount(0);
    for (const SetIniRows::Row& r : m_rows) {
        QTableWidget* t = editorOf(r.section);
        const int row = t->rowCount();
        t->insertRow(row);
        auto* keyItem = new QTableWidgetItem(r.key);
        // Leaves out the editable flag: rowOf() finds a row by its key text, so a changed key
        // would no longer be found by Value() or Save.
        keyItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        t->setItem(row, 0, keyItem);
        t->setItem(row, 1, new QTableWidgetItem(r.shown));
    }
    for (QTableWidget* t : {SetPar, Scan, CHDSet, Dir})
        t->resizeColumnToContents(0);
}

QString TSetIni::Value(const QString& section, const QString& key) const
{
    const int row = rowOf(section, key);
    return row >= 0 ? editorOf(section)->item(row, 1)->text() : QString();
}

void TSetIni::SetValue(const QString& section, const QString& key, const QString& value)
{
    const int row = rowOf(section, key);
    if (row >= 0)
        editorOf(section)->item(row, 1)->setText(value);
}

void TSetIni::Button1Click()
{
    if (!m_ini) {
        hide();
        return;
    }
    // Read before OnBeforeSave, so the callback has no effect on the edits being saved. It still
    // runs ahead of SaveEdited, so an edited key ends with the editor's value whatever the windows
    // put there.
    QStringList values;
    for (const SetIniRows::Row& r : m_rows)
        values << Value(r.section, r.key);
    if (OnBeforeSave)
        OnBeforeSave();
    bool ok = true;
    const QStringList written = SetIniRows::SaveEdited(*m_ini, m_rows, values, &ok);
    if (!ok)
        ReportSettingsWriteFailure(*m_ini);
    // What was saved is what the editor now shows as stored.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].shown = values.at(int(i));
    // Skipped when nothing was edited. A failed file write does not hold it back, because the keys
    // already stand in the in-memory settings.
    if (!written.isEmpty() && OnSaved)
        OnSaved(written);
    hide();
}

void TSetIni::Button2Click()
{
    reject();
}

void TSetIni::reject()
{
    // Nothing is written; the next showing starts from what the settings hold.
    fill();
    QDialog::reject();
}

void TSetIni::paintEvent(QPaintEvent* event)
{
    const TColor top = ThemeFormColor ? ThemeFormColor() : TColor(0xC0C0C0);
    // Takes one colour byte, keeps 0.8 of it rounded down and puts it back in place. The default
    // 0xC0C0C0 gives 192 * 0.8 = 153.6, so 0x99 per byte and 0x999999 at the bottom.
    auto scale = [](TColor c, int shift) { return TColor(int(((c >> shift) & 0xFF) * 0.8)) << shift; };
    const TColor bottom = scale(top, 0) | scale(top, 8) | scale(top, 16);
    QPainter painter(this);
    PaintGradient(this, painter, top, bottom);
    QDialog::paintEvent(event);
}
