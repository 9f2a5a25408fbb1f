/*
 * Implements the two command-line options --classroom-init and --classroom-import.
 * runClassroomCommand checks the argument count, runs the chosen command, and turns any
 * std::exception into a message on err with exit code 1; a usage error gives exit code 2. An
 * import reads the whole local file, matches or adds each profile, and opens one session per
 * student. It then sends score and answer rows through addEach, which batches them and tallies the
 * outcomes, and finally prints a summary with every row left out.
 */
#include "userdb/classroom_commands.h"

#include <algorithm>
#include <map>

#include "profiles/user_store.h"
#include "userdb/classroom.h"
#include "userdb/forwarding.h"

namespace lrv::userdb {

namespace {

void print(std::FILE* to, const QString& text) {
    // Written in the local 8-bit encoding, with a newline appended.
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

// --classroom-init <connection> [<administrator's first and last name>]
int initialise(const QString& connection, const QString& administrator, std::FILE* out) {
    std::unique_ptr<ClassroomServer> server = createClassroomServer(connection);
    // Every line that the server's initialise returns is printed. When no administrator was given,
    // the name passed is empty.
    for (const std::string& line : server->initialise(administrator.toStdString())) {
        print(out, QString::fromStdString(line));
    }
    return 0;
}

// stored and there count the server's answers. unknown counts rows with no session, whether found
// so here or reported by the server. refused holds each refused row with its reason.
struct Tally {
    int stored = 0;
    int there = 0;
    int unknown = 0;
    std::vector<RowNote> refused;
};

// Sends the rows that have a token in batches (one server transaction each) and counts what
// became of them. A batch the server refuses for its content goes again row by row, so that
// only the rows it refuses are left out, each reported.
template <typename Row, typename Add, typename ServerRowOf>
void addEach(const char* table, std::vector<Row> rows, const SessionTokens& tokens, Add add,
             ServerRowOf serverRowOf, Tally& t) {
    // Each server row is paired with its local key, so a refusal can name the row. decltype does
    // not evaluate rows[0], so an empty vector is fine here.
    std::vector<std::pair<long long, typename std::decay_t<decltype(serverRowOf(rows[0]))>>>
        ready;
    for (Row& row : rows) {
        const long long position = row.localKey;
        const auto token = tokens.find(row.nameKey);
        // Rows of a name that got no token (no profile, a different password, or a duplicate name)
        // are only counted, never sent.
        if (token == tokens.end()) {
            ++t.unknown;
            continue;
        }
        auto serverRow = serverRowOf(row);
        serverRow.token = token->second;
        // Rows that unfitReason already rejects are reported without being sent.
        const QString unfit = unfitReason(serverRow);
        if (!unfit.isEmpty()) {
            t.refused.push_back({table, position, unfit});
            continue;
        }
        ready.emplace_back(position, std::move(serverRow));
    }
    const auto send = [&](std::size_t from, std::size_t to) {
        std::vector<typename decltype(ready)::value_type::second_type> batch;
        for (std::size_t i = from; i < to; ++i) {
            batch.push_back(ready[i].second);
        }
        const std::vector<AddScoreResult> results = add(batch);
        // Results match the batch by position, so result i belongs to ready[from + i].
        for (std::size_t i = 0; i < results.size(); ++i) {
            switch (results[i]) {
                case AddScoreResult::Stored:
                    ++t.stored;
                    break;
                case AddScoreResult::AlreadyThere:
                    ++t.there;
                    break;
                case AddScoreResult::NoSession:
                    ++t.unknown;
                    break;
                case AddScoreResult::Refused:
                    t.refused.push_back({table, ready[from + i].first,
                                         QStringLiteral("A text is longer than the server takes.")});
                    break;
            }
        }
    };
    // Example: with 250 ready rows and a batch size of 100, the batches are [0,100), [100,200) and
    // [200,250).
    for (std::size_t from = 0; from < ready.size(); from += kForwardBatchRows) {
        const std::size_t to = std::min(ready.size(), from + kForwardBatchRows);
        try {
            send(from, to);
        } catch (const ServerError& e) {
            // Any other failure aborts the whole import; runClassroomCommand reports it and exits
            // with code 1.
            if (e.kind() != ServerError::Kind::Refused) {
                throw;
            }
            // Because add threw before any result was counted, retrying row by row cannot count a
            // row twice.
            for (std::size_t i = from; i < to; ++i) {
                try {
                    send(i, i + 1);
                } catch (const ServerError& one) {
                    if (one.kind() != ServerError::Kind::Refused) {
                        throw;
                    }
                    t.refused.push_back({table, ready[i].first, QString::fromUtf8(one.what())});
                }
            }
        }
    }
}

// Profiles first, in stored order, then every score row and every answer row; what the server
// has already is left as it is. Each row travels with a session of its student, opened with
// the password the file holds: a name whose profile on the server has another password is
// left out. The whole file is read before anything is sent.
int import(const QString& connection, const QString& path, std::FILE* out) {
    std::unique_ptr<ClassroomServer> server = createClassroomServer(connection);
    // Connecting first means an unreachable server ends the command before the file is read.
    server->connect();
    const std::vector<profiles::UserProfile> users = profiles::readUsers(path);
    std::vector<RowNote> unreadable;
    const std::vector<ScoreRow> scoreRows = readScoreRows(path, unreadable);
    const std::vector<AnswerRow> answerRows = readAnswerRows(path, unreadable);
    int added = 0;
    int present = 0;
    std::vector<QString> notes;
    std::map<std::string, long long> ids;
    for (const ServerProfile& p : server->listProfiles()) {
        // Keyed by folded full name, so a local "ann lee" matches the server's "Ann Lee".
        ids[folded(QString::fromStdString(p.firstName + " " + p.lastName))] = p.id;
    }
    SessionTokens tokens;
    for (const profiles::UserProfile& u : users) {
        const QString name = u.firstName + QLatin1Char(' ') + u.lastName;
        const std::string key = folded(name);
        try {
            if (ids.count(key) == 0) {
                ids[key] = server->addProfile(u.firstName.toStdString(), u.lastName.toStdString(),
                                              folded(u.password), u.icon);
                ++added;
            } else {
                ++present;
            }
            // The password is folded just as the login window folds it. On failure the name gets
            // no token, so its rows end up counted as unknown.
            if (const auto token = server->logIn(ids[key], folded(u.password))) {
                tokens[key] = *token;
            } else {
                notes.push_back(QStringLiteral("  the profile \"%1\" on the server has another "
                                               "password: its rows were left out")
                                    .arg(name));
            }
        } catch (const ServerError& e) {
            // The profile counts as present, but logIn is skipped, so this name has no token and
            // its rows are counted unknown.
            if (e.kind() == ServerError::Kind::DuplicateName) {
                ++present;
                continue;
            }
            // Refused and NotAllowed only leave this profile out; any other error ends the import.
            if (e.kind() != ServerError::Kind::Refused && e.kind() != ServerError::Kind::NotAllowed) {
                throw;
            }
            notes.push_back(QStringLiteral("  the profile \"%1\" was left out: %2")
                                .arg(name, QString::fromUtf8(e.what())));
        }
    }
    Tally scores;
    addEach(
        "tblscores", scoreRows, tokens,
        [&](const std::vector<ServerScore>& rows) { return server->addScores(rows); },
        [](const ScoreRow& r) { return r.score; }, scores);
    Tally answers;
    addEach(
        "tblAnswers", answerRows, tokens,
        [&](const std::vector<ServerAnswer>& rows) { return server->addAnswers(rows); },
        [](const AnswerRow& r) { return r.answer; }, answers);
    print(out, QStringLiteral("Imported \"%1\" into %2:")
                   .arg(path, QString::fromStdString(server->describe())));
    print(out, QStringLiteral("  profiles: %1 added, %2 there already").arg(added).arg(present));
    print(out, QStringLiteral("  scores: %1 added, %2 there already")
                   .arg(scores.stored)
                   .arg(scores.there));
    print(out, QStringLiteral("  answers: %1 added, %2 there already")
                   .arg(answers.stored)
                   .arg(answers.there));
    // This line is printed only when some rows had no session.
    if (scores.unknown + answers.unknown > 0) {
        print(out, QStringLiteral("  %1 scores and %2 answers of names without a profile were "
                                  "left out")
                       .arg(scores.unknown)
                       .arg(answers.unknown));
    }
    for (const QString& note : notes) {
        print(out, note);
    }
    // Rows it could not read or the server refused, each named: the file, the table and the
    // row's key.
    for (const RowNote& n : unreadable) {
        print(out, QStringLiteral("  left out: %1, %2 row %3: %4")
                       .arg(path, QString::fromStdString(n.table))
                       .arg(n.localKey)
                       .arg(n.reason));
    }
    for (const Tally* t : {&scores, &answers}) {
        for (const RowNote& n : t->refused) {
            print(out, QStringLiteral("  left out: %1, %2 row %3: %4")
                           .arg(path, QString::fromStdString(n.table))
                           .arg(n.localKey)
                           .arg(n.reason));
        }
    }
    return 0;
}

}  // namespace

int runClassroomCommand(const QString& option, const QStringList& arguments, std::FILE* out,
                        std::FILE* err) {
    const bool init = option == QLatin1String("--classroom-init");
    // --classroom-init takes one or two arguments, and every other option takes exactly two. For
    // example, "--classroom-import conn" with no file prints the import usage and returns 2.
    if (init ? arguments.size() < 1 || arguments.size() > 2 : arguments.size() != 2) {
        print(err, init ? QStringLiteral("usage: lorvanta --classroom-init <connection> "
                                         "[\"<administrator's first and last name>\"]")
                        : QStringLiteral("usage: lorvanta --classroom-import <connection> "
                                         "<Users.dat>"));
        return 2;
    }
    try {
        // value(1) gives an empty string when no administrator name was given.
        return init ? initialise(arguments[0], arguments.value(1), out)
                    : import(arguments[0], arguments[1], out);
    } catch (const std::exception& e) {
        print(err, QStringLiteral("lorvanta: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}

}  // namespace lrv::userdb
