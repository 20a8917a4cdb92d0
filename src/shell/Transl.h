#pragma once
// Translation of whole windows and the change of language.
#include <QString>
#include <QWidget>

class QObject;

// Translates a window in place: its title, the application title, then every
// child object by the kind of control it is (menus and actions, labels,
// buttons, tabs, check boxes, edits, combo and list boxes, group boxes, list
// and table headers, rich texts; never a radio group's or a gauge's caption).
// Each text is looked up from its English source, kept on the object the first
// time it is translated, so translating again, in another language too, starts
// from English. Objects can opt out with the property "tarvelNoTranslate".
void TranslateForm(QWidget* form);
// The same for one object and its children (menus and actions created apart
// from a window).
void TranslateObjectTree(QObject* root);

// Changes the language: loads <data>/Locale/<name>.lng and Qt's own texts in
// it, retranslates every top-level window (the one named "OptionsForm" last),
// then the global texts.
void ChangeLanguage(const QString& name);
