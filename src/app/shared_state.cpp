/*
 * Holds the program's caption table and the variables shared across the program. Reading a caption
 * is range-checked: operator() throws CaptionRangeError, which callers such as the splash catch to
 * fall back, while orDefault never throws. resetSharedState returns each variable to its starting
 * value.
 */
#include "app/shared_state.h"

namespace lrv {

CaptionRangeError::CaptionRangeError(int n)
    : std::out_of_range("Subscript out of range (caption " + std::to_string(n) + ")") {}

QString CaptionArray::operator()(int n) const {
    if (n < 0 || n >= static_cast<int>(m_texts.size())) {
        throw CaptionRangeError(n);
    }
    return m_texts[static_cast<size_t>(n)];
}

// An index outside the table, or a text that is still empty, gives the fallback.
QString CaptionArray::orDefault(int n, const QString& fallback) const {
    const bool loaded = n >= 0 && n < static_cast<int>(m_texts.size());
    return loaded && !m_texts[static_cast<size_t>(n)].isEmpty() ? m_texts[static_cast<size_t>(n)]
                                                                : fallback;
}

// upper is the highest valid index: redim(150) makes 151 empty texts, 0 to 150, and any negative
// upper empties the table.
void CaptionArray::redim(int upper) {
    m_texts.assign(static_cast<size_t>(upper < 0 ? 0 : upper + 1), QString());
}

void CaptionArray::set(int n, const QString& text) {
    if (n < 0 || n >= static_cast<int>(m_texts.size())) {
        throw CaptionRangeError(n);
    }
    m_texts[static_cast<size_t>(n)] = text;
}

namespace modMain {

std::shared_ptr<const QByteArray> WaveBuffer;
std::vector<StudyItem> StudySet;
short StudyCount = 0;
QString CurrentUser;
CaptionArray Captions;
QString ProgramCode;
QString ProductTitle;
QString LearnerLanguage;
QString TargetLanguage;
QString AppDataDir;
QString InstalledSubjectsDir;
QString VirtualSubjectsDir;
short EditionLevel = 0;
QString LanguageCode;
bool VirtualSubjectsChanged = false;

// Each variable declared above goes back to empty, zero or false, matching its definition.
void resetSharedState() {
    WaveBuffer.reset();
    StudySet.clear();
    StudyCount = 0;
    CurrentUser.clear();
    Captions.clear();
    ProgramCode.clear();
    ProductTitle.clear();
    LearnerLanguage.clear();
    TargetLanguage.clear();
    AppDataDir.clear();
    InstalledSubjectsDir.clear();
    VirtualSubjectsDir.clear();
    EditionLevel = 0;
    LanguageCode.clear();
    VirtualSubjectsChanged = false;
}

}  // namespace modMain
}  // namespace lrv
