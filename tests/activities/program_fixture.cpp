/*
 * Sets up a test folder whose Users.dat holds one user, writes a study set through the main menu's
 * own writer with a short WAV sound per phrase, and opens an activity window on it with a fixed
 * score clock. SetUp must run before writeStudySet, because the sound and study files go under the
 * folders it makes. The study set, its count and the current user are shared globals:
 * writeStudySet assigns them and Write_Study_File reads them. rows and label read back query
 * results and label texts for the tests.
 */
#include "activities/program_fixture.h"

#include <QFile>

#include "activities/study_set.h"
#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "lrv-content/content_builder.h"

namespace lrv::test {

void ProgramFixture::SetUp() {
    AppFixture::SetUp();
    // usersPath appends the file name straight onto AppDataDir, so AppDataDir has to be set before
    // the database is made.
    AppDataDir = makeFolder(QStringLiteral("appdata"));
    // The database holds the single user whose full name writeStudySet later assigns to
    // CurrentUser.
    content::makeUserDatabase(usersPath().toStdString(), {{"Ana", "Díaz", "", 1}});
}

void ProgramFixture::TearDown() {
    // Study files go first, while the base fixture's folders are still in place.
    modMain::Delete_Study_Files();
    AppFixture::TearDown();
}

QString ProgramFixture::usersPath() const {
    return AppDataDir + "Users.dat";
}

void ProgramFixture::writeStudySet(const std::vector<StudyPair>& phrases, const QString& taught,
                                   const QString& learner, int soundSamples) {
    ProgramCode = QStringLiteral("lrvger");
    ProductTitle = QStringLiteral("Lorvanta German");
    LearnerLanguage = learner;
    TargetLanguage = taught;
    CurrentUser = QStringLiteral("Ana Díaz");
    modMain::StudySubjectText = QStringLiteral("At Home");
    EditionLevel = 2;
    // Items are 1-based and slot 0 stays empty, so the 11 slots hold at most ten phrases.
    StudySet.assign(11, StudyItem{});
    for (size_t n = 1; n <= phrases.size(); ++n) {
        StudyItem& item = StudySet[n];
        item.position = int(n);
        item.phrase = QString::fromUtf8(phrases[n - 1].phrase);
        item.translation = QString::fromUtf8(phrases[n - 1].translation);
        item.soundFile = modMain::studySoundFilePath(int(n));
        item.subjectFile = QStringLiteral("s.ger");
        // Phrase n is keyed as number 100 + n of the one subject file; the third phrase, for
        // example, is 103.
        item.phraseNo = 100 + int(n);
        const content::Bytes wav = content::tinyWav(soundSamples);
        QFile f(item.soundFile);
        // A failed ASSERT returns from writeStudySet only, so the study file is then never
        // written.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(wav.data()), qint64(wav.size()));
    }
    // StudyCount is set after the loop, which fills exactly the first phrases.size() slots.
    StudyCount = short(phrases.size());
    modMain::Write_Study_File();
}

std::unique_ptr<activity::ActivityWindow> ProgramFixture::openStudySet(
    const activity::ActivityFactory& make) {
    // Every opened window gets the same fixed clock, so the date and time columns of its rows can
    // be compared as literals.
    return activity::openActivity(modMain::studySetFileName(), [&](activity::StudySetFile set) {
        auto w = make(std::move(set));
        w->clock = [] { return QDateTime(QDate(2026, 12, 12), QTime(21, 5, 9)); };
        return w;
    });
}

std::vector<std::string> ProgramFixture::rows(const char* sql,
                                              const std::vector<const char*>& fields) {
    data::Connection c(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    data::Recordset rs(c, sql);
    std::vector<std::string> out;
    while (!rs.eof()) {
        std::string line;
        for (const char* f : fields) {
            // line.empty() decides the separator, so a first field with empty text also leaves the
            // second field without a leading '|'.
            line += (line.empty() ? "" : "|") + rs.field(f).text();
        }
        out.push_back(line);
        rs.moveNext();
    }
    return out;
}

QString ProgramFixture::label(QWidget& w, const char* name) {
    auto* l = w.findChild<QLabel*>(QLatin1String(name));
    // A missing label yields "<no name>" instead of a null dereference, and a failed comparison
    // then shows which label was absent.
    return l != nullptr ? l->text() : QStringLiteral("<no %1>").arg(name);
}

QLabel* ProgramFixture::labelWidget(QWidget& w, const char* name) {
    return w.findChild<QLabel*>(QLatin1String(name));
}

}  // namespace lrv::test
