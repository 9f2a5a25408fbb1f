#include "userdb/forwarding.h"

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

constexpr const char* kMarkTable =
    "CREATE TABLE IF NOT EXISTS tblForwarded (tTable TEXT NOT NULL, nKey INTEGER NOT NULL, "
    "PRIMARY KEY (tTable, nKey))";

data::Connection openFile(const QString& path) {
    return data::Connection(
        data::makeConnectionString(path.toStdString(), data::kTemplatePassword));
}

std::optional<std::string> optionalText(const data::RowReader& r, int position) {
    if (r.isNull(position)) {
        return std::nullopt;
    }
    return std::string(r.text(position));
}

// Two rows with the same key are the same row: same table, same local key and same content.
// A file created anew (its keys start again) gives other keys through its dates and times.
std::string rowKeyOf(const char* table, long long key, const std::vector<std::string>& values) {
    std::string text = std::string(table) + '\x1f' + std::to_string(key);
    for (const std::string& v : values) {
        text += '\x1f';
        text += v;
    }
    return std::string(table) + ':' + std::to_string(key) + ':' + data::sha256Hex(text);
}

// The rows of `table` in key order, only those not marked forwarded yet when `onlyUnmarked`.
std::string pendingRowsSql(const char* columns, const char* table, const char* key,
                           bool onlyUnmarked) {
    std::string sql = std::string("SELECT ") + columns + " FROM " + table;
    if (onlyUnmarked) {
        sql += std::string(" WHERE ") + key +
               " NOT IN (SELECT nKey FROM tblForwarded WHERE tTable = '" + table + "')";
    }
    return sql + " ORDER BY " + key;
}

struct PendingScore {
    long long localKey = 0;
    ServerScore score;
};

std::vector<PendingScore> readScores(data::Connection& cn, bool onlyUnmarked) {
    data::RowReader r(cn, pendingRowsSql("pkScoreID, tName, tActivity, tSubject, textScore, "
                                         "numberScore, nDate, nTime",
                                         "tblscores", "pkScoreID", onlyUnmarked));
    std::vector<PendingScore> rows;
    while (r.next()) {
        PendingScore p;
        p.localKey = r.number(0);
        ServerScore& s = p.score;
        s.name = std::string(r.text(1));
        s.nameKey = folded(QString::fromStdString(s.name));
        s.activity = std::string(r.text(2));
        s.subject = std::string(r.text(3));
        s.textScore = optionalText(r, 4);
        s.numberScore = optionalText(r, 5);
        s.date = optionalText(r, 6);
        s.time = optionalText(r, 7);
        std::vector<std::string> values;
        for (int i = 1; i <= 7; ++i) {
            values.push_back((r.isNull(i) ? std::string("\x01") : std::string()) +
                             std::string(r.text(i)));
        }
        s.rowKey = rowKeyOf("tblscores", p.localKey, values);
        rows.push_back(std::move(p));
    }
    return rows;
}

// Answer rows (tblAnswers) of the phrase review; a file without the table has none.
struct PendingAnswer {
    long long localKey = 0;
    ServerAnswer answer;
};

// `onlyUnmarked` reads the rows still to forward of this machine's own file (creating the table
// when missing); otherwise every row, and a file without the table is left as it is.
std::vector<PendingAnswer> readAnswers(data::Connection& cn, bool onlyUnmarked) {
    if (onlyUnmarked) {
        data::ensureAnswersTable(cn);
    } else {
        data::Recordset has(cn,
                            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                            "name = 'tblAnswers'");
        if (has.field(0).number() == 0) {
            return {};
        }
    }
    data::RowReader r(cn, pendingRowsSql("pkAnswerID, tName, tSubjectFile, nPhrase, bRight, "
                                         "nDate, nTime",
                                         "tblAnswers", "pkAnswerID", onlyUnmarked));
    std::vector<PendingAnswer> rows;
    while (r.next()) {
        PendingAnswer p;
        p.localKey = r.number(0);
        ServerAnswer& a = p.answer;
        a.name = std::string(r.text(1));
        a.nameKey = folded(QString::fromStdString(a.name));
        a.subjectFile = std::string(r.text(2));
        a.phrase = r.number(3);
        a.right = r.number(4) != 0;
        a.date = std::string(r.text(5));
        a.time = std::string(r.text(6));
        std::vector<std::string> values;
        for (int i = 1; i <= 6; ++i) {
            values.push_back(std::string(r.text(i)));
        }
        a.rowKey = rowKeyOf("tblAnswers", p.localKey, values);
        rows.push_back(std::move(p));
    }
    return rows;
}

