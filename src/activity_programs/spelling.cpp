/*
 * Judges typed phrases for the writing activity. comparable reduces a text to NFC in lower case,
 * with blanks collapsed, no blank next to punctuation, and no end or opening marks. checkSpelling
 * accepts plain equality of those forms, or in German an Alignment whose total is zero, which only
 * Same and Substitute steps can give. Alignment fills an edit-cost table backwards from the ends;
 * best picks the cheapest step at any cell; letterDifferences follows those steps from the start
 * to list differing letters and digits. extraLetters gives each language's letter buttons.
 */
#include "activity_programs/spelling.h"

#include <algorithm>
#include <limits>

namespace lrv::activity {

namespace {

const QString kEndMarks = QStringLiteral(".!?\u2026");
const QString kOpeningMarks = QStringLiteral("\u00bf\u00a1");
// Punctuation that some write with a space before it (French) and others without.
const QString kSpacedBefore = QStringLiteral(".,!?;:\u2026\u00bb");
const QString kSpacedAfter = QStringLiteral("\u00ab\u00bf\u00a1");

bool isGerman(const QString& language) {
    // Case-insensitive here, while extraLetters matches the language name exactly.
    return language.compare(QLatin1String("German"), Qt::CaseInsensitive) == 0;
}

// The typed form of a German letter on a keyboard without it; empty for other letters.
QString substituteFor(QChar letter) {
    // Lowered first, so capital umlauts map too. The result is compared case-insensitively in
    // Alignment.
    switch (letter.toLower().unicode()) {
        case 0x00E4:
            return QStringLiteral("ae");
        case 0x00F6:
            return QStringLiteral("oe");
        case 0x00FC:
            return QStringLiteral("ue");
        case 0x00DF:
            return QStringLiteral("ss");
        default:
            return {};
    }
}

bool sameLetter(QChar a, QChar b) {
    return a == b || a.toLower() == b.toLower();
}

// What is left to compare once the forgiven differences are taken out.
QString comparable(const QString& text) {
    // NFC makes a precomposed and a decomposed accented letter equal. simplified trims the ends
    // and turns any run of blanks into one space.
    const QString nfc = text.normalized(QString::NormalizationForm_C).simplified();
    QString out;
    for (qsizetype i = 0; i < nfc.size(); ++i) {
        const QChar c = nfc[i];
        // Drops a blank before a kSpacedBefore mark or after a kSpacedAfter mark: "Bonjour !"
        // becomes "Bonjour!" and "« oui »" becomes "«oui»".
        if (c == QLatin1Char(' ') && ((i + 1 < nfc.size() && kSpacedBefore.contains(nfc[i + 1])) ||
                                      (!out.isEmpty() && kSpacedAfter.contains(out.back())))) {
            continue;
        }
        out += c;
    }
    // Strips end marks repeatedly, so "Ja?!" becomes "Ja". Any blank this uncovers goes too.
    while (!out.isEmpty() && (kEndMarks.contains(out.back()) || out.back() == QLatin1Char(' '))) {
        out.chop(1);
    }
    // Leading opening marks go the same way: "¿Qué?" becomes "Qué".
    while (!out.isEmpty() &&
           (kOpeningMarks.contains(out.front()) || out.front() == QLatin1Char(' '))) {
        out.remove(0, 1);
    }
    return out.toLower();
}

enum class Step { Same, Substitute, Wrong, Extra, Missing };

// The cheapest alignment of typed against right: cost[i][j] is the cost of aligning what follows
// typed[i] and right[j]; a step costs 1 unless the letters are the same (or a German substitute).
struct Alignment {
    // Keeps references to both texts, which must outlive the object. The table holds (n + 1) × (m
    // + 1) cells, filled completely by the constructor.
    Alignment(const QString& typed, const QString& right, bool german)
        : m_typed(typed),
          m_right(right),
          m_german(german),
          m_width(static_cast<size_t>(right.size()) + 1),
          m_cost((static_cast<size_t>(typed.size()) + 1) * m_width, 0) {
        const auto n = static_cast<int>(typed.size());
        const auto m = static_cast<int>(right.size());
        // Filled from the far corner, because each cell needs cells with a larger i or j. On the
        // border one text is used up, and each remaining character costs 1.
        for (int i = n; i >= 0; --i) {
            for (int j = m; j >= 0; --j) {
                if (i == n || j == m) {
                    at(i, j) = (n - i) + (m - j);
                    continue;
                }
                at(i, j) = cost(best(i, j), i, j);
            }
        }
    }

    // Cell (0, 0) is the cost of the whole texts; it is 0 only when every step was Same or
    // Substitute.
    int total() const { return m_cost[0]; }

