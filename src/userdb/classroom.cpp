/*
 * Reads the classroom setting, loads the server module once, and offers a UserDatabase backed by a
 * ClassroomServer that is created lazily on first use. classroomConnection picks the connection
 * text: a non-blank key in edition.ini wins, else the "server" line of the system file. Server
 * calls made on the window thread go through awayFromWindows, which runs them on a short-lived
 * thread and keeps a local event loop drawing the windows until they return. A mutex-guarded map
 * of session tokens, keyed by folded full name, is shared across threads: passwordMatches fills
 * it, updateUser moves entries after a rename, and answersOf and the background forwarder read it.
 */
#include "userdb/classroom.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <QThread>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "platform/dynamic_library.h"
#include "platform/services.h"
#include "userdb/forwarding.h"
#include "userdb/user_database.h"

namespace lrv::userdb {

namespace {

QString systemSettingFile() {
    // An empty variable counts as unset, so the default path is used.
    const QString chosen = qEnvironmentVariable("LORVANTA_CLASSROOM_CONF");
    return chosen.isEmpty() ? QStringLiteral("/etc/lorvanta/classroom.conf") : chosen;
}

// Taken by every session function below, because the window thread and the forwarder's worker
// thread both use g_sessions.
std::mutex g_sessionsMutex;
SessionTokens g_sessions;

// The value of "server = ..." in the system file; "#" starts a comment line. Only a regular
// file is read: opening a pipe or a device put there would wait for good.
QString serverLineOf(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QString();
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        // Lines are trimmed first, so an indented "#" line is still skipped. The first matching
        // line wins, and later "server" lines are ignored.
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // The split is at the first "=". "server = host=db1 dbname=x" gives the key "server" and
        // the value "host=db1 dbname=x". A line that starts with "=" is passed over.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == QLatin1String("server")) {
            return line.mid(equals + 1).trimmed();
        }
    }
    return QString();
}

// The function-local static is built on the first call only. A load that failed stays failed for
// the rest of the run, and every later call throws again with the same error text.
CreateClassroomServer loadFactory() {
    // Loaded once and kept for the life of the process: the servers it makes use its code.
    static DynamicLibrary module(
        {QFile::encodeName(modMain::Get_Program_Dir() + QStringLiteral("lib/liblrv-classroom.so"))
             .toStdString()},
        "classroom mode");
    if (!module.loaded()) {
        throw ServerError(ServerError::Kind::Other, module.error());
    }
    const auto factory =
        reinterpret_cast<CreateClassroomServer>(module.symbol(kCreateClassroomServerSymbol));
    if (factory == nullptr) {
        throw ServerError(ServerError::Kind::Other, module.error());
    }
    return factory;
}

QString textOf(const std::string& text) {
    return QString::fromStdString(text);
}

