/*
 * Creates the two buttons as children of the given widget and puts them in a layout that has no
 * parent yet, so the caller has to install it. Each button shows the translated caption and keeps
 * the English one as a property.
 */
#include "platform/DialogButtons.h"

#include "platform/Language.h"

#include <QBoxLayout>
#include <QPushButton>

namespace {

QPushButton* button(QWidget* parent, const QString& name, const char* caption)
{
    const QString english = QString::fromLatin1(caption);
    auto* b = new QPushButton(TranslateText(english), parent);
    b->setObjectName(name);
    // The English source of the caption, from which every translation of
    // the window starts.
    b->setProperty("tarvelSrcText", english);
    return b;
}

} // namespace

OkCancelButtons MakeOkCancelButtons(QWidget* parent, const QString& okName, const QString& cancelName,
                                    EnterOnCancel enterOnCancel, Qt::Orientation orientation)
{
    OkCancelButtons b;
    b.ok = button(parent, okName, "OK");
    b.ok->setDefault(true);
    b.cancel = button(parent, cancelName, "Cancel");
    // In a dialog a focused auto-default button takes Enter over from the default one; switching
    // that off for Cancel leaves Enter with OK.
    if (enterOnCancel == EnterOnCancel::PressesOk)
        b.cancel->setAutoDefault(false);
    if (orientation == Qt::Horizontal) {
        b.layout = new QHBoxLayout;
        b.layout->addStretch(1);
        b.layout->addWidget(b.ok);
        b.layout->addWidget(b.cancel);
    } else {
        b.layout = new QVBoxLayout;
        b.layout->addWidget(b.ok);
        b.layout->addWidget(b.cancel);
        b.layout->addStretch(1);
    }
    return b;
}
