#pragma once
// The settings of the current user, kept as string values under a key path such as
// "Software\Lorvanta\lrvger". They live in an INI file: $XDG_CONFIG_HOME/Lorvanta/<last element
// of the key path>.ini (default ~/.config/Lorvanta/lrvger.ini), in the group of the key path.
// Failures are silent: a value that cannot be read gives the default, a failed write is dropped.

#include <QList>
#include <QString>
#include <utility>

namespace lrv {

// The root of the current user's settings.
inline constexpr unsigned long HKEY_CURRENT_USER = 0x80000001UL;

namespace modRegistry {

// "Software\Lorvanta\" & ProgramCode
QString ProgramKey();

// The text of a string value, or `defaultValue` when the key, the value or a string is missing.
QString Get_Registry_Value(unsigned long root, const QString& subkey, const QString& valueName,
                           const QString& defaultValue);
void Save_Registry_Value(unsigned long root, const QString& subkey, const QString& valueName,
                         const QString& value);
// Several values of one key in one write of the file: (value name, text).
void Save_Registry_Values(unsigned long root, const QString& subkey,
                          const QList<std::pair<QString, QString>>& values);
// Saves, in one write, those of the values that differ from the stored ones, on a thread of its
// own: the caller goes on at once. Every other call here waits for that write first.
void Save_Changed_Registry_Values_Later(unsigned long root, const QString& subkey,
                                        const QList<std::pair<QString, QString>>& values);

// The file that holds the settings of a key path.
QString settingsFilePath(const QString& subkey);

}  // namespace modRegistry
}  // namespace lrv
