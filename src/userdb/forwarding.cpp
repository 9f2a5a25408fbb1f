/*
 * Forwards the score and answer rows of a machine's SQLite Users.dat to the classroom server and
 * records in that file what became of each row. forwardScores creates the tables tblForwarded and
 * tblForwardRefused, reads only the rows absent from both, and passes each table to forwardRows.
 * forwardRows drops rows without a session token, sets aside unfit rows, sends the rest in batches
 * and collects one Mark per settled row. forwardScores then writes every Mark in a single local
 * transaction. The other public functions read rows without marking them, report the rows set
 * aside, or rename a student's unsent rows.
 */
#include "userdb/forwarding.h"

#include <QDateTime>
#include <algorithm>
#include <span>

#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "data/row_reader.h"
#include "data/sha256.h"
#include "userdb/classroom.h"

namespace lrv::userdb {

namespace {

// The primary key (tTable, nKey) lets a row be marked only once per table, and INSERT OR IGNORE in
// forwardScores relies on that to skip a repeat.
constexpr const char* kMarkTable =
    "CREATE TABLE IF NOT EXISTS tblForwarded (tTable TEXT NOT NULL, nKey INTEGER NOT NULL, "
    "PRIMARY KEY (tTable, nKey))";
// Same key as tblForwarded; forwardScores writes here with INSERT OR REPLACE, so a row refused
// again keeps only its newest reason.
constexpr const char* kAsideTable =
    "CREATE TABLE IF NOT EXISTS tblForwardRefused (tTable TEXT NOT NULL, nKey INTEGER NOT NULL, "
    "tReason TEXT NOT NULL, PRIMARY KEY (tTable, nKey))";

// Each public function opens the file on its own and closes it before returning; no connection is
// shared between calls.
data::Connection openFile(const QString& path) {
    return data::Connection(
        data::makeConnectionString(path.toStdString(), data::kTemplatePassword));
}

// Lets readers skip a table that an older file lacks, instead of failing on a query against it.
bool hasTable(data::Connection& cn, const char* table) {
    data::Recordset has(cn,
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                        {std::string(table)});
    return has.field(0).number() != 0;
}

// Keeps NULL apart from empty text, so the server gets NULL and not "" for a missing value.
std::optional<std::string> optionalText(const data::RowReader& r, int position) {
    if (r.isNull(position)) {
        return std::nullopt;
    }
    return std::string(r.text(position));
}

// Two rows with the same key are the same row: same table, same local key and same content.
// A file created anew (its keys start again) gives other keys through its dates and times.
std::string rowKeyOf(const char* table, long long key, const std::vector<std::string>& values) {
    // The 0x1f separator keeps field boundaries in the hashed text, so {"ab","c"} and {"a","bc"}
    // hash differently. For table tblscores, key 5 and values {"Ann","Math"}, the hashed text is
    // tblscores␟5␟Ann␟Math, and the result is "tblscores:5:" followed by its SHA-256 hex.
    std::string text = std::string(table) + '\x1f' + std::to_string(key);
    for (const std::string& v : values) {
        text += '\x1f';
        text += v;
    }
    return std::string(table) + ':' + std::to_string(key) + ':' + data::sha256Hex(text);
}

// The rows of `table` in key order; with `onlyPending`, only those neither marked forwarded
// nor set aside.
std::string rowsSql(const char* columns, const char* table, const char* key, bool onlyPending) {
    std::string sql = std::string("SELECT ") + columns + " FROM " + table;
    if (onlyPending) {
        // The tTable filter in each subquery keeps a mark on tblAnswers key 7 from hiding
        // tblscores row 7.
        sql += std::string(" WHERE ") + key +
               " NOT IN (SELECT nKey FROM tblForwarded WHERE tTable = '" + table + "') AND " +
               key + " NOT IN (SELECT nKey FROM tblForwardRefused WHERE tTable = '" + table +
               "')";
    }
    return sql + " ORDER BY " + key;
}

// localKey is kept outside `row` as well, because forwardRows builds its Marks from p.localKey.
struct PendingScore {
    long long localKey = 0;
    ScoreRow row;
};

// Reads each row on its own: a row that cannot be read is noted, the others are read.
template <typename Pending, typename ReadOne>
std::vector<Pending> readRows(data::Connection& cn, const std::string& sql, const char* table,
                              std::vector<RowNote>& unreadable, ReadOne readOne) {
    // Column 0 must be the key column, and every rowsSql call here lists it first.
    data::RowReader r(cn, sql);
    std::vector<Pending> rows;
    while (r.next()) {
        // The key is read before the try, so a row that fails to read is still noted under its own
        // key.
        const long long key = r.number(0);
        try {
            // An exception thrown by readOne affects only this row; the loop goes on to the next.
            rows.push_back(readOne(r, key));
        } catch (const std::exception& e) {
            unreadable.push_back({table, key, QString::fromUtf8(e.what())});
        }
    }
    return rows;
}

std::vector<PendingScore> readScores(data::Connection& cn, bool onlyPending,
                                     std::vector<RowNote>& unreadable) {
    return readRows<PendingScore>(
        cn,
        rowsSql("pkScoreID, tName, tActivity, tSubject, textScore, numberScore, nDate, nTime",
                "tblscores", "pkScoreID", onlyPending),
        "tblscores", unreadable, [](const data::RowReader& r, long long key) {
            PendingScore p;
            p.localKey = key;
            p.row.localKey = key;
            // forwardRows looks up the student's token by this folded name, so it must be folded
            // the same way as the keys of SessionTokens.
            p.row.nameKey = folded(QString::fromStdString(std::string(r.text(1))));
            ServerScore& s = p.row.score;
            s.activity = std::string(r.text(2));
            s.subject = std::string(r.text(3));
            s.textScore = optionalText(r, 4);
            s.numberScore = optionalText(r, 5);
            s.date = optionalText(r, 6);
            s.time = optionalText(r, 7);
            std::vector<std::string> values;
            // Hashes columns 1–7, the key entering through rowKeyOf. A NULL value gets a \x01
            // prefix, so NULL and "" give different row keys.
            for (int i = 1; i <= 7; ++i) {
                values.push_back((r.isNull(i) ? std::string("\x01") : std::string()) +
                                 std::string(r.text(i)));
            }
            s.rowKey = rowKeyOf("tblscores", key, values);
            return p;
        });
}

struct PendingAnswer {
    long long localKey = 0;
    AnswerRow row;
};

std::vector<PendingAnswer> readAnswers(data::Connection& cn, bool onlyPending,
                                       std::vector<RowNote>& unreadable) {
    return readRows<PendingAnswer>(
        cn,
        rowsSql("pkAnswerID, tName, tSubjectFile, nPhrase, bRight, nDate, nTime", "tblAnswers",
                "pkAnswerID", onlyPending),
        "tblAnswers", unreadable, [](const data::RowReader& r, long long key) {
            PendingAnswer p;
            p.localKey = key;
            p.row.localKey = key;
            p.row.nameKey = folded(QString::fromStdString(std::string(r.text(1))));
            ServerAnswer& a = p.row.answer;
            a.subjectFile = std::string(r.text(2));
            a.phrase = r.number(3);
            a.right = r.number(4) != 0;
            a.date = std::string(r.text(5));
            a.time = std::string(r.text(6));
            std::vector<std::string> values;
            // Unlike scores, answers hash the raw text of columns 1–6 with no NULL prefix.
            for (int i = 1; i <= 6; ++i) {
                values.push_back(std::string(r.text(i)));
            }
            a.rowKey = rowKeyOf("tblAnswers", key, values);
            return p;
        });
}

// The number of characters of valid UTF-8 `text`; -1 when it holds a NUL or is not UTF-8.
long long charactersOf(const std::string& text) {
    // A NUL counts as unfit on its own, before any decoding is tried.
    if (text.find('\0') != std::string::npos) {
        return -1;
    }
    const QByteArray bytes = QByteArray::fromStdString(text);
    const QString decoded = QString::fromUtf8(bytes);
    // Decoding replaces invalid bytes, so the round trip only matches for valid UTF-8. A lone 0xFF
    // byte decodes to U+FFFD, which encodes as EF BF BD ≠ FF, so the result is -1.
    if (decoded.toUtf8() != bytes) {
        return -1;
    }
    // Counts code points, not bytes or UTF-16 units: "é" (2 bytes) counts 1, and a character
    // outside the BMP counts 1.
    return static_cast<long long>(decoded.toUcs4().size());
}

// An empty QString means fit; an absent value is always fit.
QString checkText(const char* field, const std::optional<std::string>& text, int bound) {
    if (!text) {
        return QString();
    }
    const long long n = charactersOf(*text);
    if (n < 0) {
        return QStringLiteral("The field \"%1\" holds a NUL or text that is not UTF-8.")
            .arg(QLatin1String(field));
    }
    if (n > bound) {
        return QStringLiteral("The field \"%1\" has %2 characters; the server takes %3.")
            .arg(QLatin1String(field))
            .arg(n)
            .arg(bound);
    }
    return QString();
}

// A row the server has committed (or that is set aside), to be marked in Users.dat.
struct Mark {
    // Points at one of the string literals "tblscores" or "tblAnswers", which live for the whole
    // program.
    const char* table;
    long long localKey;
    QString reason;  // "" for a row sent
};

// Sends the rows of one table that have a token `batchRows` at a time, each batch in one
// server transaction, and notes what became of them in `marks`. A batch the server refuses
// for its content is sent again row by row, so that only the rows it refuses are set aside.
// False when the server could not be reached (the rest waits).
template <typename Pending, typename Send, typename RowOf>
bool forwardRows(const char* table, std::vector<Pending> pending, const SessionTokens& tokens,
                 Send send, RowOf rowOf, int batchRows, ForwardResult& result,
                 std::vector<Mark>& marks, const std::function<void()>& afterSend) {
    // A row without a token is counted as waiting but not marked, so a later pass reads it again.
    // A locally unfit row is set aside without ever reaching the server.
    std::vector<Pending> ready;
    for (Pending& p : pending) {
        const auto token = tokens.find(p.row.nameKey);
        if (token == tokens.end()) {
            ++result.waiting;
            continue;
        }
        // rowOf reaches the ServerScore or ServerAnswer inside either Pending type, so the token
        // can be set without knowing which type it is.
        rowOf(p).token = token->second;
        const QString unfit = unfitReason(rowOf(p));
        if (!unfit.isEmpty()) {
            ++result.refused;
            marks.push_back({table, p.localKey, unfit});
            continue;
        }
        ready.push_back(std::move(p));
    }
    // Returns false only for a multi-row batch refused as a whole, which asks the caller to retry
    // it row by row. Any error other than Refused sets result.failed, and that stops both loops.
    const auto sendBatch = [&](std::span<const Pending> batch, bool alone) {
        std::vector<AddScoreResult> added;
        try {
            added = send(batch);
        } catch (const ServerError& e) {
            if (e.kind() == ServerError::Kind::Refused && alone) {
                ++result.refused;
                marks.push_back({table, batch.front().localKey, QString::fromUtf8(e.what())});
                return true;
            }
            if (e.kind() == ServerError::Kind::Refused) {
                return false;  // sent again row by row
            }
            result.failed = true;
            result.error = QString::fromUtf8(e.what());
            return true;
        }
        if (afterSend) {
            afterSend();
        }
        // Reads added[i] for each row of the batch, so `send` must return one result per row, in
        // the same order.
        for (std::size_t i = 0; i < batch.size(); ++i) {
            switch (added[i]) {
                // The row is not marked, so it stays pending for that student's next session.
                case AddScoreResult::NoSession:
                    ++result.waiting;
                    result.ended.push_back(batch[i].row.nameKey);
                    break;
                case AddScoreResult::Refused:
                    ++result.refused;
                    marks.push_back({table, batch[i].localKey,
                                     QStringLiteral("The server refused the row: a text is "
                                                    "longer than it takes.")});
                    break;
                case AddScoreResult::Stored:
                case AddScoreResult::AlreadyThere:
                    // Stored and AlreadyThere are both marked forwarded; only the counter differs.
                    ++(added[i] == AddScoreResult::Stored ? result.sent : result.alreadyThere);
                    marks.push_back({table, batch[i].localKey, QString()});
                    break;
            }
        }
        return true;
    };
    // A batchRows of zero or less is taken as 1. With 250 ready rows and step 100, the batches are
    // 100, 100 and 50.
    const std::size_t step = static_cast<std::size_t>(std::max(1, batchRows));
    for (std::size_t from = 0; from < ready.size() && !result.failed; from += step) {
        const std::span<const Pending> batch(ready.data() + from,
                                             std::min(step, ready.size() - from));
        if (sendBatch(batch, batch.size() == 1)) {
            continue;
        }
        // A failure during the retry stops it, and the remaining rows of the batch stay unmarked
        // for the next pass.
        for (std::size_t i = 0; i < batch.size() && !result.failed; ++i) {
            sendBatch(batch.subspan(i, 1), true);
        }
    }
    // Marks gathered before a failure stay in `marks`, so the caller still records the batches the
    // server committed.
    return !result.failed;
}

}  // namespace

QString unfitReason(const ServerScore& s) {
    // Checks the fields in this order and returns only the first reason found.
    for (const QString& reason :
         {checkText("tActivity", s.activity, kMaxActivityChars),
          checkText("tSubject", s.subject, kMaxSubjectChars),
          checkText("textScore", s.textScore, kMaxScoreChars),
          checkText("numberScore", s.numberScore, kMaxShortChars),
          checkText("nDate", s.date, kMaxShortChars), checkText("nTime", s.time, kMaxShortChars)}) {
        if (!reason.isEmpty()) {
            return reason;
        }
    }
    return QString();
}

QString unfitReason(const ServerAnswer& a) {
    for (const QString& reason : {checkText("tSubjectFile", a.subjectFile, kMaxSubjectFileChars),
                                  checkText("nDate", a.date, kMaxShortChars),
                                  checkText("nTime", a.time, kMaxShortChars)}) {
        if (!reason.isEmpty()) {
            return reason;
        }
    }
    return QString();
}

// Reads every row, marked or not, and creates no tables, so the file is left unchanged.
std::vector<ScoreRow> readScoreRows(const QString& path, std::vector<RowNote>& unreadable) {
    data::Connection cn = openFile(path);
    std::vector<ScoreRow> scores;
    for (PendingScore& p : readScores(cn, false, unreadable)) {
        scores.push_back(std::move(p.row));
    }
    cn.close();
    return scores;
}

std::vector<AnswerRow> readAnswerRows(const QString& path, std::vector<RowNote>& unreadable) {
    data::Connection cn = openFile(path);
    std::vector<AnswerRow> answers;
    if (hasTable(cn, "tblAnswers")) {
        for (PendingAnswer& p : readAnswers(cn, false, unreadable)) {
            answers.push_back(std::move(p.row));
        }
    }
    cn.close();
    return answers;
}

ForwardResult forwardScores(const QString& path, ClassroomServer& server,
                            const SessionTokens& tokens, const std::function<void()>& afterSend,
                            int batchRows) {
    ForwardResult result;
    data::Connection cn = openFile(path);
    // Both tables must exist before reading, because the rowsSql subqueries name them.
    cn.execute(kMarkTable);
    cn.execute(kAsideTable);
    // readAnswers below queries tblAnswers without a hasTable check, so this call comes first.
    data::ensureAnswersTable(cn);
    std::vector<Mark> marks;
    // A row that cannot be read is set aside like one the server refuses.
    std::vector<RowNote> unreadable;
    std::vector<PendingScore> scores = readScores(cn, true, unreadable);
    std::vector<PendingAnswer> answers = readAnswers(cn, true, unreadable);
    for (const RowNote& n : unreadable) {
        ++result.refused;
        // Mark keeps a const char*, so the name is mapped back to a string literal rather than
        // pointing into n.table, which does not live long enough.
        marks.push_back({n.table == "tblscores" ? "tblscores" : "tblAnswers", n.localKey,
                         n.reason});
    }
    // The tables forwarded, scores first; a server gone stops the pass.
    const auto sendScores = [&](std::span<const PendingScore> batch) {
        std::vector<ServerScore> rows;
        for (const PendingScore& p : batch) {
            rows.push_back(p.row.score);
        }
        return server.addScores(rows);
    };
    const auto sendAnswers = [&](std::span<const PendingAnswer> batch) {
        std::vector<ServerAnswer> rows;
        for (const PendingAnswer& p : batch) {
            rows.push_back(p.row.answer);
        }
        return server.addAnswers(rows);
    };
    // Answers go only if the score pass did not fail, so scores always reach the server first.
    if (forwardRows("tblscores", std::move(scores), tokens, sendScores,
                    [](PendingScore& p) -> ServerScore& { return p.row.score; }, batchRows, result,
                    marks, afterSend)) {
        forwardRows("tblAnswers", std::move(answers), tokens, sendAnswers,
                    [](PendingAnswer& p) -> ServerAnswer& { return p.row.answer; }, batchRows,
                    result, marks, afterSend);
    }
    // Everything the server committed in this pass, and every row set aside, marked in one
    // local transaction: one commit to wait for on this side however many rows and tables the
    // pass carried. A crash before it sends them again, which the server's row keys make
    // harmless.
    if (!marks.empty()) {
        data::Transaction marking(cn);
        for (const Mark& m : marks) {
            // An empty reason means sent; any other reason means set aside.
            if (m.reason.isEmpty()) {
                cn.execute("INSERT OR IGNORE INTO tblForwarded (tTable, nKey) VALUES (?, ?)",
                           {std::string(m.table), m.localKey});
            } else {
                cn.execute(
                    "INSERT OR REPLACE INTO tblForwardRefused (tTable, nKey, tReason) "
                    "VALUES (?, ?, ?)",
                    {std::string(m.table), m.localKey, m.reason.toStdString()});
            }
        }
        marking.commit();
    }
    cn.close();
    return result;
}

std::vector<RowNote> setAsideRows(const QString& path) {
    data::Connection cn = openFile(path);
    std::vector<RowNote> rows;
    // A file that has never been through a pass has no such table, and the result is empty.
    if (hasTable(cn, "tblForwardRefused")) {
        data::RowReader r(cn, "SELECT tTable, nKey, tReason FROM tblForwardRefused ORDER BY "
                              "tTable DESC, nKey");
        while (r.next()) {
            rows.push_back({std::string(r.text(0)), r.number(1),
                            QString::fromStdString(std::string(r.text(2)))});
        }
    }
    cn.close();
    return rows;
}

namespace {

// A NUL is replaced by U+FFFD so that it shows up in the text instead of going unseen.
QString shownText(const data::RowReader& r, int position) {
    const std::string_view text = r.text(position);
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QChar(0), QChar(QChar::ReplacementCharacter));
    return shown;
}

}  // namespace

