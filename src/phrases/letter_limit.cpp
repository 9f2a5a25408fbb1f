#include "phrases/letter_limit.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace lrv::phrases {

namespace {
// Positions (in code units) of the boundaries between letters, 0 and the end included.
std::vector<int> letterBoundaries(const QString& text) {
    std::vector<int> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0) {
        bounds.push_back(static_cast<int>(finder.position()));
    }
    if (bounds.back() != text.size()) {
        bounds.push_back(static_cast<int>(text.size()));
    }
    return bounds;
}
}  // namespace

int letterCount(const QString& text) {
    return static_cast<int>(letterBoundaries(text).size()) - 1;
}

QValidator::State LetterLimit::validate(QString& input, int& pos) const {
    const std::vector<int> bounds = letterBoundaries(input);
    const int excess = static_cast<int>(bounds.size()) - 1 - m_limit;
    if (excess <= 0) {
        return Acceptable;
    }
    // What was just typed or pasted ends at the cursor: cut the excess letters before it.
    const auto atCursor = std::upper_bound(bounds.begin(), bounds.end(), pos) - 1;
    const int cursorLetter = static_cast<int>(atCursor - bounds.begin());
    const int cutLetters = std::min(excess, cursorLetter);
    const int to = *atCursor;
    const int from = bounds[static_cast<size_t>(cursorLetter - cutLetters)];
    input.remove(from, to - from);
    pos = from;
    // Nothing before the cursor to cut (cannot happen for typing): refuse the change.
    return cutLetters < excess ? Invalid : Acceptable;
}

void LetterLimit::setText(QLineEdit& box, const QString& text) {
    m_limit = std::max(m_design, letterCount(text));
    box.setText(text);
}

}  // namespace lrv::phrases