// Runs a server call away from the window thread, the windows still drawn meanwhile (input
// waits): a server that is slow to answer never freezes them. Elsewhere runs it in place.
template <typename F>
auto awayFromWindows(F call) -> decltype(call()) {
    // With no application, or off the window thread, there is no window to keep drawing, so the
    // call simply runs here.
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        return call();
    }
    // The packaged_task stores an exception thrown by the call, and result.get() rethrows it on
    // this thread. Callers therefore see ServerError exactly as if the call had run in place.
    std::packaged_task<decltype(call())()> task(std::move(call));
    auto result = task.get_future();
    QEventLoop loop;
    std::thread worker([&] {
        task();
        // The quit is queued to this thread. If the task ends before loop.exec starts, the posted
        // event waits in the queue and ends the loop as soon as it begins.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Paint and timer events are handled here, while keyboard and mouse input is held until the
    // call returns.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Joined before get(), so the worker's references to loop and task never outlive them.
    worker.join();
    return result.get();
}

class ClassroomDatabase final : public UserDatabase {
public:
    explicit ClassroomDatabase(QString connection) : m_connection(std::move(connection)) {}

    QString where() const override {
        try {
            // The const_cast is there because server() may create the client. If the module cannot
            // be loaded, the connection text is shown instead.
            return textOf(const_cast<ClassroomDatabase*>(this)->server().describe());
        } catch (const ServerError&) {
            return m_connection;
        }
    }
    bool passwordsKnown() const override { return false; }

    std::vector<profiles::UserProfile> readUsers() override {
        const std::vector<ServerProfile> listed =
            awayFromWindows([this] { return server().listProfiles(); });
        std::vector<profiles::UserProfile> users;
        // Both are rebuilt from scratch on every list, so a profile removed on the server drops
        // out of them.
        m_names.clear();
        m_administrator.reset();
        for (const ServerProfile& p : listed) {
            // If several profiles are flagged, the last one listed wins.
            if (p.administrator) {
                m_administrator = p.id;
            }
            users.push_back({p.id, textOf(p.firstName), textOf(p.lastName), QString(),
                             p.face >= 1 && p.face <= 40 ? p.face : 1});
            m_names[p.id] = textOf(p.firstName) + QLatin1Char(' ') + textOf(p.lastName);
        }
        return users;
    }
    std::optional<long long> administratorOf(
        const std::vector<profiles::UserProfile>& listed) const override {
        for (const profiles::UserProfile& u : listed) {
            // The id is returned only when the server's administrator is in the list passed in;
            // otherwise the result is nullopt.
            if (m_administrator && u.id == *m_administrator) {
                return u.id;
            }
        }
        return std::nullopt;
    }
    // A right password opens a session on the server: its token is what this machine's rows
    // of that student travel with, and what the student's own reads take.
    bool passwordMatches(long long id, const QString&, const QString& typed) override {
        // folded upper-cases the typed password, so "abc" and "ABC" reach the server as the same
        // text.
        const std::string password = folded(typed);
        const std::optional<std::string> token =
            awayFromWindows([&] { return server().logIn(id, password); });
        if (!token) {
            return false;
        }
        // The token is kept for readView, readScores and clear, which act as this student.
        m_token = *token;
        if (m_names.count(id) == 0) {
            readUsers();  // a profile listed since, by another window
        }
        const auto name = m_names.find(id);
        if (name != m_names.end()) {
            // The key is the folded full name, so "Ann Lee" is stored under "ANN LEE". If the id
            // is still unknown after re-reading, the login succeeds but no session is remembered.
            rememberSession(folded(name->second), *token);
            carryFormerNames(*token, name->second);
        }
        return true;
    }
    long long addUser(const QString& first, const QString& last, const QString& password,
                      int icon) override {
        const long long id = awayFromWindows([&] {
            return server().addProfile(first.toStdString(), last.toStdString(), folded(password),
                                       icon);
        });
        // Recorded so that a later rename of this new profile can move its session and rows.
        m_names[id] = first + QLatin1Char(' ') + last;
        return id;
    }
    void updateUser(long long id, const QString& oldPassword, const QString& first,
                    const QString& last, const QString& password, int icon) override {
        const bool changed = awayFromWindows([&] {
            return server().updateProfile(id, folded(oldPassword), first.toStdString(),
                                          last.toStdString(), folded(password), icon);
        });
        // A false result from the server becomes a NotAllowed error for the caller.
        if (!changed) {
            throw ServerError(ServerError::Kind::NotAllowed,
                              "The profile is no longer on the server, or its password changed.");
        }
        // This machine's rows not sent yet follow the new name, and so does the session.
        const auto old = m_names.find(id);
        const QString newName = first + QLatin1Char(' ') + last;
        // Only a known profile whose name really changed is handled. Its session moves first, so
        // the forwarder sends the carried rows under the new key.
        if (old != m_names.end() && old->second != newName) {
            moveSession(folded(old->second), folded(newName));
            try {
                carryRenamedRows(profiles::userDatabasePath(), old->second.toStdString(),
                                 newName.toStdString(),
                                 std::numeric_limits<int>::max());
            } catch (const std::exception&) {
                // The rows wait under the old name; the student's next login here carries them.
            }
            // The new name is recorded even when carrying the rows failed.
            old->second = newName;
        }
    }

    // The whole view is built in one trip away from the windows, so the windows wait only once per
    // view.
    tracking::ViewContent readView(tracking::ScoreView view) override {
        return awayFromWindows([&] {
            ClassroomServer& s = server();
            tracking::ViewContent content;
            auto students = [&] {
                for (const ServerStudent& st : s.students(m_token)) {
                    content.students.push_back({textOf(st.name), st.face, st.id});
                }
            };
            auto names = [&](int what, std::vector<QString>& into) {
                for (const std::string& n : s.names(m_token, what)) {
                    into.push_back(textOf(n));
                }
            };
            switch (view) {
                case tracking::ScoreView::Students:
                    students();
                    names(0, content.names);
                    break;
                case tracking::ScoreView::Activities:
                    names(0, content.names);
                    // The second list is fetched only when the first came back non-empty, which
                    // saves a server call for an empty view.
                    if (!content.names.empty()) {
                        names(1, content.secondNames);
                    }
                    break;
                case tracking::ScoreView::Subjects:
                    names(1, content.names);
                    if (!content.names.empty()) {
                        students();
                    }
                    break;
            }
            return content;
        });
    }

    std::vector<tracking::ScoreLine> readScores(tracking::ScoreView view, const QString& parent,
                                                const QString& node) override {
        const std::vector<ServerScoreLine> found = awayFromWindows([&] {
            return server().scores(m_token, static_cast<int>(view), parent.toStdString(),
                                   node.toStdString());
        });
        std::vector<tracking::ScoreLine> lines;
        for (const ServerScoreLine& l : found) {
            // With no number score, the number text is empty and the third argument tells
            // scoreText to use the text score.
            const QString number = l.numberScore ? textOf(*l.numberScore) : QString();
            lines.push_back(
                {textOf(l.first), tracking::scoreText(textOf(l.textScore), number, !l.numberScore),
                 tracking::dateText(textOf(l.date)), tracking::timeText(textOf(l.time))});
        }
        return lines;
    }

    QString clear() override {
        // The server's answer text is shown after the place it came from, as "where: answer".
        const std::string copy = awayFromWindows([&] { return server().clearAll(m_token); });
        return where() + QStringLiteral(": ") + textOf(copy);
    }

    // Example: a failure at 0 s makes any call before 30 s return nullopt without contacting the
    // server. The first call at 30 s or later tries the server again.
    std::optional<std::vector<review::StoredAnswer>> answersOf(const std::string& name) override {
        // A server that failed a moment ago is not waited for again at once: the review list
        // comes from this machine's rows meanwhile.
        if (m_failed.isValid() && m_failed.elapsed() < kQuietAfterFailureMs) {
            return std::nullopt;
        }
        const std::string token = sessionOf(folded(QString::fromStdString(name)));
        // A student without a session on this machine this run gets no server answers.
        if (token.empty()) {
            return std::nullopt;
        }
        try {
            const std::vector<ServerAnswerLine> lines =
                awayFromWindows([&] { return server().studentAnswers(token); });
            std::vector<review::StoredAnswer> answers;
            for (const ServerAnswerLine& a : lines) {
                answers.push_back({a.subjectFile, a.phrase, a.right, a.date, a.time});
            }
            // A success clears the quiet period. Only ServerError is caught here; any other
            // exception reaches the caller.
            m_failed.invalidate();
            return answers;
        } catch (const ServerError&) {
            m_failed.start();
            return std::nullopt;  // this machine's own answers, until the server is back
        }
    }

private:
    static constexpr qint64 kQuietAfterFailureMs = 30000;

    // If createClassroomServer throws, m_server stays empty and the next call tries again.
    ClassroomServer& server() {
        if (!m_server) {
            m_server = createClassroomServer(m_connection);
        }
        return *m_server;
    }

    // Rows this machine holds under a name the student had before a rename elsewhere go with
    // the student now.
    void carryFormerNames(const std::string& token, const QString& name) {
        try {
            // Each former name's rows are carried using that name's renamedAt. The first exception
            // stops the remaining names until the next login.
            for (const FormerName& f :
                 awayFromWindows([&] { return server().formerNames(token); })) {
                carryRenamedRows(profiles::userDatabasePath(), f.name, name.toStdString(),
                                 f.renamedAt);
            }
        } catch (const std::exception&) {
            // Carried at the next login.
        }
    }

    QString m_connection;
    std::unique_ptr<ClassroomServer> m_server;
    std::map<long long, QString> m_names;  // the names of the last list, by profile id
    std::optional<long long> m_administrator;  // the one the owner named, in the last list
    std::string m_token;                   // this session's student's
    // Not valid until a server failure in answersOf; started there and cleared by the next
    // success.
    QElapsedTimer m_failed;
};

}  // namespace

