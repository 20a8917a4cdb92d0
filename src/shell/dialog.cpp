/*
 * Lets the user pick files, or a name to save under, from lists of drives, folders and files.
 * showEvent loads the caller's public fields into the controls each time the dialog appears, and
 * OKClick writes the accepted result back. SetFolder refills all three lists when the folder
 * changes; the file list also depends on FFilterMask, so the mask must be set first. A selection
 * in the file list goes to the name box and from there to FFileName, with two flags that hold back
 * signals raised by the code itself.
 */
#include "shell/dialog.h"

#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "shell/DialogRules.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>

#include <stdexcept>

TMyDialog* MyDialog = nullptr;

using namespace DialogRules;

TMyDialog::TMyDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("MyDialog"));
    buildControls();
    // Runs after the controls exist and carry tarvelNoTranslate, so that paths, masks and the
    // typed name are left as they are.
    TranslateForm(this);

    FDirectory = WorkFolder + QStringLiteral("Save/");
    const QFileInfo dirInfo(FDirectory);
    // QDir::mkdir makes one level only, so WorkFolder itself must already exist.
    if (!dirInfo.isDir() && !QDir().mkdir(FDirectory)) {
        const QString msg = TranslateText("Cannot create") + u' ' + FDirectory + u' ' + TranslateText("dirrectory.");
        throw std::runtime_error(msg.toStdString());
    }
    FTitle = TranslateText("Open");
    FSaveMode = false;
    FFilter = TranslateText("All files (*.*)|*.*");
    FFileName.clear();

    ConfirmOverwrite = [this](const QString& text, const QString& caption) {
        // Cancel is the default button, so a stray Enter keeps the existing file.
        return QMessageBox::question(this, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Ok;
    };
    ShowMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };

    // What the form's create event does once the constructor has run.
    setFilterList(FFilter);
    // Taken from the first filter entry, before the name box and the file list are filled, because
    // both use the mask.
    FFilterMask = FilterComboBox1->currentData().toString();
    Edit1->setText(FFileName);
    CurDir->setText(FDirectory);
    setWindowTitle(FTitle);
    SetFolder(FDirectory);
}

TMyDialog::~TMyDialog()
{
    // A further TMyDialog that is not the shared instance leaves the global alone.
    if (MyDialog == this)
        MyDialog = nullptr;
}

