#pragma once
// The study-set file as an activity program reads it: 15 header lines and four lines per
// phrase, each line ended by CR LF (a bare LF is accepted too).

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace lrv::activity {

struct StudyPhrase {
    QString phrase;
    QString translation;
    QString translation2;
    QString soundFile;
};

// Which phrase of which installed subject a phrase of the study set is.
struct PhraseKey {
    QString subjectFile;
    long long phrase = 0;
};

struct StudySetFile {
    QString path;
    QString programCode;
    QString productTitle;
    QString learnerLanguage;
    QString targetLanguage;
    QString student;       // line 6: tName of the score row
    QString subject;       // line 7: tSubject of the score row
    QString userDatabase;  // line 9
    int level = 0;
    std::vector<StudyPhrase> phrases;
    // From the keys file beside it, one per phrase; empty when there is none or it does not fit
    // the phrases (answers per phrase are then not recorded).
    std::vector<PhraseKey> keys;
    // From the choices file beside it: further translations of the course to offer as wrong
    // choices, the likeliest first; empty when there is none.
    QStringList furtherChoices;
};

// Why a study-set file cannot be used.
class StudySetError : public std::runtime_error {
public:
    enum class Kind { Missing, Damaged, Foreign };
    StudySetError(Kind kind, const QString& path, const std::string& detail)
        : std::runtime_error(detail), m_kind(kind), m_path(path) {}
    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }
    // The learner language of the header when it could be read, else empty.
    QString learnerLanguage;

private:
    Kind m_kind;
    QString m_path;
};

// Where the file named on the command line lies: a bare name is looked for in the temporary
// folder, a path is taken as it is.
QString studySetPath(const QString& argument);

// The keys file of a study set: its path with ".keys" in place of ".txt".
QString studyKeysPath(const QString& studySetPath);
// The keys of `count` phrases: lines "<number><TAB><subject file>". Empty when the file is missing
// or any line does not fit (a number, a TAB, a name; exactly `count` lines).
std::vector<PhraseKey> readStudyKeys(const QString& path, size_t count);

// The choices file of a study set: its path with ".choices" in place of ".txt".
QString studyChoicesPath(const QString& studySetPath);
// Its lines, blank ones left out; empty when the file is missing or far too large.
QStringList readStudyChoices(const QString& path);

// Reads and checks a study-set file. Throws StudySetError: Missing when it cannot be read,
// Foreign when line 2 is no program code of this course, Damaged for any other fault (too few
// or too many lines, a count that is no number from 1 to 10, lines 10 to 14 not "EMPTY", a
// phrase line not in double quotes, no user database).
StudySetFile readStudySetFile(const QString& path);

}  // namespace lrv::activity
