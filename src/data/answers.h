#pragma once
// Answers per phrase: one row of tblAnswers in the user database for every phrase a student
// answered in an activity, which the review set is chosen from. The table is created when it is
// first needed, so user databases made before it existed keep working.

#include <string>
#include <vector>

#include "data/connection.h"

namespace lrv::data {

// The table and the index that serves the reading of one student's answers phrase by phrase.
inline constexpr const char* kAnswersSchema =
    "CREATE TABLE IF NOT EXISTS tblAnswers (pkAnswerID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "tName TEXT, tSubjectFile TEXT, nPhrase INTEGER, bRight INTEGER, nDate TEXT, nTime TEXT);"
    "CREATE INDEX IF NOT EXISTS idxAnswersDue ON tblAnswers (tName, tSubjectFile, nPhrase, "
    "pkAnswerID, bRight, nDate, nTime);";

// Creates tblAnswers and its index when they are missing. Throws DbError.
void ensureAnswersTable(Connection& connection);

struct AnswerRow {
    std::string name;         // tName: the student's full name, as tblscores holds it
    std::string subjectFile;  // tSubjectFile: the installed subject's file name, no folder
    long long phrase = 0;     // nPhrase: pkPhraseNo in that subject
    bool right = false;       // bRight: 1 or 0
    std::string date;         // nDate "YYYY-MM-DD"
    std::string time;         // nTime "HH:MM:SS"
};

// Adds the rows in their order (creating the table when missing); the caller chooses the
// transaction. Throws DbError.
void addAnswers(Connection& connection, const std::vector<AnswerRow>& rows);

// Moves the scores and answers recorded under `oldName` to `newName` (a profile renamed).
// Throws DbError.
void renameStudentRows(Connection& connection, const std::string& oldName,
                       const std::string& newName);

}  // namespace lrv::data
