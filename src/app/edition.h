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
};

// The table in its fixed order of comparison.
const std::array<Edition, 8>& editionTable();

// The first row whose code equals `code` exactly (case-sensitive, whole string).
std::optional<Edition> findEdition(const QString& code);

// True for the editions whose learners speak Spanish.
bool isSpanishLearnerEdition(const QString& code);

// Levels run from 1 to this; the template database has a level column (bL1...) for each.
inline constexpr short kHighestEditionLevel = 5;

// The content level of this installation: "EditionLevel" in edition.ini of the program folder;
// 3 when the file or the value is missing or not a level from 1 to kHighestEditionLevel.
short readEditionLevel(const QString& programDir);

}  // namespace lrv
