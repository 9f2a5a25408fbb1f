/*
 * Writes an activity's result into the student's user database: one tblscores row, plus the answer
 * rows that answerRows builds from the study set's keys. The score goes in both as text and as a
 * rounded percentage. Both kinds of row are written inside one transaction that is committed only
 * at the end. Date and time are formatted once, so the score row and its answer rows carry the
 * same stamp.
 */
#include "activity_programs/score_row.h"

#include <stdexcept>

#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"

namespace lrv::activity {

namespace {

// The answer rows of a session; none when the study set has no keys for its phrases.
std::vector<data::AnswerRow> answerRows(const StudySetFile& set, const Score& score,
                                        const std::string& date, const std::string& time) {
    std::vector<data::AnswerRow> rows;
    // Keys must pair one to one with phrases; readStudyKeys returns none on a count mismatch,
    // which leads here to no rows.
    if (set.keys.size() != set.phrases.size()) {
        return rows;
    }
    // Bounded by both vectors; phrases with no answer (nullopt) get no row.
    for (size_t i = 0; i < score.answers.size() && i < set.keys.size(); ++i) {
        if (score.answers[i].has_value()) {
            rows.push_back({set.student.toStdString(), set.keys[i].subjectFile.toStdString(),
                            set.keys[i].phrase, *score.answers[i], date, time});
        }
    }
    return rows;
}

}  // namespace

void writeScoreRow(const StudySetFile& set, const QString& activity, const Score& score,
                   const QDateTime& when) {
    // Guards the division by total in numberScore below.
    if (score.total < 1) {
        throw std::runtime_error("an activity without phrases has no score");
    }
    const std::string date = when.date().toString(Qt::ISODate).toStdString();
    const std::string time = when.time().toString(QStringLiteral("HH:mm:ss")).toStdString();
    data::Connection connection(
        data::makeConnectionString(set.userDatabase.toStdString(), data::kTemplatePassword));
    // The score and its answers are saved together or not at all.
    data::Transaction transaction(connection);
    // No row matches: the recordset only serves to add one.
    data::Recordset scores(connection, "SELECT * FROM tblscores WHERE pkScoreID = 0");
    // Nothing is written here until update.
    scores.addNew();
    scores.setText("tName", set.student.toStdString());
    scores.setText("tActivity", activity.toStdString());
    scores.setText("tSubject", set.subject.toStdString());
    scores.setText("textScore",
                   QStringLiteral("%1/%2").arg(score.right).arg(score.total).toStdString());
    // Percentage rounded half up: 2 of 3 gives (200 + 1) / 3 = 67, and 1 of 3 gives (100 + 1) / 3
    // = 33.
    scores.setNumber("numberScore", (score.right * 100 + score.total / 2) / score.total);
    scores.setText("nDate", date);
    scores.setText("nTime", time);
    scores.update();
    scores.close();
    const std::vector<data::AnswerRow> answers = answerRows(set, score, date, time);
    if (!answers.empty()) {
        data::addAnswers(connection, answers);
    }
    // Reached only when nothing above threw.
    transaction.commit();
    connection.close();
}

}  // namespace lrv::activity