    // The step taken from (i, j) on the cheapest way.
    Step best(int i, int j) const {
        const auto n = static_cast<int>(m_typed.size());
        const auto m = static_cast<int>(m_right.size());
        if (i == n) {
            return Step::Missing;
        }
        if (j == m) {
            return Step::Extra;
        }
        Step chosen = Step::Wrong;
        int lowest = std::numeric_limits<int>::max();
        // Only a strictly lower cost replaces the choice, so ties go to the earlier step in this
        // list: Same, then Substitute, Wrong, Missing, Extra.
        for (Step s : {Step::Same, Step::Substitute, Step::Wrong, Step::Missing, Step::Extra}) {
            const int c = cost(s, i, j);
            if (c < lowest) {
                lowest = c;
                chosen = s;
            }
        }
        return chosen;
    }

    const int& at(int i, int j) const {
        return m_cost[static_cast<size_t>(i) * m_width + static_cast<size_t>(j)];
    }

private:
    int& at(int i, int j) {
        return m_cost[static_cast<size_t>(i) * m_width + static_cast<size_t>(j)];
    }

    int cost(Step s, int i, int j) const {
        // Marks a step that cannot be taken; it loses to any real cost.
        constexpr int kNever = std::numeric_limits<int>::max() / 2;
        switch (s) {
            case Step::Same:
                return sameLetter(m_typed[i], m_right[j]) ? at(i + 1, j + 1) : kNever;
            case Step::Substitute: {
                // Only in German, when the right letter has a two-letter form and the typed text
                // holds those two letters at i. Typed "strasse" against "straße" takes "ss" for
                // "ß" at cost 0. The reverse has no such step.
                const QString sub = m_german ? substituteFor(m_right[j]) : QString();
                return !sub.isEmpty() && i + 2 <= m_typed.size() &&
                               m_typed.mid(i, 2).compare(sub, Qt::CaseInsensitive) == 0
                           ? at(i + 2, j + 1)
                           : kNever;
            }
            case Step::Wrong:
                return 1 + at(i + 1, j + 1);
            case Step::Extra:
                return 1 + at(i + 1, j);
            case Step::Missing:
                return 1 + at(i, j + 1);
        }
        return kNever;
    }

    const QString& m_typed;
    const QString& m_right;
    bool m_german;
    size_t m_width;
    std::vector<int> m_cost;
};

}  // namespace

SpellingCheck checkSpelling(const QString& typed, const QString& phrase, const QString& language) {
    const QString t = comparable(typed);
    const QString p = comparable(phrase);
    // An empty answer is wrong, even against an empty phrase.
    if (t.isEmpty()) {
        return {};
    }
    if (t == p) {
        return {true, false};
    }
    // Both texts are already lower case, so outside German a zero total means t == p; only German
    // substitutes reach this return.
    if (Alignment(t, p, isGerman(language)).total() == 0) {
        return {true, true};
    }
    return {};
}

std::vector<LetterDifference> letterDifferences(const QString& typed, const QString& right,
                                                const QString& language) {
    // Works on the NFC texts without comparable, so positions index those normalized strings. Case
    // is absorbed by Same, and blanks and punctuation are never reported.
    const QString t = typed.normalized(QString::NormalizationForm_C);
    const QString r = right.normalized(QString::NormalizationForm_C);
    const Alignment alignment(t, r, isGerman(language));
    std::vector<LetterDifference> found;
    int i = 0;
    int j = 0;
    const auto n = static_cast<int>(t.size());
    const auto m = static_cast<int>(r.size());
    // Each step moves i, j or both, so the walk ends once both texts are used up.
    while (i < n || j < m) {
        const Step step = alignment.best(i, j);
        switch (step) {
            case Step::Same:
                ++i;
                ++j;
                break;
            case Step::Substitute:
                i += 2;
                ++j;
                break;
            case Step::Wrong:
                // A swap is reported when either side is a letter or digit: "," typed for "a"
                // counts.
                if (t[i].isLetterOrNumber() || r[j].isLetterOrNumber()) {
                    found.push_back({LetterDifference::Kind::Wrong, i, j});
                }
                ++i;
                ++j;
                break;
            case Step::Extra:
                if (t[i].isLetterOrNumber()) {
                    found.push_back({LetterDifference::Kind::Extra, i, -1});
                }
                ++i;
                break;
            case Step::Missing:
                if (r[j].isLetterOrNumber()) {
                    found.push_back({LetterDifference::Kind::Missing, -1, j});
                }
                ++j;
                break;
        }
    }
    return found;
}

QStringList extraLetters(const QString& language) {
    const char* letters = "";
    if (language == QLatin1String("German")) {
        letters = "ä ö ü ß";
    } else if (language == QLatin1String("French")) {
        letters = "à â ç é è ê ë î ï ô ù û œ";
    } else if (language == QLatin1String("Spanish")) {
        letters = "á é í ó ú ñ ü ¿ ¡";
    } else if (language == QLatin1String("Italian")) {
        letters = "à è é ì ò ù";
    }
    // The literals are read as UTF-8 and split at blanks, one entry per letter button. Any other
    // language gives an empty list.
    return QString::fromUtf8(letters).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace lrv::activity
