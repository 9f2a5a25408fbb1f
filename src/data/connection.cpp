#include "data/connection.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "data/connection_string.h"
#include "data/sha256.h"
#include "data/sqlite_util.h"

namespace lrv::data {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGateTable = "tblGate";
constexpr std::size_t kHeaderSize = 100;

std::uint32_t bigEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Looks at the file before the engine does, so that each kind of missing file gets its own text
// and the engine never sees (and never initialises) an empty file. Only the file's status is
// read here: a descriptor of our own on a database file would, when closed, drop the locks that
// the engine holds on it for other connections of this process.
void checkFile(const std::string& path) {
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) {
        throw DbError(errc::kCantOpen, "The database file \"" + path + "\" does not exist.");
    }
    if (fs::is_directory(status)) {
        throw DbError(errc::kCantOpen, "\"" + path + "\" is a folder, not a database file.");
    }
    if (!fs::is_regular_file(status)) {
        throw DbError(errc::kCantOpen, "\"" + path + "\" is not a database file.");
    }
    std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        throw DbError(errc::kCantOpen, "The database file \"" + path + "\" cannot be read.");
    }
    if (size == 0) {
        throw DbError(errc::kNotADb, "The file \"" + path + "\" is empty: it is not a database.");
    }
}

// Reads the first bytes of the file through the engine's own descriptor.
bool readHeader(sqlite3* db, unsigned char (&header)[kHeaderSize]) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        return false;
    }
    return file->pMethods->xRead(file, header, kHeaderSize, 0) == SQLITE_OK;
}

void checkHeader(sqlite3* db, const std::string& path) {
    unsigned char header[kHeaderSize] = {};
    static const char kMagic[] = "SQLite format 3";  // and its terminating zero
    if (!readHeader(db, header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        throw DbError(errc::kNotADb, "The file \"" + path + "\" is not a database.");
    }
}

// Whether the file holds every page its header counts. Only meaningful while a read lock is
// held: a commit in progress writes the header before the pages it adds, and an interrupted one
// is rolled back when the lock is taken.
void checkComplete(sqlite3* db, const std::string& path) {
    unsigned char header[kHeaderSize] = {};
    std::error_code error;
    std::uintmax_t size = fs::file_size(path, error);
    if (!readHeader(db, header) || error) {
        throw DbError(errc::kCantOpen, "The database file \"" + path + "\" cannot be read.");
    }
    std::uint32_t pageSize = bigEndian(header + 16, 2);
    if (pageSize == 1) {
        pageSize = 65536;
    }
    bool pageSizeValid = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    // The page count in the header counts only when the change counter vouches for it.
    std::uint32_t pageCount = bigEndian(header + 28, 4);
    bool countValid = pageCount > 0 && bigEndian(header + 24, 4) == bigEndian(header + 92, 4);
    if (!pageSizeValid || size % pageSize != 0 ||
        (countValid && std::uintmax_t(pageCount) * pageSize > size)) {
        throw DbError(errc::kCorrupt,
                      "The database file \"" + path + "\" is damaged (it is incomplete).");
    }
}

// The engine reads names starting with "file:" as addresses; a plain path must stay a path.
std::string enginePath(const std::string& path) {
    return path.rfind("file:", 0) == 0 ? "./" + path : path;
}

std::string randomSalt() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string salt;
    for (int i = 0; i < 32; ++i) {
        salt += kHex[device() & 0x0f];
    }
    return salt;
}

bool equalInConstantTime(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

void checkGate(sqlite3* db, const std::string& path, const std::string& password) {
    const std::string noGate = "The file \"" + path +
                               "\" is a database, but not one of this program (it has no "
                               "password gate).";
    checkHeader(db, path);
    sqlite3_stmt* raw = nullptr;
    std::string sql = std::string("SELECT salt, hash FROM ") + kGateTable;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    detail::Statement statement(raw);
    if (rc != SQLITE_OK) {
        int primary = rc & 0xff;
        if (primary == SQLITE_ERROR) {
            throw DbError(errc::kNotADb, noGate);  // no such table (or columns)
        }
        throw detail::engineError(db, rc, path);
    }
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        throw detail::engineError(db, rc, path);
    }
    checkComplete(db, path);  // the running statement holds the read lock
    if (rc == SQLITE_DONE) {
        throw DbError(errc::kNotADb, noGate);
    }
    auto text = [&](int column) {
        const auto* value = sqlite3_column_text(statement.get(), column);
        return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
    };
    if (!equalInConstantTime(sha256Hex(text(0) + password), text(1))) {
        throw DbError(errc::kAuth, "The password of the database \"" + path + "\" is not valid.");
    }
}

}  // namespace

