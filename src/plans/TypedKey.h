#pragma once
// A typed key as the key filters of the TV system windows see it: Enter,
// Backspace or a printable character; nothing typed for keys that move,
// delete or are shortcuts.
#include <QChar>

class QKeyEvent;

struct TypedKey {
    bool typed = false;
    bool enter = false;
    bool backspace = false;
    QChar ch;
};

TypedKey typedKey(const QKeyEvent* k);
