#include "platform/registry.h"

#include <QDir>
#include <QSettings>
#include <QVariant>
#include <chrono>
#include <future>
#include <optional>

#include "app/shared_state.h"
#include "platform/system_port.h"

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

namespace {

// A write on a thread of its own; every other call of this module waits for it first, so that
// nothing reads or writes around it. The program's end waits for it too (for a bounded time: the
// process ends without destructors, so dropping the future there would not wait).
std::future<void>& pendingWrite() {
    static std::future<void> pending;
    return pending;
}

void waitForPendingWrite() {
    pendingWrite() = {};  // waits, if a write runs; its failure is silent as any other
}

void finishPendingWrite(std::chrono::steady_clock::time_point deadline) {
    std::future<void>& pending = pendingWrite();
    if (pending.valid() && pending.wait_until(deadline) == std::future_status::ready) {
        pending = {};
    }
}

QString readValue(unsigned long root, const QString& subkey, const QString& valueName,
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

void writeValues(unsigned long root, const QString& subkey,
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

}  // namespace

QString Get_Registry_Value(unsigned long root, const QString& subkey, const QString& valueName,
                           const QString& defaultValue) {
    waitForPendingWrite();
    return readValue(root, subkey, valueName, defaultValue);
}

void Save_Registry_Value(unsigned long root, const QString& subkey, const QString& valueName,
                         const QString& value) {
    Save_Registry_Values(root, subkey, {{valueName, value}});
}

void Save_Registry_Values(unsigned long root, const QString& subkey,
                          const QList<std::pair<QString, QString>>& values) {
    waitForPendingWrite();
    writeValues(root, subkey, values);
}

void Save_Changed_Registry_Values_Later(unsigned long root, const QString& subkey,
                                        const QList<std::pair<QString, QString>>& values) {
    waitForPendingWrite();
    static const bool finishedAtEnd = (atProgramEnd(finishPendingWrite), true);
    (void)finishedAtEnd;
    pendingWrite() = std::async(std::launch::async, [root, subkey, values] {
        QList<std::pair<QString, QString>> changed;
        for (const auto& [valueName, value] : values) {
            // Compared exactly: folder names may differ by letter case alone.
            if (readValue(root, subkey, valueName, QString()) != value) {
                changed.append({valueName, value});
            }
        }
        writeValues(root, subkey, changed);
    });
}

}  // namespace lrv::modRegistry
