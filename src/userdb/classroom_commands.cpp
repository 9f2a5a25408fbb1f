#include "userdb/classroom_commands.h"

#include <algorithm>

#include "profiles/user_store.h"
#include "userdb/classroom.h"
#include "userdb/forwarding.h"

namespace lrv::userdb {

namespace {

void print(std::FILE* to, const QString& text) {
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

int initialise(const QString& connection, std::FILE* out) {
    std::unique_ptr<ClassroomServer> server = createClassroomServer(connection);
    for (const std::string& line : server->initialise()) {
        print(out, QString::fromStdString(line));
    }
    return 0;
}

struct Tally {
    int stored = 0;
    int there = 0;
    int unknown = 0;
};

// Sends `rows` in batches (one server transaction each) and counts what became of them.
template <typename Row, typename Add>
Tally addEach(const std::vector<Row>& rows, Add add) {
    Tally t;
    for (std::size_t from = 0; from < rows.size(); from += kForwardBatchRows) {
        const std::size_t to = std::min(rows.size(), from + kForwardBatchRows);
        for (const AddScoreResult result :
             add(std::vector<Row>(rows.begin() + long(from), rows.begin() + long(to)))) {
            switch (result) {
                case AddScoreResult::Stored:
                    ++t.stored;
                    break;
                case AddScoreResult::AlreadyThere:
                    ++t.there;
                    break;
                case AddScoreResult::UnknownProfile:
                    ++t.unknown;
                    break;
            }
        }
    }
    return t;
}

// Profiles first, in stored order (so the file's administrator is the server's when the server
// is new), then every score row and every answer row; what the server has already is left as
// it is.
int import(const QString& connection, const QString& path, std::FILE* out) {
    std::unique_ptr<ClassroomServer> server = createClassroomServer(connection);
    server->connect();
    const std::vector<profiles::UserProfile> users = profiles::readUsers(path);
    int added = 0;
    int present = 0;
    for (const profiles::UserProfile& u : users) {
        try {
            server->addProfile(u.firstName.toStdString(), u.lastName.toStdString(),
                               folded(u.firstName + QLatin1Char(' ') + u.lastName),
                               folded(u.password), u.icon);
            ++added;
        } catch (const ServerError& e) {
            if (e.kind() != ServerError::Kind::DuplicateName) {
                throw;
            }
            ++present;
        }
    }
    const Tally scores = addEach(readScoreRows(path), [&](const std::vector<ServerScore>& rows) {
        return server->addScores(rows);
    });
    const Tally answers = addEach(readAnswerRows(path), [&](const std::vector<ServerAnswer>& rows) {
        return server->addAnswers(rows);
    });
    print(out, QStringLiteral("Imported \"%1\" into %2:")
                   .arg(path, QString::fromStdString(server->describe())));
    print(out, QStringLiteral("  profiles: %1 added, %2 there already").arg(added).arg(present));
    print(out, QStringLiteral("  scores: %1 added, %2 there already")
                   .arg(scores.stored)
                   .arg(scores.there));
    print(out, QStringLiteral("  answers: %1 added, %2 there already")
                   .arg(answers.stored)
                   .arg(answers.there));
    if (scores.unknown + answers.unknown > 0) {
        print(out, QStringLiteral("  %1 scores and %2 answers of names without a profile were "
                                  "left out")
                       .arg(scores.unknown)
                       .arg(answers.unknown));
    }
    return 0;
}

}  // namespace

int runClassroomCommand(const QString& option, const QStringList& arguments, std::FILE* out,
                        std::FILE* err) {
    const bool init = option == QLatin1String("--classroom-init");
    if (arguments.size() != (init ? 1 : 2)) {
        print(err, init ? QStringLiteral("usage: lorvanta --classroom-init <connection>")
                        : QStringLiteral("usage: lorvanta --classroom-import <connection> "
                                         "<Users.dat>"));
        return 2;
    }
    try {
        return init ? initialise(arguments[0], out) : import(arguments[0], arguments[1], out);
    } catch (const std::exception& e) {
        print(err, QStringLiteral("lorvanta: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}

}  // namespace lrv::userdb
