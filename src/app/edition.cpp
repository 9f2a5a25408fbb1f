#include "app/edition.h"

#include <QSettings>

namespace lrv {

const std::array<Edition, 8>& editionTable() {
    static const std::array<Edition, 8> table = {{
        {"lrvspa", QStringLiteral("Lorvanta Spanish"), "English", "Spanish", "spa", 1},
        {"lrvfre", QStringLiteral("Lorvanta French"), "English", "French", "fre", 2},
        {"lrvger", QStringLiteral("Lorvanta German"), "English", "German", "ger", 3},
        {"lrvita", QStringLiteral("Lorvanta Italian"), "English", "Italian", "ita", 4},
        {"lrveng", QString::fromUtf8("Lorvanta Ingl\u00e9s"), "Spanish", "English", "eng", 5},
        {"lrvfra", QString::fromUtf8("Lorvanta Franc\u00e9s"), "Spanish", "French", "fra", 6},
        {"lrvale", QString::fromUtf8("Lorvanta Alem\u00e1n"), "Spanish", "German", "ale", 7},
        {"lrvito", QStringLiteral("Lorvanta Italiano"), "Spanish", "Italian", "ito", 8},
    }};
    return table;
}

std::optional<Edition> findEdition(const QString& code) {
    for (const Edition& row : editionTable()) {
        if (code == QLatin1String(row.programCode)) {
            return row;
        }
    }
    return std::nullopt;
}

bool isSpanishLearnerEdition(const QString& code) {
    return code == QLatin1String("lrveng") || code == QLatin1String("lrvfra") ||
           code == QLatin1String("lrvale") || code == QLatin1String("lrvito");
}

short readEditionLevel(const QString& programDir) {
    constexpr short kDefaultLevel = 3;
    QSettings file(programDir + QStringLiteral("edition.ini"), QSettings::IniFormat);
    bool ok = false;
    const int level = file.value(QStringLiteral("EditionLevel")).toString().trimmed().toInt(&ok);
    // The template's messages and menu have level columns bL1 to bL5 only.
    if (!ok || level < 1 || level > kHighestEditionLevel) {
        return kDefaultLevel;
    }
    return static_cast<short>(level);
}

}  // namespace lrv
