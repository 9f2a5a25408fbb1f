#pragma once
// The eight editions of the course and how this build finds its own.

#include <QString>
#include <array>
#include <optional>

namespace lrv {

struct Edition {
    const char* programCode;
    QString productTitle;
    const char* learnerLanguage;
    const char* targetLanguage;
    const char* languageCode;
    int logoImage;  // position in the main window's logo image list, from 1
    // The edition as a product beside the others: the package "lorvanta-<name>", the desktop
    // and AppStream id "example.lorvanta.<Name>" (names without accents).
    const char* packageName;
};

// The table in its fixed order of comparison.
const std::array<Edition, 8>& editionTable();

// The first row whose code equals `code` exactly (case-sensitive, whole string).
std::optional<Edition> findEdition(const QString& code);

// The edition this program is: the configured one (LORVANTA_PROGRAM_CODE), unless main() chose
// another, as a build that stages more than one edition's program does.
QString thisProgramCode();
void setThisProgramCode(const QString& code);

// "example.lorvanta.German": the desktop entry, AppStream id and icon name of an edition.
QString desktopId(const Edition& edition);

// True for the editions whose learners speak Spanish.
bool isSpanishLearnerEdition(const QString& code);

// Levels run from 1 to this; the template database has a level column (bL1...) for each.
inline constexpr short kHighestEditionLevel = 5;

// The content level of this installation: "EditionLevel" in edition.ini of the program folder;
// 3 when the file or the value is missing or not a level from 1 to kHighestEditionLevel.
short readEditionLevel(const QString& programDir);

}  // namespace lrv
