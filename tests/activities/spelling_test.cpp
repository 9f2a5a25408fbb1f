// The writing activity's judgement of a typed phrase and the letters it marks as different.

#include "activity_programs/spelling.h"

#include <gtest/gtest.h>

namespace lrv::test {
namespace {

using namespace lrv::activity;

// Each row goes through checkSpelling and both of its flags are compared, so one row can fail on
// the verdict, on the substitution flag, or on both.
TEST(Spelling, WhatCountsAsRight) {
    // The substituted flag is true only in rows where a right answer was reached through a German
    // keyboard substitute, such as "ss" for "ß" or "ue" for "ü".
    struct Case {
        const char* language;
        const char* phrase;
        const char* typed;
        bool right;
        bool substituted;
    };
    // The rows show that substitutes work one way only: "Masse" is accepted for "Maße", but "Maße"
    // is rejected for "Masse", and "Feür" is rejected for "Feuer". An umlaut typed as a base
    // letter plus a combining mark is right without counting as a substitution, and an answer made
    // only of spaces and punctuation is wrong.
    const Case cases[] = {
        // Forgiven: capitals, spaces, end punctuation.
        {"German", "Guten Morgen.", "Guten Morgen.", true, false},
        {"German", "Guten Morgen.", "  guten   MORGEN ", true, false},
        {"German", "Guten Morgen.", "Guten Morgen!", true, false},
        {"German", "Wo ist das Bad?", "wo ist das bad", true, false},
        {"French", "Ça va ?", "ça va?", true, false},
        {"Spanish", "¿Qué tal?", "qué tal", true, false},
        {"Spanish", "¡Hola!", "¡hola", true, false},
        // Not forgiven: a space between words, a letter, an apostrophe, a mark inside.
        {"German", "Guten Morgen.", "GutenMorgen", false, false},
        {"German", "Guten Morgen.", "Guten Morgn.", false, false},
        {"German", "Wie geht's?", "Wie gehts?", false, false},
        {"German", "Guten Morgen, Anna.", "Guten Morgen Anna", false, false},
        {"French", "Ça va ?", "Ca va", false, false},
        {"Spanish", "¿Qué tal?", "que tal", false, false},
        {"Italian", "Più tardi.", "Piu tardi", false, false},
        // German: the keyboard's substitutes stand for the letters, only that way round.
        {"German", "Die Straße", "die Strasse", true, true},
        {"German", "Die Straße", "DIE STRASSE", true, true},
        {"German", "Die Straße", "die Strase", false, false},
        {"German", "Die Straße", "die Strabe", false, false},
        {"German", "Maße", "Masse", true, true},
        {"German", "Masse", "Maße", false, false},
        {"German", "Grüß Gott!", "gruess gott", true, true},
        {"German", "Äpfel und Öl", "Aepfel und Oel", true, true},
        {"German", "Äpfel", "Apfel", false, false},
        {"German", "Feuer", "Feür", false, false},
        {"German", "Schön", "Schon", false, false},
        {"German", "Schön", "Scho\u0308n", true, false},  // the umlaut typed as a combining mark
        // Only German has the substitutes.
        {"English", "Straße", "Strasse", false, false},
        {"French", "Noël", "Noel", false, false},
        // Nothing typed is no answer.
        {"German", "Ja.", "", false, false},
        {"German", "Ja.", " . ", false, false},
    };
    for (const Case& c : cases) {
        // The trace names the language, the typed text and the phrase, so a failing row can be
        // found in the output.
        SCOPED_TRACE(std::string(c.language) + ": \"" + c.typed + "\" for \"" + c.phrase + "\"");
        // Typed text and phrase are read as UTF-8 because they hold letters such as ß and é, while
        // the language names are plain Latin-1.
        const SpellingCheck check =
            checkSpelling(QString::fromUtf8(c.typed), QString::fromUtf8(c.phrase),
                          QString::fromLatin1(c.language));
        EXPECT_EQ(check.right, c.right);
        EXPECT_EQ(check.substituted, c.substituted);
    }
}

// letterDifferences reports each letter that differs as Wrong, Missing or Extra, with a position
// in the typed text and a position in the right text, and -1 on the side where the letter has no
// partner.
TEST(Spelling, TheLettersThatDiffer) {
    using Kind = LetterDifference::Kind;
    struct Diff {
        Kind kind;
        int typedAt;
        int rightAt;
        // The comparison covers the kind and both positions, so a difference at the right place
        // with the wrong kind still fails.
        bool operator==(const LetterDifference& d) const {
            return d.kind == kind && d.typedAt == typedAt && d.rightAt == rightAt;
        }
    };
    struct Case {
        const char* typed;
        const char* right;
        std::vector<Diff> expected;
    };
    // Worked rows: in "Hut" against "Hund", index 2 ('t' against 'n') is Wrong and the right
    // text's 'd' at index 3 is Missing. In "Grues" against "Grüß", "ue" pairs with 'ü', so the
    // typed 's' at index 4 faces 'ß' at index 3 and is Wrong, because a single 's' is no
    // substitute.
    const Case cases[] = {
        {"die Strase", "Die Straße", {{Kind::Wrong, 8, 8}}},
        {"Gutn Tag", "Guten Tag.", {{Kind::Missing, -1, 3}}},
        {"Guten Tagg", "Guten Tag", {{Kind::Extra, 9, -1}}},
        {"Hut", "Hund", {{Kind::Wrong, 2, 2}, {Kind::Missing, -1, 3}}},
        // Not letters: capitals, punctuation, spaces; nor a German substitute.
        {"guten  tag", "Guten Tag!", {}},
        {"die Strasse", "Die Straße", {}},
        {"Grues Gott", "Grüß Gott", {{Kind::Wrong, 4, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + c.right);
        const std::vector<LetterDifference> found = letterDifferences(
            QString::fromUtf8(c.typed), QString::fromUtf8(c.right), QStringLiteral("German"));
        // This ASSERT ends the whole test on a count mismatch, before found and expected are
        // indexed past the shorter one, so any later rows are skipped.
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_TRUE(c.expected[k] == found[k]) << k << ": kind " << int(found[k].kind) << " at "
                                                   << found[k].typedAt << "/" << found[k].rightAt;
        }
    }
}

// The German, Spanish and Italian letter sets are compared in full and in order, while French is
// checked only by its count of 13 and its last letter. These counts are the numbers of letter
// buttons that writing_test expects.
TEST(Spelling, TheLettersOfEachTaughtLanguage) {
    EXPECT_EQ(extraLetters(QStringLiteral("German")).join(QString()), QString::fromUtf8("äöüß"));
    EXPECT_EQ(extraLetters(QStringLiteral("French")).size(), 13);
    EXPECT_EQ(extraLetters(QStringLiteral("French")).last(), QString::fromUtf8("œ"));
    EXPECT_EQ(extraLetters(QStringLiteral("Spanish")).join(QString()),
              QString::fromUtf8("áéíóúñü¿¡"));
    EXPECT_EQ(extraLetters(QStringLiteral("Italian")).join(QString()), QString::fromUtf8("àèéìòù"));
    EXPECT_TRUE(extraLetters(QStringLiteral("English")).isEmpty());
}

}  // namespace
}  // namespace lrv::test