void TMyDialog::buildControls()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* panel1Layout = new QVBoxLayout(panel1);
    auto* splitter = new QSplitter(Qt::Horizontal, panel1);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // Neither the folder pane nor the file pane can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* dirLabel = new QLabel(QStringLiteral("Dirrectory"), left);
    dirLabel->setObjectName(QStringLiteral("Label1"));
    QFont big = dirLabel->font();
    big.setPixelSize(13);
    dirLabel->setFont(big);
    DriveComboBox2 = new QComboBox(left);
    DriveComboBox2->setObjectName(QStringLiteral("DriveComboBox2"));
    DriveComboBox2->setProperty("tarvelNoTranslate", true);
    // The box asks for the width of ten characters and an icon, so a long mount path does not
    // widen the dialog.
    DriveComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DriveComboBox2->setMinimumContentsLength(10);
    DirectoryListBox1 = new QListWidget(left);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setProperty("tarvelNoTranslate", true);
    CurDir = new QLabel(left);
    CurDir->setObjectName(QStringLiteral("CurDir"));
    CurDir->setProperty("tarvelNoTranslate", true);
    // The label holds the current folder as text without being seen.
    CurDir->hide();
    leftLayout->addWidget(dirLabel);
    leftLayout->addWidget(DriveComboBox2);
    leftLayout->addWidget(DirectoryListBox1, 1);
    leftLayout->addWidget(CurDir);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* filesLabel = new QLabel(QStringLiteral("FFiles"), right);
    filesLabel->setObjectName(QStringLiteral("Label2"));
    filesLabel->setFont(big);
    FileListBox1 = new QListWidget(right);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setProperty("tarvelNoTranslate", true);
    rightLayout->addWidget(filesLabel);
    rightLayout->addWidget(FileListBox1, 1);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setSizes({180, 230});
    panel1Layout->addWidget(splitter);
    main->addWidget(panel1, 1);

    auto* panel3 = new QWidget(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto* grid = new QGridLayout(panel3);
    grid->setContentsMargins(4, 4, 4, 4);
    auto* nameLabel = new QLabel(QStringLiteral("Name"), panel3);
    nameLabel->setObjectName(QStringLiteral("Label3"));
    Edit1 = new QLineEdit(QStringLiteral("*.*"), panel3);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setProperty("tarvelNoTranslate", true);
    nameLabel->setBuddy(Edit1);
    auto* typeLabel = new QLabel(QStringLiteral("Type"), panel3);
    typeLabel->setObjectName(QStringLiteral("Label4"));
    FilterComboBox1 = new QComboBox(panel3);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->setProperty("tarvelNoTranslate", true);
    typeLabel->setBuddy(FilterComboBox1);
    OKButton = new QPushButton(QStringLiteral("OK"), panel3);
    OKButton->setObjectName(QStringLiteral("OK"));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), panel3);
    CancelButton->setObjectName(QStringLiteral("Cancel"));
    // Otherwise Cancel would become the default button on getting the focus, and Enter would press
    // it instead of OK.
    CancelButton->setAutoDefault(false);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(OKButton, 0, 2);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(FilterComboBox1, 1, 1);
    grid->addWidget(CancelButton, 1, 2);
    grid->setColumnStretch(1, 1);
    main->addWidget(panel3);

    resize(415, 238);

    connect(OKButton, &QPushButton::clicked, this, &TMyDialog::OKClick);
    connect(CancelButton, &QPushButton::clicked, this, &TMyDialog::CancelClick);
    connect(Edit1, &QLineEdit::textChanged, this, &TMyDialog::Edit1Change);
    // activated is raised by the user's choice alone, so refilling the box from code does not lead
    // here.
    connect(FilterComboBox1, &QComboBox::activated, this, &TMyDialog::FilterComboBox1Change);
    connect(FileListBox1, &QListWidget::itemSelectionChanged, this, &TMyDialog::FileListBox1Click);
    connect(FileListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem*) { OKClick(); });
    // The path is copied out of the item first, because SetFolder clears the list and so deletes
    // that item.
    connect(DirectoryListBox1, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetFolder(item->data(Qt::UserRole).toString()); });
    connect(DriveComboBox2, &QComboBox::activated, this,
            [this](int index) { SetFolder(DriveComboBox2->itemData(index).toString()); });
}

// Turns a filter such as "CSV (*.csv)|*.csv|All files (*.*)|*.*" into two entries, each with its
// mask as item data, and selects the first. A filter without entries leaves index -1, and
// currentData then yields an empty mask.
void TMyDialog::setFilterList(const QString& filter)
{
    const QSignalBlocker block(FilterComboBox1);
    FilterComboBox1->clear();
    for (const FilterEntry& e : ParseFilter(filter))
        FilterComboBox1->addItem(e.description, e.mask);
    FilterComboBox1->setCurrentIndex(FilterComboBox1->count() > 0 ? 0 : -1);
}

int TMyDialog::ShowModal()
{
    const int r = exec();
    // Only the result 1 counts as OK; any other, such as the 0 left when the dialog is merely
    // hidden, is reported as 2.
    return r == 1 ? 1 : 2;
}

