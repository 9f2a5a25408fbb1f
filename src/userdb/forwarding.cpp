#include "userdb/forwarding.h"

#include "data/connection.h"
#include "data/connection_string.h"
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

struct PendingScore {
    long long localKey = 0;
    ServerScore score;
};

std::vector<PendingScore> readScores(data::Connection& cn, bool onlyUnmarked) {
    std::string sql =
        "SELECT pkScoreID, tName, tActivity, tSubject, textScore, numberScore, nDate, nTime "
        "FROM tblscores";
    if (onlyUnmarked) {
        sql +=
            " WHERE pkScoreID NOT IN (SELECT nKey FROM tblForwarded WHERE tTable = "
            "'tblscores')";
    }
    sql += " ORDER BY pkScoreID";
    data::RowReader r(cn, sql);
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

ForwardResult forwardScores(const QString& path, ClassroomServer& server,
                            const std::function<void()>& afterSend) {
    ForwardResult result;
    data::Connection cn = openFile(path);
    cn.execute(kMarkTable);
    const std::vector<PendingScore> pending = readScores(cn, true);
    for (const PendingScore& p : pending) {
        AddScoreResult added;
        try {
            added = server.addScore(p.score);
        } catch (const ServerError& e) {
            result.failed = true;
            result.error = QString::fromStdString(e.what());
            break;
        }
        if (afterSend) {
            afterSend();
        }
        if (added == AddScoreResult::UnknownProfile) {
            ++result.unknown;
            continue;
        }
        ++(added == AddScoreResult::Stored ? result.sent : result.alreadyThere);
        cn.execute("INSERT OR IGNORE INTO tblForwarded (tTable, nKey) VALUES ('tblscores', ?)",
                   {p.localKey});
    }
    cn.close();
    return result;
}

}  // namespace lrv::userdb