void rememberSession(const std::string& nameKey, const std::string& token) {
    const std::lock_guard lock(g_sessionsMutex);
    // A second login under the same name replaces the earlier token.
    g_sessions[nameKey] = token;
}

void forgetSession(const std::string& nameKey) {
    const std::lock_guard lock(g_sessionsMutex);
    g_sessions.erase(nameKey);
}

void moveSession(const std::string& from, const std::string& to) {
    const std::lock_guard lock(g_sessionsMutex);
    // Does nothing when `from` has no session. An existing entry under `to` is overwritten.
    const auto found = g_sessions.find(from);
    if (found != g_sessions.end()) {
        g_sessions[to] = found->second;
        g_sessions.erase(found);
    }
}

std::string sessionOf(const std::string& nameKey) {
    const std::lock_guard lock(g_sessionsMutex);
    const auto found = g_sessions.find(nameKey);
    return found != g_sessions.end() ? found->second : std::string();
}

SessionTokens sessionTokens() {
    const std::lock_guard lock(g_sessionsMutex);
    // Returns a copy, so the caller can iterate it without holding the lock.
    return g_sessions;
}

void forgetSessions() {
    const std::lock_guard lock(g_sessionsMutex);
    g_sessions.clear();
}

QString classroomConnection() {
    // edition.ini in the program folder comes first. A value that is blank after trimming falls
    // through to the system file.
    const QSettings edition(modMain::Get_Program_Dir() + QStringLiteral("edition.ini"),
                            QSettings::IniFormat);
    const QString fromEdition =
        edition.value(QStringLiteral("ClassroomServer")).toString().trimmed();
    if (!fromEdition.isEmpty()) {
        return fromEdition;
    }
    return serverLineOf(systemSettingFile());
}

std::unique_ptr<ClassroomServer> createClassroomServer(const QString& connection) {
    // The module's factory gets the connection as UTF-8, and the returned object is owned by the
    // caller.
    return std::unique_ptr<ClassroomServer>(loadFactory()(connection.toUtf8().constData()));
}

std::unique_ptr<UserDatabase> makeClassroomDatabase(const QString& connection) {
    return std::make_unique<ClassroomDatabase>(connection);
}

std::string folded(const QString& text) {
    // Example: "Ann Lee" folds to "ANN LEE". The result is UTF-8 encoded.
    return text.toUpper().toStdString();
}

}  // namespace lrv::userdb
