#include "data/schema.h"

#include <filesystem>

#include "data/answers.h"
#include "data/connection_string.h"

namespace lrv::data {
namespace {

// Every table has an INTEGER PRIMARY KEY AUTOINCREMENT: keys are never reused and scans in key
// order give the insertion order. Tables whose rows have no visible number get a hidden key
// "rowKey" as their LAST column, so that positions of the visible columns stay as they are.
// Flags (bL...) hold 0 or 1, so "bL3 = True" finds them.

constexpr const char* kLevels =
    "bL1 INTEGER NOT NULL DEFAULT 0 CHECK (bL1 IN (0, 1)),"
    "bL2 INTEGER NOT NULL DEFAULT 0 CHECK (bL2 IN (0, 1)),"
    "bL3 INTEGER NOT NULL DEFAULT 0 CHECK (bL3 IN (0, 1)),"
    "bL4 INTEGER NOT NULL DEFAULT 0 CHECK (bL4 IN (0, 1)),"
    "bL5 INTEGER NOT NULL DEFAULT 0 CHECK (bL5 IN (0, 1)),";

constexpr const char* kHiddenKey = "rowKey INTEGER PRIMARY KEY AUTOINCREMENT";

std::string templateSchema() {
    std::string sql;
    sql +=
        "CREATE TABLE tblCaptions (English TEXT, Spanish TEXT, " + std::string(kHiddenKey) + ");";
    sql += "CREATE TABLE tblSystemMessages (English TEXT, Spanish TEXT, link TEXT, " +
           std::string(kLevels) + kHiddenKey + ");";
    sql += "CREATE TABLE tblTips (";
    for (const char* code :
         {"lrvspa", "lrvfre", "lrvger", "lrvita", "lrveng", "lrvfra", "lrvale", "lrvito"}) {
        sql += std::string(code) + " TEXT NOT NULL DEFAULT '', ";
    }
    sql += std::string(kHiddenKey) + ");";
    sql += "CREATE TABLE tblMenu (English TEXT, Spanish TEXT, link TEXT, " + std::string(kLevels) +
           kHiddenKey + ");";
    sql +=
        "CREATE TABLE tblUsers (pkStudentID INTEGER PRIMARY KEY AUTOINCREMENT, tFirstname TEXT, "
        "tLastname TEXT, tPassword TEXT, nIcon INTEGER);"
        // Dates and times are ISO texts: nDate "YYYY-MM-DD", nTime "HH:MM:SS".
        "CREATE TABLE tblscores (pkScoreID INTEGER PRIMARY KEY AUTOINCREMENT, tName TEXT, "
        "tActivity TEXT, tSubject TEXT, textScore TEXT, numberScore NUMERIC, nDate TEXT, "
        "nTime TEXT);"
        "CREATE INDEX idxScoresName ON tblscores (tName);"
        "CREATE INDEX idxScoresActivity ON tblscores (tActivity);"
        "CREATE INDEX idxScoresSubject ON tblscores (tSubject);"
        // Each name once, in the order of its first score.
        "CREATE VIEW qryActivities AS SELECT tActivity FROM tblscores WHERE tActivity IS NOT NULL "
        "GROUP BY tActivity ORDER BY min(rowid);"
        "CREATE VIEW qrySubjects AS SELECT tSubject FROM tblscores WHERE tSubject IS NOT NULL "
        "GROUP BY tSubject ORDER BY min(rowid);";
    // One row per phrase answered in an activity (data/answers.h).
    sql += kAnswersSchema;
    return sql;
}

std::string schemaOf(DatabaseKind kind) {
    switch (kind) {
        case DatabaseKind::Template:
        case DatabaseKind::User:
            return templateSchema();
        case DatabaseKind::InstalledSubject:
            // bsound last: the other columns are read without touching the sound's pages.
            return "CREATE TABLE tblProperties (tProgramCode TEXT, tTitle TEXT, tDescription "
                   "TEXT, tVersion TEXT, " +
                   std::string(kHiddenKey) +
                   ");"
                   "CREATE TABLE tblPhrases (pkPhraseNo INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "tPhrase TEXT, tTranslation TEXT, tTranslation2 TEXT, bsound BLOB);"
                   // Rows with their sounds fill a page each; this index holds only the keys,
                   // so counting or listing the keys of a large subject reads few pages.
                   "CREATE INDEX idxPhrasesNo ON tblPhrases (pkPhraseNo);";
        case DatabaseKind::VirtualSubject:
            return "CREATE TABLE tblParents (nParent INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "tParentName TEXT);"
                   "CREATE TABLE tblPhrases (pkPhraseNo INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "fkParent INTEGER, tfilename TEXT, nPhraseNo INTEGER, tPhrase TEXT, "
                   "tTranslation TEXT, tTranslation2 TEXT);"
                   "CREATE INDEX idxPhrasesParent ON tblPhrases (fkParent);";
        case DatabaseKind::ActivityConfig:
            return "CREATE TABLE tblImages (pkImageID INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "bEnglish BLOB, bSpanish BLOB);";
    }
    throw DbError(errc::kMisuse, "Unknown kind of database.");
}

}  // namespace

const char* passwordFor(DatabaseKind kind) {
    switch (kind) {
        case DatabaseKind::InstalledSubject:
        case DatabaseKind::VirtualSubject:
            return kSubjectPassword;
        default:
            return kTemplatePassword;
    }
}

void createSchema(Connection& connection, DatabaseKind kind) {
    Transaction transaction(connection);
    connection.execute(schemaOf(kind));
    transaction.commit();
}

void createDatabase(const std::string& path, DatabaseKind kind) {
    createDatabase(path, passwordFor(kind));
    try {
        Connection connection(makeConnectionString(path, passwordFor(kind)));
        createSchema(connection, kind);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        throw;
    }
}

}  // namespace lrv::data
