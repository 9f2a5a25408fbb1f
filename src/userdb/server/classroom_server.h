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
inline constexpr int kClassroomSchemaVersion = 3;

// The bounds the server holds every text to (characters); the forwarder checks a row against
// them before sending it.
inline constexpr int kMaxNameChars = 20;  // first and last name each, as the profile window
inline constexpr int kMaxPasswordChars = 15;
inline constexpr int kMaxActivityChars = 100;
inline constexpr int kMaxSubjectChars = 200;
inline constexpr int kMaxSubjectFileChars = 260;
inline constexpr int kMaxScoreChars = 100;  // textScore
inline constexpr int kMaxShortChars = 40;   // numberScore, date, time

// How long one call may take before the server counts as not answering (seconds); the server
// stops a statement of this program's after kStatementSeconds itself.
inline constexpr int kCallSeconds = 8;
inline constexpr int kStatementSeconds = 6;

class ServerError : public std::runtime_error {
public:
    enum class Kind {
        Unreachable,    // no connection or no answer: down, wrong address, wrong password,
                        // TLS refused, silent
        Schema,         // no classroom schema, or one of another version
        NotAllowed,     // not the administrator, no session, too many wrong passwords
        Busy,           // another machine is writing; nothing was done
        DuplicateName,  // a profile of that name exists
        Refused,        // a value the server does not take (too long, not valid text)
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
    bool administrator = false;
};

// One score row of a machine's user database, as it travels to the server. Whose row it is
// the server knows from the token (its student's session); the name is the server's.
struct ServerScore {
    std::string rowKey;  // stable over retries: the same row always gives the same key
    std::string token;   // the session token of the row's student (logIn)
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
    std::string token;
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

// A name a student had before a rename, and when (seconds since 1970, UTC) it was left.
struct FormerName {
    std::string name;
    long long renamedAt = 0;
};

// NoSession: the token is unknown or expired (the row waits for its student's next login);
// Refused: a text beyond its bound (the row is set aside).
enum class AddScoreResult { Stored, AlreadyThere, NoSession, Refused };

class ClassroomServer {
public:
    virtual ~ClassroomServer() = default;

    // The server as named in messages: host and port (or socket folder) and database, and the
    // service name when one was given.
    virtual std::string describe() const = 0;

    // Connects and checks the schema version. Throws ServerError (Unreachable or Schema).
    // Every other call connects first when needed, and reconnects once when the connection
    // broke (a server restart). A call the server does not answer within kCallSeconds throws
    // Unreachable.
    virtual void connect() = 0;

    // The administrator first, then the others in the order they were made.
    virtual std::vector<ServerProfile> listProfiles() = 0;
    virtual bool checkPassword(long long id, const std::string& typed) = 0;
    // A session token of the profile when `typed` is its password; nullopt otherwise. Too many
    // wrong passwords throw NotAllowed.
    virtual std::optional<std::string> logIn(long long id, const std::string& typed) = 0;
    // Returns the new key; throws ServerError::DuplicateName when the name is taken, Refused
    // when a text is beyond its bound. The server makes the name key from the names.
    virtual long long addProfile(const std::string& first, const std::string& last,
                                 const std::string& password, int face) = 0;
    // `oldPassword` proves the right to change the profile. Returns false when it does not (or
    // the profile is gone); throws DuplicateName when the new name is taken.
    virtual bool updateProfile(long long id, const std::string& oldPassword,
                               const std::string& first, const std::string& last,
                               const std::string& password, int face) = 0;
    // The names the token's student had before.
    virtual std::vector<FormerName> formerNames(const std::string& token) = 0;
    virtual AddScoreResult addScore(const ServerScore& score) = 0;
    virtual AddScoreResult addAnswer(const ServerAnswer& answer) = 0;
    // Several rows in one server transaction (one commit to wait for instead of one a row): all
    // are stored or, when it throws, none. One result a row, in the order given.
    virtual std::vector<AddScoreResult> addScores(const std::vector<ServerScore>& scores) = 0;
    virtual std::vector<AddScoreResult> addAnswers(const std::vector<ServerAnswer>& answers) = 0;
    // The answers of the token's student, phrase by phrase (subject file, phrase number), each
    // phrase's in the order they arrived. Throws ServerError::NotAllowed for a token that is
    // unknown or expired.
    virtual std::vector<ServerAnswerLine> studentAnswers(const std::string& token) = 0;

    // The administrator's calls: each takes the administrator's session token and throws
    // ServerError::NotAllowed for any other.
    virtual std::vector<ServerStudent> students(const std::string& adminToken) = 0;
    // 0 activities, 1 subjects: each name once, in the order of its first score.
    virtual std::vector<std::string> names(const std::string& adminToken, int what) = 0;
    // view 0 students (parent = name, node = activity), 1 activities (activity, subject),
    // 2 subjects (subject, name).
    virtual std::vector<ServerScoreLine> scores(const std::string& adminToken, int view,
                                                const std::string& parent,
                                                const std::string& node) = 0;
    // Moves profiles and scores into dated copies on the server and empties them, keeping the
    // administrator's profile. Returns the name of the copy. Throws ServerError::Busy while
    // another machine writes a score.
    virtual std::string clearAll(const std::string& adminToken) = 0;

    // Creates the schema, the client role and its grants, or brings a schema of an older
    // version up to this one; returns what it did, line by line. `administrator` ("First Last",
    // may be empty) names the profile to become the administrator. Connects without checking
    // the version; throws ServerError::Schema for a schema newer than this program.
    virtual std::vector<std::string> initialise(const std::string& administrator) = 0;
};

// The factory the module exports (extern "C", so that dlsym finds it by this name).
using CreateClassroomServer = ClassroomServer* (*)(const char* connection);
inline constexpr const char* kCreateClassroomServerSymbol = "lrv_create_classroom_server";

}  // namespace lrv::userdb
