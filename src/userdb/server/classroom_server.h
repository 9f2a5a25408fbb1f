#pragma once
// The classroom server as the program sees it: a small set of calls, each one server function.
// Implemented over libpq in the shared module "liblrv-classroom.so", which the program loads
// only in classroom mode (class_module.h); this header holds plain C++ types only, so that the
// module needs nothing of the program.
//
// Names and passwords arrive here already folded the way the login compares them (upper case
// for every alphabet): the server compares bytes.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lrv::userdb {

// The schema version this program works with; the server stores its own.
inline constexpr int kClassroomSchemaVersion = 2;

class ServerError : public std::runtime_error {
public:
    enum class Kind {
        Unreachable,    // no connection: down, wrong address, wrong password, TLS refused
        Schema,         // no classroom schema, or one of another version
        NotAllowed,     // the administrator's password is not right
        Busy,           // another machine is writing; nothing was done
        DuplicateName,  // a profile of that name exists
        Other,
    };
    ServerError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

struct ServerProfile {
    long long id = 0;
    std::string firstName;
    std::string lastName;
    int face = 1;
};

// One score row of a machine's user database, as it travels to the server.
struct ServerScore {
    std::string rowKey;   // stable over retries: the same row always gives the same key
    std::string nameKey;  // the student's full name, folded
    std::string name;     // tName as stored
    std::string activity;
    std::string subject;
    std::optional<std::string> textScore;
    std::optional<std::string> numberScore;
    std::optional<std::string> date;
    std::optional<std::string> time;
};

// One answer row (tblAnswers) of a machine's user database, as it travels to the server.
struct ServerAnswer {
    std::string rowKey;
    std::string nameKey;
    std::string name;
    std::string subjectFile;
    long long phrase = 0;
    bool right = false;
    std::string date;
    std::string time;
};

// One answer of a student as the server returns it.
struct ServerAnswerLine {
    std::string subjectFile;
    long long phrase = 0;
    bool right = false;
    std::string date;
    std::string time;
};

// One line of the score viewer's list, as stored (formatting is the viewer's).
struct ServerScoreLine {
    std::string first;
    std::string textScore;
    std::optional<std::string> numberScore;
    std::string date;
    std::string time;
};

struct ServerStudent {
    long long id = 0;
    std::string name;
    int face = 0;
};

enum class AddScoreResult { Stored, AlreadyThere, UnknownProfile };

class ClassroomServer {
public:
    virtual ~ClassroomServer() = default;

    // The server as named in messages: host and port (or socket folder) and database, and the
    // service name when one was given.
    virtual std::string describe() const = 0;

    // Connects and checks the schema version. Throws ServerError (Unreachable or Schema).
    // Every other call connects first when needed, and reconnects once when the connection
    // broke (a server restart).
    virtual void connect() = 0;

    virtual std::vector<ServerProfile> listProfiles() = 0;
    virtual bool checkPassword(long long id, const std::string& typed) = 0;
    // Returns the new key; throws ServerError::DuplicateName when the name is taken.
    virtual long long addProfile(const std::string& first, const std::string& last,
                                 const std::string& nameKey, const std::string& password,
                                 int face) = 0;
    // `oldPassword` proves the right to change the profile. Returns false when it does not (or
    // the profile is gone); throws DuplicateName when the new name is taken.
    virtual bool updateProfile(long long id, const std::string& oldPassword,
                               const std::string& first, const std::string& last,
                               const std::string& nameKey, const std::string& password,
                               int face) = 0;
    virtual AddScoreResult addScore(const ServerScore& score) = 0;
    virtual AddScoreResult addAnswer(const ServerAnswer& answer) = 0;
    // Several rows in one server transaction (one commit to wait for instead of one a row): all
    // are stored or, when it throws, none. One result a row, in the order given.
    virtual std::vector<AddScoreResult> addScores(const std::vector<ServerScore>& scores) = 0;
    virtual std::vector<AddScoreResult> addAnswers(const std::vector<ServerAnswer>& answers) = 0;
    // The answers of the student `nameKey`, phrase by phrase (subject file, phrase number), each
    // phrase's in the order they arrived. `password` is that student's or the administrator's;
    // throws ServerError::NotAllowed otherwise.
    virtual std::vector<ServerAnswerLine> studentAnswers(const std::string& nameKey,
                                                         const std::string& password) = 0;

    // The administrator's calls: each checks `adminPassword` against the first profile on the
    // server and throws ServerError::NotAllowed when it is not right.
    virtual std::vector<ServerStudent> students(const std::string& adminPassword) = 0;
    // 0 activities, 1 subjects: each name once, in the order of its first score.
    virtual std::vector<std::string> names(const std::string& adminPassword, int what) = 0;
    // view 0 students (parent = name, node = activity), 1 activities (activity, subject),
    // 2 subjects (subject, name).
    virtual std::vector<ServerScoreLine> scores(const std::string& adminPassword, int view,
                                                const std::string& parent,
                                                const std::string& node) = 0;
    // Moves profiles and scores into dated copies on the server and empties them. Returns the
    // name of the copy. Throws ServerError::Busy while another machine writes a score.
    virtual std::string clearAll(const std::string& adminPassword) = 0;

    // Creates the schema, the client role and its grants, or brings a schema of an older
    // version up to this one; returns what it did, line by line. Connects without checking the
    // version; throws ServerError::Schema for a schema newer than this program.
    virtual std::vector<std::string> initialise() = 0;
};

// The factory the module exports (extern "C", so that dlsym finds it by this name).
using CreateClassroomServer = ClassroomServer* (*)(const char* connection);
inline constexpr const char* kCreateClassroomServerSymbol = "lrv_create_classroom_server";

}  // namespace lrv::userdb
