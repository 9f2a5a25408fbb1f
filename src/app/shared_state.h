#pragma once
// The process-wide state of the program: set once at start-up, read everywhere.
// Only the window thread touches it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lrv {

// One phrase of a study set.
struct StudyItem {
    QString subjectFile;  // installed subject the phrase comes from
    int position = 0;     // slot in the study set, from 1
    QString phrase;
    QString translation;
    QString translation2;
    QString soundFile;  // temporary WAVE file of the slot
    int phraseNo = 0;
};

// Caption texts, addressed like an array with bounds 0 to N + 1: Captions(n).
// Reading outside the bounds (or before loading) throws CaptionRangeError.
class CaptionRangeError : public std::out_of_range {
public:
    explicit CaptionRangeError(int n);
};

class CaptionArray {
public:
    QString operator()(int n) const;
    // Caption n, or `fallback` when it is not loaded or empty (texts shown before the captions
    // are read, or with a template older than the caption).
    QString orDefault(int n, const QString& fallback) const;
    // Sizes to bounds 0..upper, discarding what was there.
    void redim(int upper);
    void set(int n, const QString& text);
    bool isSized() const { return !m_texts.empty(); }
    int upperBound() const { return static_cast<int>(m_texts.size()) - 1; }
    void clear() { m_texts.clear(); }

private:
    std::vector<QString> m_texts;
};

namespace modMain {

// Bytes of the last WAVE resource played from memory; shared so that a playing sound keeps it.
extern std::shared_ptr<const QByteArray> WaveBuffer;
extern std::vector<StudyItem> StudySet;  // index 0 unused: slots run from 1
extern short StudyCount;
extern QString CurrentUser;
extern CaptionArray Captions;
extern QString ProgramCode;
extern QString ProductTitle;
extern QString LearnerLanguage;
extern QString TargetLanguage;
extern QString AppDataDir;
extern QString InstalledSubjectsDir;
extern QString VirtualSubjectsDir;
extern short EditionLevel;
extern QString LanguageCode;
extern bool VirtualSubjectsChanged;

// Back to the state of a fresh process (tests start each case from here).
void resetSharedState();

}  // namespace modMain

// Most code reads the shared state by its plain names.
using namespace modMain;

}  // namespace lrv
