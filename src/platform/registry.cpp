#include "platform/registry.h"

#include <QDir>
#include <QSettings>
#include <QVariant>
#include <optional>

#include "app/shared_state.h"

namespace lrv::modRegistry {

namespace {

QString configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty()) {
        return xdg;
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

QStringList keyElements(const QString& subkey) {
    return subkey.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString groupOf(const QString& subkey) {
    return keyElements(subkey).join(QLatin1Char('/'));
}

}  // namespace

QString ProgramKey() {
    return QStringLiteral("Software\\Lorvanta\\") + ProgramCode;
}

QString settingsFilePath(const QString& subkey) {
    const QStringList parts = keyElements(subkey);
    const QString name = parts.isEmpty() ? QStringLiteral("settings") : parts.last();
    return configHome() + QStringLiteral("/Lorvanta/") + name + QStringLiteral(".ini");
}

QString Get_Registry_Value(unsigned long root, const QString& subkey, const QString& valueName,
                           const QString& defaultValue) {
    if (root != HKEY_CURRENT_USER || subkey.isEmpty() || valueName.isEmpty()) {
        return defaultValue;
    }
    QSettings settings(settingsFilePath(subkey), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        return defaultValue;
    }
    const QVariant value = settings.value(groupOf(subkey) + QLatin1Char('/') + valueName);
    // Only string values are read back; lists, numbers in variant form and the like are not.
    if (!value.isValid() || value.typeId() != QMetaType::QString) {
        return defaultValue;
    }
    return value.toString();
}

void Save_Registry_Value(unsigned long root, const QString& subkey, const QString& valueName,
                         const QString& value) {
    Save_Registry_Values(root, subkey, {{valueName, value}});
}

void Save_Registry_Values(unsigned long root, const QString& subkey,
                          const QList<std::pair<QString, QString>>& values) {
    if (root != HKEY_CURRENT_USER || subkey.isEmpty()) {
        return;
    }
    std::optional<QSettings> settings;
    for (const auto& [valueName, value] : values) {
        if (valueName.isEmpty()) {
            continue;
        }
        if (!settings) {
            settings.emplace(settingsFilePath(subkey), QSettings::IniFormat);
        }
        settings->setValue(groupOf(subkey) + QLatin1Char('/') + valueName, value);
    }
    if (settings) {
        settings->sync();
    }
}

}  // namespace lrv::modRegistry
