/*
 * Reduces a key event to Enter, Backspace, one printable character or nothing.
 */
#include "plans/TypedKey.h"

#include <QKeyEvent>

TypedKey typedKey(const QKeyEvent* k)
{
    TypedKey t;
    t.enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    t.backspace = k->key() == Qt::Key_Backspace;
    const QString text = k->text();
    // Settled before the text check, which would drop both because their text is a control
    // character.
    if (t.enter || t.backspace) {
        t.typed = true;
        return t;
    }
    if (text.isEmpty() || !text.front().isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return t;
    t.typed = true;
    t.ch = text.front();
    return t;
}