// The order matters: the filter list gives FFilterMask, SetFolder lists the files by that mask,
// and setting a new name runs Edit1Change, which uses the mask too. The first filter entry is
// selected anew at each show, whatever the user chose last time.
void TMyDialog::showEvent(QShowEvent* event)
{
    DirectoryListBox1->setEnabled(true);
    FileListBox1->setEnabled(true);
    setFilterList(FFilter);
    CurDir->setText(FDirectory);
    setWindowTitle(FTitle);
    FFilterMask = FilterComboBox1->currentData().toString();
    // Browsing changes m_folder but not FDirectory, so an empty FDirectory reopens where the user
    // last was, even after Cancel, while a filled one takes precedence.
    SetFolder(FDirectory.isEmpty() ? m_folder : FDirectory);
    FilterComboBox1->setToolTip(FilterComboBox1->currentText());
    Edit1->setText(FFileName);
    QDialog::showEvent(event);
}

void TMyDialog::paintEvent(QPaintEvent* event)
{
    // The background is laid down first; the controls are child widgets and draw themselves over
    // it.
    QPainter painter(this);
    PaintFormBackground(this, painter);
    QDialog::paintEvent(event);
}

// Climbs to the nearest existing folder: with only /data present, /data/a/b becomes /data/a and
// then /data. An empty name means the home folder.
void TMyDialog::SetFolder(const QString& folder)
{
    QString f = folder.isEmpty() ? QDir::homePath() : QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(f).isDir()) {
        const QString up = QFileInfo(f).path();
        // The parent of the root is the root itself, which ends the climb.
        if (up == f)
            break;
        f = up;
    }
    // Set before the three refreshes, because they all read m_folder.
    m_folder = f;
    CurDir->setText(f);
    DirectoryListBox1->setToolTip(f);
    refreshDrives();
    refreshDirectories();
    refreshFiles();
}

void TMyDialog::refreshDrives()
{
    // The drive list offers the mounted file systems; the current one is the
    // longest mount point holding the folder.
    const QSignalBlocker block(DriveComboBox2);
    DriveComboBox2->clear();
    int best = -1;
    int bestLen = -1;
    QStringList roots;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || !s.isReady())
            continue;
        const QString root = s.rootPath();
        // A mount point can be reported more than once, for instance when one file system is
        // mounted over another; one entry is enough.
        if (roots.contains(root))
            continue;
        roots << root;
    }
    if (!roots.contains(QStringLiteral("/")))
        roots.prepend(QStringLiteral("/"));
    roots.sort();
    for (const QString& root : roots) {
        DriveComboBox2->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), root, root);
        // The added slash keeps /home from matching /home2. For the folder /home/x with / and
        // /home mounted, both match and /home wins with length 5 against 1.
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        if ((m_folder == root || m_folder.startsWith(prefix)) && root.size() > bestLen) {
            best = DriveComboBox2->count() - 1;
            bestLen = int(root.size());
        }
    }
    // When no root holds the folder, best is still -1 and no entry is selected.
    DriveComboBox2->setCurrentIndex(best);
}

// For /home/x the rows are "/", then "home" indented by 2 blanks and "x" by 4, then the
// sub-folders of x by 6. The full path goes into the item's user data, since the shown text is
// padded and holds only the last part.
void TMyDialog::refreshDirectories()
{
    DirectoryListBox1->clear();
    // The path from the root to the folder, then its sub-folders.
    QStringList chain;
    QString f = m_folder;
    while (true) {
        chain.prepend(f);
        const QString up = QFileInfo(f).path();
        if (up == f || f == QLatin1String("/"))
            break;
        f = up;
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    int depth = 0;
    for (const QString& p : chain) {
        const QString name = p == QLatin1String("/") ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, u' ') + name, DirectoryListBox1);
        item->setData(Qt::UserRole, p);
        ++depth;
    }
    // Done before the sub-folders are added, while the last row is still the current folder.
    DirectoryListBox1->setCurrentRow(DirectoryListBox1->count() - 1);
    const QStringList subs =
        QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, u' ') + s, DirectoryListBox1);
        item->setData(Qt::UserRole, QDir(m_folder).filePath(s));
    }
}

