/*
 * Chooses and holds the session's user database. current() builds it on first use: the classroom
 * server when classroomConnection() gives a non-empty connection, else the local file. It keeps
 * that object in a file-local pointer until useLocalDatabase() replaces it or resetCurrent() drops
 * it. LocalDatabase passes each call straight to the profiles and tracking functions, using the
 * path profiles::userDatabasePath() gives at the time of that call. The password typed at login is
 * kept beside it in a second file-local variable.
 */
#include "userdb/user_database.h"

#include "userdb/classroom.h"

namespace lrv::userdb {

namespace {

class LocalDatabase final : public UserDatabase {
public:
    QString where() const override { return profiles::userDatabasePath(); }
    bool passwordsKnown() const override { return true; }
    std::vector<profiles::UserProfile> readUsers() override {
        return profiles::readUsers(profiles::userDatabasePath());
    }
    // The file's administrator is its first listed profile, so the order readUsers gave matters;
    // an empty list has no administrator.
    std::optional<long long> administratorOf(
        const std::vector<profiles::UserProfile>& listed) const override {
        if (listed.empty()) {
            return std::nullopt;
        }
        return listed.front().id;
    }
    // The id is not needed here: the file's stored value is compared with the typed one by
    // profiles::passwordMatches alone.
    bool passwordMatches(long long, const QString& stored, const QString& typed) override {
        return profiles::passwordMatches(stored, typed);
    }
    long long addUser(const QString& first, const QString& last, const QString& password,
                      int icon) override {
        return profiles::addUser(profiles::userDatabasePath(), first, last, password, icon);
    }
    // The old password is not checked against the file; only the new values are written.
    void updateUser(long long id, const QString&, const QString& first, const QString& last,
                    const QString& password, int icon) override {
        profiles::updateUser(profiles::userDatabasePath(), id, first, last, password, icon);
    }
    tracking::ViewContent readView(tracking::ScoreView view) override {
        return tracking::readView(profiles::userDatabasePath(), view);
    }
    std::vector<tracking::ScoreLine> readScores(tracking::ScoreView view, const QString& parent,
                                                const QString& node) override {
        return tracking::readScores(profiles::userDatabasePath(), view, parent, node);
    }
    QString clear() override { return tracking::clearUserDatabase(profiles::userDatabasePath()); }
    // The file's answers are not given through this route, so nullopt here sends the review set to
    // the file itself.
    std::optional<std::vector<review::StoredAnswer>> answersOf(const std::string&) override {
        return std::nullopt;
    }
};

// Null until the first current() call, and again after resetCurrent(); owns the chosen database.
std::unique_ptr<UserDatabase> g_current;
QString g_sessionPassword;

}  // namespace

std::unique_ptr<UserDatabase> makeLocalDatabase() {
    return std::make_unique<LocalDatabase>();
}

UserDatabase& current() {
    if (!g_current) {
        // The source calls current() at the moment of each read, not the object built here, so
        // after useLocalDatabase() it reads the replacement, and after resetCurrent() it triggers
        // a fresh choice.
        review::setAnswerSource([](const std::string& name) { return current().answersOf(name); });
        const QString connection = classroomConnection();
        if (connection.isEmpty()) {
            g_current = makeLocalDatabase();
        } else {
            g_current = makeClassroomDatabase(connection);
        }
    }
    return *g_current;
}

// The previous database, a server one included, is destroyed when the pointer is replaced.
void useLocalDatabase() {
    g_current = makeLocalDatabase();
}

// Both are cleared together, so the next login starts with no remembered password and reads the
// classroom setting again.
void resetCurrent() {
    g_current.reset();
    g_sessionPassword.clear();
}

void setSessionPassword(const QString& password) {
    g_sessionPassword = password;
}

QString sessionPassword() {
    return g_sessionPassword;
}

}  // namespace lrv::userdb
