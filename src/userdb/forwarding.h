#pragma once
// Forwarding the rows that activities write into this machine's Users.dat (scores, and the
// answers per phrase of tblAnswers) to the classroom server. Each row goes exactly once: it carries
// a key made from its own content, which the server stores once (a repeated send does nothing), and
// it is marked in Users.dat (table tblForwarded) only after the server has committed it. A crash
// between the two sends it again, harmlessly. Rows travel in batches, one server transaction
// each, and a pass marks what it sent in one local transaction. Rows stay in Users.dat in any
// case.
//
// The tables forwarded are listed in one place (forwardScores in forwarding.cpp): a further
// table of Users.dat goes the same way with its own row reader and server call.

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "userdb/server/classroom_server.h"

namespace lrv::userdb {

// The session tokens of the students logged in on this machine, by folded full name. A row
// travels only with its student's token; the rows of anyone else wait in Users.dat for that
// student's next login here.
using SessionTokens = std::map<std::string, std::string>;

// One row of the file as the import reports it, or as a row set aside.
struct RowNote {
    std::string table;  // tblscores or tblAnswers
    long long localKey = 0;
    QString reason;
};

// Every score row of Users.dat at `path`, ready to travel, with its student's folded name;
// the file is only read. Rows that cannot be read are noted in `unreadable`.
struct ScoreRow {
    long long localKey = 0;
    std::string nameKey;
    ServerScore score;
};
struct AnswerRow {
    long long localKey = 0;
    std::string nameKey;
    ServerAnswer answer;
};
std::vector<ScoreRow> readScoreRows(const QString& path, std::vector<RowNote>& unreadable);
// Every answer row (tblAnswers) of that file; none when the file has no such table.
std::vector<AnswerRow> readAnswerRows(const QString& path, std::vector<RowNote>& unreadable);

// Why the server would refuse `row` (a NUL, text that is not UTF-8, a text beyond its bound);
// "" when it is fit to send.
QString unfitReason(const ServerScore& row);
QString unfitReason(const ServerAnswer& row);

struct ForwardResult {
    int sent = 0;          // stored by the server now
    int alreadyThere = 0;  // the server had them (a repeat after a crash, or an import)
    int waiting = 0;       // of a student with no session here: kept, sent after their login
    int refused = 0;       // set aside now, each with its reason
    bool failed = false;   // the server could not be reached; the rest waits for the next pass
    QString error;
    std::vector<std::string> ended;  // names whose token the server no longer knows
};

// Rows sent in one server statement and transaction. Large enough that a pass after days
// without the server waits for a few commits, not thousands; small enough that one statement
// stays short.
inline constexpr int kForwardBatchRows = 100;

// Sends every score row and then every answer row of `path` that is neither marked sent nor
// set aside, in stored order, `batchRows` at a time, each batch in one server transaction;
// then marks what the server committed, in one local transaction (also when the server failed
// midway). A row that cannot be read, does not fit, or that the server refuses is set aside
// (table tblForwardRefused, with the reason) and the others go on. `afterSend` runs after each
// batch is sent, before anything of the pass is marked (a test seam for crashes).
ForwardResult forwardScores(const QString& path, ClassroomServer& server,
                            const SessionTokens& tokens,
                            const std::function<void()>& afterSend = {},
                            int batchRows = kForwardBatchRows);

// The rows set aside so far, with the reasons.
std::vector<RowNote> setAsideRows(const QString& path);

// A row set aside as the administrator sees it: whose it is, what (activity and subject of a
// score; subject file and phrase of an answer), when, and why the server would not take it.
// Texts as stored, a NUL shown as U+FFFD; empty where the row itself is gone.
struct SetAsideRow {
    RowNote note;
    QString student;
    QString activity;  // "" for an answer
    QString subject;   // the subject, or an answer's subject file
    int phrase = 0;    // an answer's phrase; 0 for a score
    QString date;
    QString time;
};
std::vector<SetAsideRow> setAsideDetails(const QString& path);

// Moves the rows of `formerName` not sent yet, written before `renamedAt` (seconds since 1970,
// UTC), to `newName`: the student was renamed on another machine.
void carryRenamedRows(const QString& path, const std::string& formerName,
                      const std::string& newName, long long renamedAt);

}  // namespace lrv::userdb
