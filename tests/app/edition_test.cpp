/*
 * Checks the built-in edition table row by row against a copy written out in this file. It then
 * checks the lookups built on that table: finding an edition by its exact code, setting the
 * current program's code and restoring it, and reading the edition level from an edition.ini file
 * in a given folder. The row order, the derived names and the default level of 3 are all fixed by
 * these tests.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/edition.h"

namespace lrv {
namespace {

// One expected row. Its fields are compared one by one with the Edition members of the same
// position in editionTable().
struct EditionCase {
    const char* code;
    const char* title;  // UTF-8
    const char* learner;
    const char* target;
    const char* languageCode;
    int logo;
    const char* languageWord;  // the title from its tenth character on
    const char* desktopId;     // also the AppStream id and the icon's name
};

// Order matters: row i is compared with editionTable()[i]. The titles are UTF-8 bytes read through
// fromUtf8, while the desktop ids hold only plain ASCII letters.
const EditionCase kEditions[] = {
    {"lrvspa", "Lorvanta Spanish", "English", "Spanish", "spa", 1, "Spanish",
     "example.lorvanta.Spanish"},
    {"lrvfre", "Lorvanta French", "English", "French", "fre", 2, "French",
     "example.lorvanta.French"},
    {"lrvger", "Lorvanta German", "English", "German", "ger", 3, "German",
     "example.lorvanta.German"},
    {"lrvita", "Lorvanta Italian", "English", "Italian", "ita", 4, "Italian",
     "example.lorvanta.Italian"},
    {"lrveng", "Lorvanta Ingl\xc3\xa9s", "Spanish", "English", "eng", 5, "Ingl\xc3\xa9s",
     "example.lorvanta.Ingles"},
    {"lrvfra", "Lorvanta Franc\xc3\xa9s", "Spanish", "French", "fra", 6, "Franc\xc3\xa9s",
     "example.lorvanta.Frances"},
    {"lrvale", "Lorvanta Alem\xc3\xa1n", "Spanish", "German", "ale", 7, "Alem\xc3\xa1n",
     "example.lorvanta.Aleman"},
    {"lrvito", "Lorvanta Italiano", "Spanish", "Italian", "ito", 8, "Italiano",
     "example.lorvanta.Italiano"},
};

TEST(EditionTable, HoldsTheEightEditionsInOrder) {
    ASSERT_EQ(editionTable().size(), std::size(kEditions));
    for (size_t i = 0; i < std::size(kEditions); ++i) {
        const EditionCase& want = kEditions[i];
        const Edition& row = editionTable()[i];
        SCOPED_TRACE(want.code);
        EXPECT_STREQ(row.programCode, want.code);
        EXPECT_EQ(row.productTitle, QString::fromUtf8(want.title));
        EXPECT_STREQ(row.learnerLanguage, want.learner);
        EXPECT_STREQ(row.targetLanguage, want.target);
        EXPECT_STREQ(row.languageCode, want.languageCode);
        EXPECT_EQ(row.logoImage, want.logo);
        // Other windows show the title from its tenth character on.
        EXPECT_EQ(row.productTitle.mid(9), QString::fromUtf8(want.languageWord));
        // Installed beside each other, the editions share no name.
        EXPECT_EQ(desktopId(row), QLatin1String(want.desktopId));
        // isSpanishLearnerEdition must be true exactly for the rows whose learner language is
        // Spanish, the last four in the table.
        EXPECT_EQ(isSpanishLearnerEdition(QLatin1String(want.code)),
                  QLatin1String(want.learner) == QLatin1String("Spanish"));
    }
}

// The configured code is put back at the end so that later tests in the same process see the
// program's own edition.
TEST(EditionTable, ThisProgramIsTheConfiguredEditionUnlessMainChoseAnother) {
    const QString configured = thisProgramCode();
    EXPECT_TRUE(findEdition(configured).has_value()) << configured.toStdString();
    setThisProgramCode(QStringLiteral("lrvale"));
    EXPECT_EQ(thisProgramCode(), QStringLiteral("lrvale"));
    setThisProgramCode(configured);
}

TEST(EditionTable, MatchesWholeCodesWithCase) {
    // Lookup is exact: wrong case, a prefix, a trailing space, an empty code and an unknown code
    // all find nothing.
    for (const char* code : {"LRVGER", "lrvge", "lrvger ", "", "lrvxyz"}) {
        EXPECT_FALSE(findEdition(QLatin1String(code)).has_value()) << code;
    }
    ASSERT_TRUE(findEdition(QStringLiteral("lrvger")).has_value());
    EXPECT_EQ(findEdition(QStringLiteral("lrvger"))->logoImage, 3);
}

// The rows accept 1 and 5 and refuse 0, -2, 6 and 99999. A missing file, a non-number or another
// key also falls back to 3.
TEST(EditionLevel, ComesFromTheInstallationWithThreeAsDefault) {
    struct Case {
        const char* fileText;  // nullptr: no file
        short level;
    };
    const Case cases[] = {
        {nullptr, 3},
        {"EditionLevel=5\n", 5},
        {"EditionLevel=1\n", 1},
        {"EditionLevel=0\n", 3},
        {"EditionLevel=-2\n", 3},
        {"EditionLevel=many\n", 3},
        {"EditionLevel=6\n", 3},
        {"EditionLevel=99999\n", 3},
        {"Other=4\n", 3},
    };
    for (const Case& c : cases) {
        // A fresh temporary folder per case means no earlier edition.ini is seen by the next one.
        // The path is passed with a trailing '/'.
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        if (c.fileText != nullptr) {
            QFile file(folder + QStringLiteral("edition.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.fileText);
        }
        EXPECT_EQ(readEditionLevel(folder), c.level) << (c.fileText ? c.fileText : "(no file)");
    }
}

}  // namespace
}  // namespace lrv
