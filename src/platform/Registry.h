#pragma once
// The one registry value the program reads, the interface language
// LocalInterfaceName under the program's key. It stands on a system-wide
// settings file (/etc/xdg/ZOKTEV/Tarvel.conf, section [Tarvel]); the
// environment variable TARVEL_REGISTRY names another file (tests).
#include <QString>

#include <optional>

namespace Registry {

// Path of the file the value is read from.
QString settingsPath();

enum class ValueState { Missing, Empty, Set };
struct LanguageValue {
    ValueState state = ValueState::Missing;
    QString value;
};
// Reads the value; no file or no key gives Missing.
LanguageValue readLocalInterfaceName();

// The language the program uses: Missing gives "ru", Empty gives "" (no
// language), Set gives the value.
QString interfaceLanguage();

} // namespace Registry