namespace {
// Per thread: a thread that reads ahead beside the program's own must not count in its time.
thread_local OpenStatistics g_openStatistics;
}  // namespace

OpenStatistics openStatistics() {
    return g_openStatistics;
}

Connection::Connection(const std::string& connectionString) {
    struct Count {
        std::chrono::steady_clock::time_point from;
        ~Count() {
            ++g_openStatistics.opens;
            g_openStatistics.seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        }
    } count{std::chrono::steady_clock::now()};
    ConnectionString parsed = parseConnectionString(connectionString);
    auto state = std::make_shared<detail::ConnectionState>();
    state->path = parsed.dataSource;
    checkFile(state->path);
    // Read-write without create: a missing file is never made, and nothing is written by opening.
    // A connection is used by one thread at a time (the program never shares one between
    // threads), so the engine's lock around every call on it is left out.
    int rc = sqlite3_open_v2(enginePath(state->path).c_str(), &state->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        DbError error = detail::engineError(state->db, rc, state->path);
        state->close();
        throw error;
    }
    sqlite3_extended_result_codes(state->db, 1);
    sqlite3_busy_timeout(state->db, kBusyTimeoutMs);
    checkGate(state->db, state->path, parsed.password);
    m_state = std::move(state);
}

Connection::~Connection() {
    close();
}

Connection::Connection(Connection&& other) noexcept = default;

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void Connection::close() {
    if (m_state) {
        m_state->close();
    }
}

bool Connection::isOpen() const {
    return m_state && m_state->isOpen();
}

const std::string& Connection::path() const {
    static const std::string kNone;
    return m_state ? m_state->path : kNone;
}

std::shared_ptr<detail::ConnectionState> Connection::state() const {
    if (!m_state) {
        throw DbError(errc::kMisuse, "The database connection is closed.");
    }
    m_state->handle();
    return m_state;
}

void Connection::execute(const std::string& sql) {
    auto current = state();
    sqlite3* db = current->handle();
    const char* rest = sql.c_str();
    const char* end = rest + sql.size();
    while (rest < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, rest, static_cast<int>(end - rest), &raw, &tail);
        detail::Statement statement(raw);
        if (rc != SQLITE_OK) {
            throw detail::engineError(db, rc, current->path);
        }
        if (!statement) {
            break;  // only blanks or comments were left
        }
        detail::runToEnd(db, raw, current->path);
        rest = tail;
    }
}

void Connection::execute(const std::string& sql, const SqlParameters& parameters) {
    auto current = state();
    sqlite3* db = current->handle();
    detail::Statement statement = detail::prepare(db, sql, current->path);
    if (!statement) {
        return;
    }
    detail::bindAll(statement.get(), parameters, current->path);
    detail::runToEnd(db, statement.get(), current->path);
}

long long Connection::lastInsertKey() const {
    return sqlite3_last_insert_rowid(state()->handle());
}

sqlite3* Connection::nativeHandle() const {
    return m_state ? m_state->db : nullptr;
}

Transaction::Transaction(Connection& connection) : m_state(connection.state()) {
    connection.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!m_done && m_state->isOpen()) {
        sqlite3_exec(m_state->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    sqlite3* db = m_state->handle();
    int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw detail::engineError(db, rc, m_state->path);
    }
    m_done = true;
}

void createDatabase(const std::string& path, const std::string& password) {
    // "x" creates exclusively: an existing file, even an empty one, is never taken over.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) {
        int cause = errno;
        if (cause == EEXIST) {
            throw DbError(errc::kCantOpen, "The database file \"" + path + "\" exists already.");
        }
        throw DbError(errc::kCantOpen, "The database file \"" + path +
                                           "\" cannot be created: " + std::strerror(cause) + ".");
    }
    std::fclose(file);
    sqlite3* db = nullptr;
    try {
        int rc = sqlite3_open_v2(enginePath(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            throw detail::engineError(db, rc, path);
        }
        std::string salt = randomSalt();
        std::string sql = std::string("CREATE TABLE ") + kGateTable +
                          "(salt TEXT NOT NULL, hash TEXT NOT NULL);"
                          "INSERT INTO " +
                          kGateTable + "(salt, hash) VALUES (?, ?)";
        const char* tail = nullptr;
        detail::Statement create = detail::prepare(db, sql, path, &tail);
        detail::runToEnd(db, create.get(), path);
        detail::Statement insert = detail::prepare(db, tail, path);
        detail::bindAll(insert.get(), {salt, sha256Hex(salt + password)}, path);
        detail::runToEnd(db, insert.get(), path);
        insert.reset();
        create.reset();
        sqlite3_close_v2(db);
    } catch (...) {
        sqlite3_close_v2(db);
        std::error_code ignored;
        fs::remove(path, ignored);
        throw;
    }
}

}  // namespace lrv::data