// A row the server has committed, to be marked in tblForwarded.
struct Mark {
    const char* table;
    long long localKey;
};

// Sends the pending rows of one table `batchRows` at a time, each batch in one server
// transaction, and notes the rows the server took in `marks`. False when the server could not
// be reached (the rest waits).
template <typename Pending, typename Send>
bool forwardRows(const char* table, const std::vector<Pending>& pending, Send send, int batchRows,
                 ForwardResult& result, std::vector<Mark>& marks,
                 const std::function<void()>& afterSend) {
    const std::size_t step = static_cast<std::size_t>(std::max(1, batchRows));
    for (std::size_t from = 0; from < pending.size(); from += step) {
        const std::span<const Pending> batch(pending.data() + from,
                                             std::min(step, pending.size() - from));
        std::vector<AddScoreResult> added;
        try {
            added = send(batch);
        } catch (const ServerError& e) {
            result.failed = true;
            result.error = QString::fromStdString(e.what());
            return false;
        }
        if (afterSend) {
            afterSend();
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (added[i] == AddScoreResult::UnknownProfile) {
                ++result.unknown;
                continue;
            }
            ++(added[i] == AddScoreResult::Stored ? result.sent : result.alreadyThere);
            marks.push_back({table, batch[i].localKey});
        }
    }
    return true;
}

}  // namespace

std::vector<ServerScore> readScoreRows(const QString& path) {
    data::Connection cn = openFile(path);
    std::vector<ServerScore> scores;
    for (PendingScore& p : readScores(cn, false)) {
        scores.push_back(std::move(p.score));
    }
    cn.close();
    return scores;
}

std::vector<ServerAnswer> readAnswerRows(const QString& path) {
    data::Connection cn = openFile(path);
    std::vector<ServerAnswer> answers;
    for (PendingAnswer& p : readAnswers(cn, false)) {
        answers.push_back(std::move(p.answer));
    }
    cn.close();
    return answers;
}

ForwardResult forwardScores(const QString& path, ClassroomServer& server,
                            const std::function<void()>& afterSend, int batchRows) {
    ForwardResult result;
    data::Connection cn = openFile(path);
    cn.execute(kMarkTable);
    // The tables forwarded, scores first; a server gone stops the pass.
    const auto sendScores = [&](std::span<const PendingScore> batch) {
        std::vector<ServerScore> rows;
        for (const PendingScore& p : batch) {
            rows.push_back(p.score);
        }
        return server.addScores(rows);
    };
    const auto sendAnswers = [&](std::span<const PendingAnswer> batch) {
        std::vector<ServerAnswer> rows;
        for (const PendingAnswer& p : batch) {
            rows.push_back(p.answer);
        }
        return server.addAnswers(rows);
    };
    std::vector<Mark> marks;
    if (forwardRows("tblscores", readScores(cn, true), sendScores, batchRows, result, marks,
                    afterSend)) {
        forwardRows("tblAnswers", readAnswers(cn, true), sendAnswers, batchRows, result, marks,
                    afterSend);
    }
    // Everything the server committed in this pass, marked in one local transaction: one
    // commit to wait for on this side however many rows and tables the pass carried. A crash
    // before it sends them again, which the server's row keys make harmless.
    if (!marks.empty()) {
        data::Transaction marking(cn);
        for (const Mark& m : marks) {
            cn.execute("INSERT OR IGNORE INTO tblForwarded (tTable, nKey) VALUES (?, ?)",
                       {std::string(m.table), m.localKey});
        }
        marking.commit();
    }
    cn.close();
    return result;
}

}  // namespace lrv::userdb
