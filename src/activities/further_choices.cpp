/*
 * Turns the set's phrases and translations into case-folded, blank-folded keys. It then counts the
 * fewest wrong choices the set itself gives any phrase, and after that accepts outside
 * translations one by one until enough() holds. For an empty set the count stays at kWrongChoices,
 * so no outside text is needed.
 */
#include "activities/further_choices.h"

#include <algorithm>

namespace lrv {

QString FurtherChoices::key(const QString& text) {
    return text.simplified().toCaseFolded();
}

FurtherChoices::FurtherChoices(const std::vector<Phrase>& set) {
    for (const Phrase& p : set) {
        m_phrases.insert(key(p.phrase));
        m_used.insert(key(p.translation));
        m_used.insert(key(p.translation2));
    }
    m_used.remove(QString());
    for (const Phrase& asked : set) {
        // Right for it: its translations and those of any phrase of the set that reads the same.
        QSet<QString> right;
        for (const Phrase& p : set) {
            if (&p == &asked || key(p.phrase) == key(asked.phrase)) {
                right << key(p.translation) << key(p.translation2);
            }
        }
        QSet<QString> wrong;
        for (const Phrase& p : set) {
            if (!key(p.translation).isEmpty() && !right.contains(key(p.translation))) {
                wrong.insert(key(p.translation));
            }
        }
        // Example: two phrases with different single translations each have one wrong choice, so
        // m_fewestInSet becomes 1 and two taken texts make enough() true.
        m_fewestInSet = std::min(m_fewestInSet, int(wrong.size()));
    }
}

bool FurtherChoices::enough() const {
    return m_fewestInSet + m_taken.size() >= kWrongChoices;
}

bool FurtherChoices::offer(const QString& phrase, const QString& translation) {
    const QString text = key(translation);
    // A translation of a phrase that reads like one in the set is refused, since it could be right
    // for that phrase.
    if (text.isEmpty() || m_used.contains(text) || m_phrases.contains(key(phrase))) {
        return false;
    }
    m_used.insert(text);
    m_taken << translation;
    return true;
}

}  // namespace lrv