void TMyDialog::refreshFiles()
{
    // Clearing the list drops its selection and raises itemSelectionChanged. Without the flag
    // FileListBox1Click would then overwrite the name box and, through it, the name the caller
    // proposed.
    m_fillingFiles = true;
    FileListBox1->clear();
    const QIcon glyph = style()->standardIcon(QStyle::SP_FileIcon);
    const QStringList files = QDir(m_folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        if (MatchesMask(name, FFilterMask))
            new QListWidgetItem(glyph, name, FileListBox1);
    }
    m_fillingFiles = false;
}

QStringList TMyDialog::SelectedFiles() const
{
    QStringList result;
    // Walks the rows rather than selectedItems(), whose order is not tied to the rows.
    for (int i = 0; i < FileListBox1->count(); ++i)
        if (FileListBox1->item(i)->isSelected())
            result << QDir(m_folder).filePath(FileListBox1->item(i)->text());
    return result;
}

// A change of the name box, typed or coming from the file list, goes through SyncName, which
// yields both FFileName and the text to show. FFileName therefore changes while the user types,
// even if Cancel follows, so callers must look at the result of ShowModal first.
void TMyDialog::Edit1Change(const QString& text)
{
    if (m_syncingName)
        return;
    Edit1->setToolTip(text);
    FileListBox1->setToolTip(text);
    const NameSync s = SyncName(text, FFilterMask, FFileName);
    FFileName = s.fileName;
    if (Edit1->text() != s.boxText) {
        // setText raises textChanged again; the flag makes that nested call return at once, so the
        // corrected text is not synchronised a second time.
        m_syncingName = true;
        Edit1->setText(s.boxText);
        m_syncingName = false;
    }
}

void TMyDialog::FilterComboBox1Change(int index)
{
    FFilterMask = FilterComboBox1->itemData(index).toString();
    FilterComboBox1->setToolTip(FilterComboBox1->currentText());
    // Only the file list follows the new mask here; the name box keeps its text, and OKClick hands
    // both to DecideOk.
    refreshFiles();
}

void TMyDialog::FileListBox1Click()
{
    if (m_fillingFiles)
        return;
    QStringList names;
    for (int i = 0; i < FileListBox1->count(); ++i)
        if (FileListBox1->item(i)->isSelected())
            names << FileListBox1->item(i)->text();
    // A changed text runs Edit1Change, so a clicked name is treated like a typed one.
    Edit1->setText(JoinSelection(names));
}

void TMyDialog::OKClick()
{
    const int selected = int(FileListBox1->selectedItems().size());
    // DecideOk gets the existence test as a callback and names the action; the early returns below
    // leave the dialog open so that the user can correct the choice.
    const OkDecision d = DecideOk(m_folder, Edit1->text(), FFilterMask, FSaveMode, selected,
                                  [](const QString& path) { return QFileInfo(path).isFile(); });
    switch (d.action) {
    case OkAction::EmptyName:
        return;
    case OkAction::NotFound:
        if (ShowMessage)
            ShowMessage(TranslateText("File") + u' ' + Edit1->text() + u' ' + TranslateText("not found.") +
                        QStringLiteral("\r\n") + TranslateText("Check correct file name"));
        return;
    case OkAction::ConfirmOverwrite:
        // The old file stays until the caller's writer has a complete new one.
        if (!ConfirmOverwrite || !ConfirmOverwrite(TranslateText("Are you sure you want to replace the existing file?"),
                                                   TranslateText("The file already exists!")))
            return;
        break;
    case OkAction::Accept:
        break;
    }
    // Reached only when the choice stands; until then FDirectory keeps its value from before.
    // done(1) then ends the loop in ShowModal.
    FFileName = d.fileName;
    FDirectory = d.directory;
    done(1);
}

void TMyDialog::CancelClick()
{
    done(2);
}

// QDialog calls this for Escape and for closing the window; ending with 2 gives them the same
// result as the Cancel button.
void TMyDialog::reject()
{
    done(2);
}