std::vector<SetAsideRow> setAsideDetails(const QString& path) {
    data::Connection cn = openFile(path);
    std::vector<SetAsideRow> rows;
    if (hasTable(cn, "tblForwardRefused")) {
        // The answers branch is added only when tblAnswers exists; otherwise the query would name
        // an unknown table.
        const bool answers = hasTable(cn, "tblAnswers");
        // Scores first, then answers, each in stored order: the order in which they were made.
        std::string sql =
            "SELECT r.tTable, r.nKey, r.tReason, s.tName, s.tActivity, s.tSubject, 0, s.nDate, "
            "s.nTime, 0 AS nOrder FROM tblForwardRefused r LEFT JOIN tblscores s ON "
            "s.pkScoreID = r.nKey WHERE r.tTable = 'tblscores'";
        if (answers) {
            sql +=
                " UNION ALL SELECT r.tTable, r.nKey, r.tReason, a.tName, '', a.tSubjectFile, "
                "CAST(a.nPhrase AS INTEGER), a.nDate, a.nTime, 1 FROM tblForwardRefused r "
                "LEFT JOIN tblAnswers a ON a.pkAnswerID = r.nKey "
                "WHERE r.tTable = 'tblAnswers'";
        }
        // Sorts by column 10, nOrder (0 for scores, 1 for answers), then by column 2, nKey. The
        // LEFT JOINs keep reasons whose source row has been deleted.
        data::RowReader r(cn, sql + " ORDER BY 10, 2");
        while (r.next()) {
            SetAsideRow row;
            row.note = {std::string(r.text(0)), r.number(1), shownText(r, 2)};
            row.student = shownText(r, 3);
            row.activity = shownText(r, 4);
            row.subject = shownText(r, 5);
            // A score row reads the literal 0 selected in this position.
            row.phrase = static_cast<int>(r.number(6));
            row.date = shownText(r, 7);
            row.time = shownText(r, 8);
            rows.push_back(std::move(row));
        }
    }
    cn.close();
    return rows;
}

