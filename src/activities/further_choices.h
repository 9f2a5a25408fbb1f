#pragma once
// Further translations for a study set, so that an activity can offer four choices for every
// phrase even when the set has fewer than four translations: texts that are no right answer to
// any phrase of the set, each once (case and blanks aside).

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace lrv {

class FurtherChoices {
public:
    struct Phrase {
        QString phrase;
        QString translation;
        QString translation2;
    };
    static constexpr int kWrongChoices = 3;

    explicit FurtherChoices(const std::vector<Phrase>& set);

    // Whether every phrase of the set has kWrongChoices wrong choices among the set's other
    // translations and the further ones taken.
    bool enough() const;
    // Takes `translation` of `phrase` (a phrase outside the set) unless it could be right for a
    // phrase of the set or was taken already; returns whether it was taken.
    bool offer(const QString& phrase, const QString& translation);
    // The translations taken, in the order they were offered.
    const QStringList& taken() const { return m_taken; }

    // Two texts are the same choice when their keys are equal.
    static QString key(const QString& text);

private:
    int m_fewestInSet = kWrongChoices;  // the fewest wrong choices the set gives a phrase
    QSet<QString> m_phrases;            // the set's phrases
    QSet<QString> m_used;               // the set's translations and the texts taken
    QStringList m_taken;
};

}  // namespace lrv
