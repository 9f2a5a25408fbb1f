/*
 * Holds the fixed table of the eight editions, looks up a row by its program code, and keeps which
 * edition this process is. That choice starts as the build's configured code and can be replaced
 * at run time. Also derives an edition's desktop id and reads the content level from the program
 * folder's edition.ini.
 */
#include "app/edition.h"

#include <QSettings>

#include "app/configured_edition.h"

namespace lrv {

// A function-local static, built once on the first call. findEdition() depends on this row order,
// as it returns the first match.
const std::array<Edition, 8>& editionTable() {
    static const std::array<Edition, 8> table = {{
        {"lrvspa", QStringLiteral("Lorvanta Spanish"), "English", "Spanish", "spa", 1, "spanish"},
        {"lrvfre", QStringLiteral("Lorvanta French"), "English", "French", "fre", 2, "french"},
        {"lrvger", QStringLiteral("Lorvanta German"), "English", "German", "ger", 3, "german"},
        {"lrvita", QStringLiteral("Lorvanta Italian"), "English", "Italian", "ita", 4, "italian"},
        {"lrveng", QString::fromUtf8("Lorvanta Ingl\u00e9s"), "Spanish", "English", "eng", 5,
         "ingles"},
        {"lrvfra", QString::fromUtf8("Lorvanta Franc\u00e9s"), "Spanish", "French", "fra", 6,
         "frances"},
        {"lrvale", QString::fromUtf8("Lorvanta Alem\u00e1n"), "Spanish", "German", "ale", 7,
         "aleman"},
        {"lrvito", QStringLiteral("Lorvanta Italiano"), "Spanish", "Italian", "ito", 8, "italiano"},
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

namespace {
// Built from build::kProgramCode on first use. setThisProgramCode() overwrites the same object, so
// every later call of thisProgramCode() sees the new code.
QString& chosenProgramCode() {
    static QString code = QString::fromLatin1(build::kProgramCode);
    return code;
}
}  // namespace

QString thisProgramCode() {
    return chosenProgramCode();
}

void setThisProgramCode(const QString& code) {
    chosenProgramCode() = code;
}

// Upper-cases only the first letter of packageName: "german" gives "example.lorvanta.German". This
// relies on packageName not being empty, which holds for every row of the table.
QString desktopId(const Edition& edition) {
    QString name = QString::fromLatin1(edition.packageName);
    name[0] = name[0].toUpper();
    return QStringLiteral("example.lorvanta.") + name;
}

bool isSpanishLearnerEdition(const QString& code) {
    return code == QLatin1String("lrveng") || code == QLatin1String("lrvfra") ||
           code == QLatin1String("lrvale") || code == QLatin1String("lrvito");
}

// The file name is appended to programDir directly, so programDir must already end with a
// separator.
short readEditionLevel(const QString& programDir) {
    constexpr short kDefaultLevel = 3;
    QSettings file(programDir + QStringLiteral("edition.ini"), QSettings::IniFormat);
    bool ok = false;
    // Surrounding spaces are trimmed: " 4 " gives 4, while "7", "0" or "x" fall back to the
    // default of 3.
    const int level = file.value(QStringLiteral("EditionLevel")).toString().trimmed().toInt(&ok);
    // The template's messages and menu have level columns bL1 to bL5 only.
    if (!ok || level < 1 || level > kHighestEditionLevel) {
        return kDefaultLevel;
    }
    return static_cast<short>(level);
}

}  // namespace lrv
