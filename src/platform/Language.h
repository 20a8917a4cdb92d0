#pragma once
// The language look-up of the whole program. The language table is held as one
// immutable snapshot that a change of language replaces whole, so the device
// thread can translate its status texts while the user-interface thread
// switches languages.
#include <QString>

#include <memory>

class MemIniFile;

// Translates one text: the trimmed English text is the key into the section
// of the current language. A missing table, section or key, the value "NULL",
// or any failure gives back the trimmed text. Never throws.
QString TranslateText(const QString& text);
QString TranslateText(const char* text);

// The current language code ("ru", "en", or empty for none).
QString LanguageName();

// Loads <folder>/<name>.lng and makes it the current table. A missing file
// leaves an empty table (nothing is translated). Safe against concurrent
// TranslateText calls.
void LoadLanguage(const QString& localeFolder, const QString& name);
// Installs a table directly (tests, or a table already read).
void SetLanguageTable(const QString& name, std::shared_ptr<const MemIniFile> table);
