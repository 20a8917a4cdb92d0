/*
 * Shows two channel rows one above the other and turns the button pressed into a paste answer. The
 * constructor does nearly all the work: it fills the table, measures the texts to set the column
 * widths, and sizes the view from the result. Each button closes the dialog with its own result
 * code, which Answer() translates afterwards, so Answer() is meaningful once the dialog has
 * closed.
 */
#include "plans/PastChan.h"

#include "platform/Language.h"
#include "plans/PlanListDrawing.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The rows as the point list draws them; column 0 holds a caption that is
// wider than a row number, drawn from the left.
class ReplaceViewDelegate : public TPlanViewDelegate {
public:
    using TPlanViewDelegate::TPlanViewDelegate;
    // Skips TPlanViewDelegate for column 0, because that class ends the text near the middle of
    // the cell: in a cell 70 wide with "33" 14 wide, the right edge is at 42, too little for a
    // caption.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != 0) {
            TPlanViewDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // The base paint initialises its own copy of the option again; this alignment survives
        // because the items carry no alignment of their own.
        o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        QStyledItemDelegate::paint(p, o, index);
    }
};

} // namespace

TReplaceChan::TReplaceChan(QWidget* owner, const PlanView::Cells& copied, const TPlanViewRow& existing,
                           std::function<void(QWidget*, QPainter&)> paintBackground)
    : QDialog(owner)
    , m_paint(std::move(paintBackground))
{
    setObjectName(QStringLiteral("ReplaceChan"));
    setWindowTitle(TranslateText("Channel already exists"));
    // The listed hints leave out a close button. Esc still closes the dialog, and Answer() reads
    // that as Skip.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* top = new QHBoxLayout(Panel3);
    top->setContentsMargins(4, 4, 4, 4);
    Label1 = new QLabel(TranslateText("Replace the existing channel?"), Panel3);
    Label1->setObjectName(QStringLiteral("Label1"));
    top->addWidget(Label1);
    v->addWidget(Panel3);

    View = new QTreeWidget(this);
    View->setObjectName(QStringLiteral("View"));
    View->setRootIsDecorated(false);
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setFocusPolicy(Qt::NoFocus);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    View->setColumnCount(PlanView::kCellCount + 1);
    QStringList captions;
    captions << TranslateText("String");
    // Starts at 1 because column 0 has its own title, set above.
    for (int c = 1; c <= PlanView::kCellCount; ++c)
        captions << TranslateText(QString::fromUtf8(PlanView::ColumnCaptions()[std::size_t(c)]));
    View->setHeaderLabels(captions);
    View->setHeader(new TWrapHeader(View));
    View->setHeaderLabels(captions);
    // The last column must keep its measured width, not grow to fill the view.
    View->header()->setStretchLastSection(false);
    // A view does not own its delegate, so the parent given here is what deletes it.
    View->setItemDelegate(new ReplaceViewDelegate(View));
    // The caption goes into column 0, so cell i of the row lands in column i + 1.
    const auto addRow = [this](const QString& caption, const PlanView::Cells& cells) {
        QStringList texts;
        texts << caption;
        for (const QString& t : cells)
            texts << t;
        auto* item = new QTreeWidgetItem(View, texts);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    };
    // The loops below read exactly two rows, and the fixed height has room for two.
    addRow(TranslateText("Old channel"), existing.Cells);
    addRow(TranslateText("New channel"), copied);
    const QFontMetrics fm = View->fontMetrics();
    int width0 = 70;
    for (int r = 0; r < 2; ++r)
        width0 = std::max(width0, fm.horizontalAdvance(View->topLevelItem(r)->text(0)) + 16);
    View->setColumnWidth(0, width0);
    int total = width0;
    for (int c = 1; c <= PlanView::kCellCount; ++c) {
        int w = 0;
        for (int r = 0; r < 2; ++r)
            w = std::max(w, fm.horizontalAdvance(View->topLevelItem(r)->text(c)));
        // The header wraps its captions at blanks: the longest word must fit.
        int word = 0;
        for (const QString& part : captions[c].split(u' ', Qt::SkipEmptyParts))
            word = std::max(word, View->header()->fontMetrics().horizontalAdvance(part));
        // The widest of cell text, floor and longest title word wins: a text of 30 and a word of
        // 50 give max(46, 48, 64) = 64.
        const int want = std::max({w + 16, 48, word + 14});
        View->setColumnWidth(c, want);
        total += want;
    }
    // Asks for enough width to show all columns, up to 1600 pixels; past that the horizontal
    // scroll bar takes over.
    View->setMinimumWidth(std::min(total + 2 * View->frameWidth() + 2, 1600));
    // Must follow the column widths, since TWrapHeader wraps its titles to them and its height
    // hint depends on the result.
    View->setFixedHeight(View->header()->sizeHint().height() + 2 * fm.height() + 24);
    v->addWidget(View);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    const auto button = [this, bottom](const char* name, const char* caption, int result) {
        auto* b = new QPushButton(TranslateText(QString::fromUtf8(caption)), Panel1);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off and no default button set, Enter does not choose an answer.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        bottom->addWidget(b);
        return b;
    };
    Button1 = button("Button1", "Replace", mrYes);
    Button2 = button("Button2", "Replace all", mrYesToAll);
    Button3 = button("Button3", "Skip", mrNo);
    Button4 = button("Button4", "Skip all", mrNoToAll);
    v->addWidget(Panel1);
}

PlanPaste::ReplaceAnswer TReplaceChan::Answer() const
{
    // The default case takes mrNo as well as the 0 that Esc leaves, so a dismissed dialog replaces
    // nothing.
    switch (result()) {
    case mrYes: return PlanPaste::ReplaceAnswer::Replace;
    case mrYesToAll: return PlanPaste::ReplaceAnswer::ReplaceAll;
    case mrNoToAll: return PlanPaste::ReplaceAnswer::SkipAll;
    default: return PlanPaste::ReplaceAnswer::Skip;
    }
}

void TReplaceChan::paintEvent(QPaintEvent*)
{
    if (m_paint) {
        QPainter p(this);
        m_paint(this, p);
    }
}