void carryRenamedRows(const QString& path, const std::string& formerName,
                      const std::string& newName, long long renamedAt) {
    // Formats the moment in local time as zero-padded text, so that comparing it as a string with
    // nDate || ' ' || nTime follows time order when the stored dates use the same format.
    const std::string before = QDateTime::fromSecsSinceEpoch(renamedAt)
                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                   .toStdString();
    data::Connection cn = openFile(path);
    cn.execute(kMarkTable);
    cn.execute(kAsideTable);
    data::ensureAnswersTable(cn);
    // Both tables are renamed in one transaction, so a failure leaves neither of them changed.
    data::Transaction carrying(cn);
    for (const char* table : {"tblscores", "tblAnswers"}) {
        const std::string key =
            std::string(table) == "tblscores" ? "pkScoreID" : "pkAnswerID";
        // Rows already in tblForwarded keep the former name; rows set aside are renamed too. A
        // NULL date or time makes the comparison NULL, so such a row is left as it is.
        cn.execute(std::string("UPDATE ") + table + " SET tName = ? WHERE tName = ? AND nDate || ' ' || nTime < ? AND " +
                       key + " NOT IN (SELECT nKey FROM tblForwarded WHERE tTable = '" + table +
                       "')",
                   {newName, formerName, before});
    }
    carrying.commit();
    cn.close();
}

}  // namespace lrv::userdb
