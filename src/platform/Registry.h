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
// Reads the value. The file with its section [Tarvel] stands for the
// program's key: no readable file or no such section gives Missing (the key
// does not exist); the section without the value, or the value written empty
// ("LocalInterfaceName="), gives Empty; otherwise Set with the trimmed value
// (outer double quotes removed).
LanguageValue readLocalInterfaceName();

// The language the program uses: Missing gives "ru", Empty gives "" (no
// language), Set gives the value.
QString interfaceLanguage();

} // namespace Registry
