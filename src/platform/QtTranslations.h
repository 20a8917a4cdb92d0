#pragma once
// Qt's own texts (the stock buttons of message boxes, the common file dialog,
// the context menus of edit fields) in the interface language, from the
// catalogues installed with Qt.
#include <QString>

// Replaces the catalogue of Qt's texts by the one of `language` ("ru",
// "ru_RU", "en"; a region falls back to its language). An empty or unsafe
// code, or a language without a catalogue, leaves Qt's English; true when a
// catalogue was loaded. Qt's widgets retranslate themselves on the change.
bool LoadQtTranslations(const QString& language);
// The folder the catalogues are read from (Qt's translations folder).
QString QtTranslationsFolder();
