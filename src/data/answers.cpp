/*
 * Writes one row per answered phrase and renames a student in both result tables; each call first
 * makes sure tblAnswers exists.
 */
#include "data/answers.h"

namespace lrv::data {

void ensureAnswersTable(Connection& connection) {
    // The one-argument execute runs every statement of the text in turn, so both the table and the
    // index are created.
    connection.execute(kAnswersSchema);
}

void addAnswers(Connection& connection, const std::vector<AnswerRow>& rows) {
    ensureAnswersTable(connection);
    for (const AnswerRow& row : rows) {
        connection.execute(
            "INSERT INTO tblAnswers (tName, tSubjectFile, nPhrase, bRight, nDate, nTime) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {row.name, row.subjectFile, row.phrase, static_cast<long long>(row.right ? 1 : 0),
             row.date, row.time});
    }
}

void renameStudentRows(Connection& connection, const std::string& oldName,
                       const std::string& newName) {
    ensureAnswersTable(connection);
    // tblscores is not created here and must already exist.
    connection.execute("UPDATE tblscores SET tName = ? WHERE tName = ?", {newName, oldName});
    connection.execute("UPDATE tblAnswers SET tName = ? WHERE tName = ?", {newName, oldName});
}

}  // namespace lrv::data
