#pragma once
// The user database of a session: profiles, the password check, scores for the score viewer and
// clearing. Two kinds stand behind it: the file Users.dat of this machine (the default, needing
// no setting) and a classroom server shared by every machine of a school (classroom mode). The
// windows talk to current() and never ask which kind it is.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "profiles/user_store.h"
#include "tracking/review_store.h"
#include "tracking/score_store.h"

namespace lrv::userdb {

class UserDatabase {
public:
    virtual ~UserDatabase() = default;

    // Where the profiles are, for messages: the file's path or the server's name.
    virtual QString where() const = 0;
    // Whether the profiles' passwords are known here (the file), or only checked on the server.
    virtual bool passwordsKnown() const = 0;

    // All profiles in stored order. The password of each is "" when the passwords are not
    // known here.
    virtual std::vector<profiles::UserProfile> readUsers() = 0;
    // The administrator among `listed` (what readUsers gave): in the file the first profile; on
    // a server the one its owner named, and none before the owner has named one.
    virtual std::optional<long long> administratorOf(
        const std::vector<profiles::UserProfile>& listed) const = 0;
    // The login's check of a typed password; `stored` is what readUsers gave.
    virtual bool passwordMatches(long long id, const QString& stored, const QString& typed) = 0;
    // Throws ServerError(DuplicateName) when a profile of that name exists on the server.
    virtual long long addUser(const QString& first, const QString& last, const QString& password,
                              int icon) = 0;
    // `oldPassword`: the password the student logged in with (what proves the right to edit).
    virtual void updateUser(long long id, const QString& oldPassword, const QString& first,
                            const QString& last, const QString& password, int icon) = 0;

    // The score viewer's reads and clearing; on a server they need the administrator's
    // password, which is the one typed at this session's login.
    virtual tracking::ViewContent readView(tracking::ScoreView view) = 0;
    virtual std::vector<tracking::ScoreLine> readScores(tracking::ScoreView view,
                                                        const QString& parent,
                                                        const QString& node) = 0;
    // Keeps a dated copy of profiles and scores and empties them. Returns where the copy is.
    virtual QString clear() = 0;

    // The answers per phrase of student `name` when they are kept elsewhere than in this
    // machine's file (the server, read with the password typed at this session's login);
    // nullopt for the file itself, or when the server cannot give them now.
    virtual std::optional<std::vector<review::StoredAnswer>> answersOf(const std::string& name) = 0;
};

// The session's user database: the classroom server when one is set (classroom.h), else the file.
// The review set reads its answers through it (review::setAnswerSource).
UserDatabase& current();
// From now on this session uses this machine's own file (the server could not be reached).
void useLocalDatabase();
// Forgets the choice, so that the next current() reads the setting again (tests, a new login).
void resetCurrent();

// The password typed at the last login (kept in memory only, for the administrator's calls).
void setSessionPassword(const QString& password);
QString sessionPassword();

// The file of this machine, always available.
std::unique_ptr<UserDatabase> makeLocalDatabase();

}  // namespace lrv::userdb
