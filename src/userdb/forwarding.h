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
#include <string>
#include <vector>

#include "userdb/server/classroom_server.h"

namespace lrv::userdb {

// Every score row of Users.dat at `path`, ready to travel; the file is only read.
std::vector<ServerScore> readScoreRows(const QString& path);
// Every answer row (tblAnswers) of that file; none when the file has no such table.
std::vector<ServerAnswer> readAnswerRows(const QString& path);

struct ForwardResult {
    int sent = 0;          // stored by the server now
    int alreadyThere = 0;  // the server had them (a repeat after a crash, or an import)
    int unknown = 0;       // of a profile the server does not know: kept, tried again later
    bool failed = false;   // the server could not be reached; the rest waits for the next pass
    QString error;
};

// Rows sent in one server statement and transaction. Large enough that a pass after days
// without the server waits for a few commits, not thousands; small enough that one statement
// stays short.
inline constexpr int kForwardBatchRows = 100;

// Sends every score row and then every answer row of `path` not marked yet, in stored order,
// `batchRows` at a time, each batch in one server transaction; then marks what the server
// committed, in one local transaction (also when the server failed midway). `afterSend` runs
// after each batch is sent, before anything of the pass is marked (a test seam for crashes).
ForwardResult forwardScores(const QString& path, ClassroomServer& server,
                            const std::function<void()>& afterSend = {},
                            int batchRows = kForwardBatchRows);

}  // namespace lrv::userdb
