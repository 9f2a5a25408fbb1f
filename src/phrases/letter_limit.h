#pragma once
// A limit on the letters of a text box. It counts letters as the user sees them (a letter with
// its accents is one, whatever its bytes), where a plain maximum length counts code units.
// Text typed or pasted beyond the limit is cut off where it was inserted, so the box never holds
// more letters than the limit; a text that a window put into the box itself may be longer, and the
// limit then grows to it so that nothing of it is lost.

#include <QLineEdit>
#include <QValidator>

namespace lrv::phrases {

// The letters of a text (grapheme clusters).
int letterCount(const QString& text);

class LetterLimit : public QValidator {
    Q_OBJECT
public:
    LetterLimit(int limit, QObject* parent) : QValidator(parent), m_limit(limit), m_design(limit) {}

    int limit() const { return m_limit; }
    State validate(QString& input, int& pos) const override;

    // Puts `text` into `box` (which uses this limit), first raising the limit to the text's
    // letters when it is longer than the designed limit.
    void setText(QLineEdit& box, const QString& text);

private:
    int m_limit;
    int m_design;
};

}  // namespace lrv::phrases
