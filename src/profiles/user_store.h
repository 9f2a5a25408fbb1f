#pragma once
// The student profiles of the user database (tblUsers of "Users.dat" in the data folder).
// Each call opens its own connection and closes it before it returns.

#include <QString>
#include <vector>

namespace lrv::profiles {

struct UserProfile {
    long long id = 0;  // pkStudentID
    QString firstName;
    QString lastName;
    QString password;  // "" when the profile has none
    int icon = 0;      // face 1-40; a stored value outside that reads as 1
};

// AppDataDir & "Users.dat".
QString userDatabasePath();

// Copies the template "Lorvanta.tpl" of the program folder to `path`, overwriting, and makes the
// copy writable. The copy is made beside the target first, so that a failure never leaves a
// half-written database at `path`. Throws std::runtime_error with a description on failure.
void createUserDatabase(const QString& path);

// All profiles in stored order (the first is the administrator). Throws lrv::data::DbError.
std::vector<UserProfile> readUsers(const QString& path);

// Adds a profile; an empty password is not written (the column keeps its default). Returns the
// generated pkStudentID. Throws lrv::data::DbError.
long long addUser(const QString& path, const QString& firstName, const QString& lastName,
                  const QString& password, int icon);

// Changes the profile with key `id`. Throws lrv::data::DbError, also when the row is gone.
void updateUser(const QString& path, long long id, const QString& firstName,
                const QString& lastName, const QString& password, int icon);

// Whether a database error means the file's content cannot be used (not a database, damaged,
// another password, tables missing), as opposed to a passing state such as a lock.
bool isUnusableDatabase(int errorCode);

// Whether this user account may not read the file at `path` (its mode or owner forbids it).
bool readPermissionDenied(const QString& path);

// Moves an unusable user database aside, beside it, under a name with the date and time, so
// that nothing is lost and the next start can create a fresh one. Returns the new path, or ""
// when the file could not be moved.
QString keepAside(const QString& path);

// The password check of the login: case is ignored (for every alphabet), nothing is trimmed.
bool passwordMatches(const QString& stored, const QString& typed);
// Whether two full names are the same profile name, ignoring case (for every alphabet).
bool sameName(const QString& a, const QString& b);

}  // namespace lrv::profiles
