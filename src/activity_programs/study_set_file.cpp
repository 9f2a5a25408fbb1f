#include "activity_programs/study_set_file.h"

#include <QFile>

#include "app/edition.h"
#include "platform/services.h"

namespace lrv::activity {

namespace {

constexpr int kHeaderLines = 15;
constexpr int kMaxPhrases = 10;

[[noreturn]] void fail(StudySetError::Kind kind, const QString& path, const std::string& detail,
                       const QString& language = QString()) {
    StudySetError error(kind, path, detail);
    error.learnerLanguage = language;
    // The error carries the learner language only when the caller passes it, as the Damaged
    // failures do.
    throw error;
}

// The text between the first and the last quote: quotes inside are not doubled.
bool unquote(const QString& line, QString& value) {
    // Needs a quote at both ends; inner quotes are kept as they are. A line of just two quotes
    // gives an empty value.
    if (line.size() < 2 || !line.startsWith(QLatin1Char('"')) || !line.endsWith(QLatin1Char('"'))) {
        return false;
    }
    value = line.mid(1, line.size() - 2);
    return true;
}

// The lines of a text file without their CR LF (or LF).
QStringList fileLines(QFile& file) {
    // Read as UTF-8. The empty element left after a final newline is removed, but only one.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    return lines;
}

// A file beside the study set: its path with `extension` in place of ".txt".
QString besideStudySet(const QString& studySetPath, QLatin1String extension) {
    QString path = studySetPath;
    // Only a lowercase ".txt" ending is replaced: "set.txt" gives "set.keys", but "set.dat" gives
    // "set.dat.keys".
    if (path.endsWith(QLatin1String(".txt"))) {
        path.chop(4);
    }
    return path + extension;
}

}  // namespace

QString studyKeysPath(const QString& studySetPath) {
    return besideStudySet(studySetPath, QLatin1String(".keys"));
}

QString studyChoicesPath(const QString& studySetPath) {
    return besideStudySet(studySetPath, QLatin1String(".choices"));
}

QStringList readStudyChoices(const QString& path) {
    QFile file(path);
    // A missing file or one over 256 KiB gives no choices. Blank lines are skipped; the others are
    // kept untrimmed.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 256 * 1024) {
        return {};
    }
    QStringList choices;
    for (const QString& line : fileLines(file)) {
        if (!line.trimmed().isEmpty()) {
            choices << line;
        }
    }
    return choices;
}

std::vector<PhraseKey> readStudyKeys(const QString& path, size_t count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024) {
        return {};
    }
    const QStringList lines = fileLines(file);
    // There must be one key line per phrase, or there are no keys at all.
    if (size_t(lines.size()) != count) {
        return {};
    }
    std::vector<PhraseKey> keys;
    for (const QString& line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        // tab > 0 requires digits before the tab, so a missing tab or a tab in first place leaves
        // ok false. The text after the tab must not be empty. "12\tfile" gives {"file", 12}.
        const long long phrase = tab > 0 ? line.left(tab).toLongLong(&ok) : 0;
        if (!ok || tab + 1 >= line.size()) {
            return {};
        }
        keys.push_back({line.mid(tab + 1), phrase});
    }
    return keys;
}

QString studySetPath(const QString& argument) {
    // A name with no slash is joined to Get_Temp_Path's result, with no separator added.
    if (argument.contains(QLatin1Char('/'))) {
        return argument;
    }
    return modMain::Get_Temp_Path() + argument;
}

StudySetFile readStudySetFile(const QString& path) {
    using Kind = StudySetError::Kind;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        fail(Kind::Missing, path, "the study-set file cannot be read");
    }
    // A study set is a few kilobytes; anything far larger is not one.
    if (file.size() > 1024 * 1024) {
        fail(Kind::Foreign, path, "the file is far too large for a study set");
    }
    const QStringList lines = fileLines(file);
    if (lines.size() < 2 || !findEdition(lines[1])) {
        fail(Kind::Foreign, path, "line 2 is no program code of this course");
    }
    // Read before the header check, so that Damaged errors can report the language.
    const QString language = lines.size() > 3 ? lines[3] : QString();
    if (lines.size() < kHeaderLines) {
        fail(Kind::Damaged, path, "the header is incomplete", language);
    }
    StudySetFile set;
    set.path = path;
    set.programCode = lines[1];
    set.productTitle = lines[2];
    set.learnerLanguage = lines[3];
    set.targetLanguage = lines[4];
    set.student = lines[5];
    set.subject = lines[6];
    set.userDatabase = lines[8];
    bool ok = false;
    const int count = lines[7].toInt(&ok);
    if (!ok || count < 1 || count > kMaxPhrases) {
        fail(Kind::Damaged, path, "line 8 is no number of phrases from 1 to 10", language);
    }
    for (int i = 9; i < 14; ++i) {
        if (lines[i] != QLatin1String("EMPTY")) {
            fail(Kind::Damaged, path, "lines 10 to 14 must read EMPTY", language);
        }
    }
    // Only the level is trimmed before it is read; the other header lines are taken as they stand.
    set.level = lines[14].trimmed().toInt(&ok);
    if (!ok || set.userDatabase.isEmpty()) {
        fail(Kind::Damaged, path, "the level or the user database is missing", language);
    }
    // The file must have exactly 15 lines plus four per phrase; 3 phrases need 27 lines.
    if (lines.size() != kHeaderLines + 4 * count) {
        fail(Kind::Damaged, path, "the number of phrase lines does not match line 8", language);
    }
    for (int n = 0; n < count; ++n) {
        StudyPhrase phrase;
        QString* fields[] = {&phrase.phrase, &phrase.translation, &phrase.translation2,
                             &phrase.soundFile};
        for (int k = 0; k < 4; ++k) {
            // Each phrase is four lines, in order: phrase, translation, second translation, sound
            // file.
            if (!unquote(lines[kHeaderLines + 4 * n + k], *fields[k])) {
                fail(Kind::Damaged, path, "a phrase line is not in double quotes", language);
            }
        }
        set.phrases.push_back(phrase);
    }
    // Keys and choices are read last, from the files beside the set, and may come back empty.
    set.keys = readStudyKeys(studyKeysPath(path), set.phrases.size());
    set.furtherChoices = readStudyChoices(studyChoicesPath(path));
    return set;
}

}  // namespace lrv::activity
