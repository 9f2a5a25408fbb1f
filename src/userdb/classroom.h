#pragma once
// Classroom mode: the setting that names the server, the module that talks to it, and the
// folding of names and passwords the server compares.
//
// The setting is the key "ClassroomServer" of edition.ini in the program folder, else the line
// "server = ..." of /etc/lorvanta/classroom.conf (LORVANTA_CLASSROOM_CONF names another file).
// Its value is a libpq connection string or "service=<name>"; credentials come from the
// service file or ~/.pgpass, never from the program folder.

#include <QString>
#include <map>
#include <memory>
#include <string>

#include "userdb/server/classroom_server.h"

namespace lrv::userdb {

// The configured connection, or "" when the program runs without a server (the default).
QString classroomConnection();

// A client of the server named by `connection`, from the module liblrv-classroom.so in the
// program folder's lib/ (loaded on first use). Throws ServerError(Other) when the module cannot
// be loaded. Does not connect yet.
std::unique_ptr<ClassroomServer> createClassroomServer(const QString& connection);

// A user database on the server named by `connection` (connected at its first call).
class UserDatabase;
std::unique_ptr<UserDatabase> makeClassroomDatabase(const QString& connection);

// The session tokens of the students logged in on this machine during this run, by folded full
// name (the forwarder sends each student's rows with theirs). Safe from any thread.
void rememberSession(const std::string& nameKey, const std::string& token);
void forgetSession(const std::string& nameKey);
void moveSession(const std::string& from, const std::string& to);
std::string sessionOf(const std::string& nameKey);  // "" when none
std::map<std::string, std::string> sessionTokens();
void forgetSessions();

// Names and passwords as the server compares them: case folded as the login folds it.
std::string folded(const QString& text);

}  // namespace lrv::userdb
