#include "legacy/converter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>

#include "data/connection_string.h"
#include "data/db_error.h"
#include "legacy/jet_reader.h"

namespace lrv::legacy {
namespace fs = std::filesystem;
namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string sqlName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

struct TargetColumn {
    std::string type;
    bool notNull = false;
};

struct StatementFreer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFreer>;

// Whether a failure of the engine will come again at the next try: what the file holds
// (a name taken, two rows with one key, a value of the wrong kind, a statement it makes
// impossible) fails the same way every time; the disk and the system may do better later.
LegacyError::Cause causeOf(int result) {
    switch (result & 0xff) {
        case SQLITE_FULL:
            return LegacyError::Cause::NoRoom;
        case SQLITE_ERROR:
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
        case SQLITE_TOOBIG:
        case SQLITE_RANGE:
            return LegacyError::Cause::Content;
        default:
            return LegacyError::Cause::Passing;
    }
}

LegacyError writeFailure(sqlite3* db, const std::string& what) {
    return LegacyError(what + ": " + sqlite3_errmsg(db) + ".",
                       causeOf(sqlite3_extended_errcode(db)));
}

Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        LegacyError failure = writeFailure(db, "The converted database cannot be written");
        sqlite3_finalize(statement);
        throw failure;
    }
    return Statement(statement);
}

// Columns of a table of the new file by lower-case name; empty when the table does not exist.
std::map<std::string, TargetColumn> targetColumns(sqlite3* db, const std::string& table) {
    std::map<std::string, TargetColumn> columns;
    Statement statement = prepare(db, "PRAGMA table_info(" + sqlName(table) + ")");
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 2));
        columns[lower(name ? name : "")] = {type ? type : "",
                                            sqlite3_column_int(statement.get(), 3) != 0};
    }
    return columns;
}

const char* declaredType(const JetColumn& column) {
    switch (column.kind) {
        case ValueKind::Integer:
            return "INTEGER";
        case ValueKind::Real:
            return "REAL";
        case ValueKind::Bytes:
            return "BLOB";
        case ValueKind::Text:
        case ValueKind::DateTime:
            return "TEXT";
    }
    return "TEXT";
}

// A table the kind's schema does not have gets the original's columns; a single whole-number
// key becomes the row key, so that the stored order is the key order as everywhere else.
void createTable(sqlite3* db, const JetTable& table) {
    int keyColumns = 0;
    for (const JetColumn& column : table.columns) {
        keyColumns += column.keyPosition > 0 ? 1 : 0;
    }
    std::string sql = "CREATE TABLE " + sqlName(table.name) + " (";
    for (size_t c = 0; c < table.columns.size(); ++c) {
        const JetColumn& column = table.columns[c];
        sql += (c > 0 ? ", " : "") + sqlName(column.name) + " " + declaredType(column);
        if (keyColumns == 1 && column.keyPosition > 0 && column.kind == ValueKind::Integer) {
            sql += " PRIMARY KEY AUTOINCREMENT";
        }
    }
    sql += ")";
    Statement statement = prepare(db, sql);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        throw writeFailure(db, "The converted database cannot be written");
    }
}

void addColumn(sqlite3* db, const std::string& table, const JetColumn& column) {
    Statement statement = prepare(db, "ALTER TABLE " + sqlName(table) + " ADD COLUMN " +
                                          sqlName(column.name) + " " + declaredType(column));
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        throw writeFailure(db, "The converted database cannot be written");
    }
}

// Results keep their date and time apart, as this program stores them.
std::string dateValue(const std::string& column, double days) {
    const std::string name = lower(column);
    if (name == "ndate") {
        return formatJetDateOnly(days);
    }
    if (name == "ntime") {
        return formatJetTimeOnly(days);
    }
    return formatJetDate(days);
}

void bindValue(sqlite3_stmt* statement, int index, const JetColumn& column, const JetValue& value,
               bool notNull) {
    if (value.isNull) {
        if (notNull && (column.kind == ValueKind::Text || column.kind == ValueKind::DateTime)) {
            sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC);
        } else {
            sqlite3_bind_null(statement, index);
        }
        return;
    }
    switch (column.kind) {
        case ValueKind::Integer:
            sqlite3_bind_int64(statement, index, value.integer);
            return;
        case ValueKind::Real:
            sqlite3_bind_double(statement, index, value.real);
            return;
        case ValueKind::DateTime: {
            const std::string text = dateValue(column.name, value.real);
            sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
            return;
        }
        case ValueKind::Text:
            sqlite3_bind_text(statement, index, value.bytes.data(),
                              static_cast<int>(value.bytes.size()), SQLITE_STATIC);
            return;
        case ValueKind::Bytes:
            // An empty binary stays a binary, not null.
            sqlite3_bind_blob(statement, index, value.bytes.empty() ? "" : value.bytes.data(),
                              static_cast<int>(value.bytes.size()), SQLITE_STATIC);
            return;
    }
}

void writeTable(sqlite3* db, const JetTable& table) {
    if (lower(table.name) == "tblgate" || lower(table.name).rfind("sqlite_", 0) == 0) {
        throw LegacyError("The table \"" + table.name +
                              "\" cannot be converted: its name is "
                              "reserved in this program's format.",
                          LegacyError::Cause::Content);
    }
    if (table.columns.empty()) {
        return;
    }
    auto columns = targetColumns(db, table.name);
    // Where each column of the original goes: the column of the same name, except for the name
    // of a virtual subject, which is read by its position (the second column) whatever it was
    // called.
    std::vector<std::string> targets;
    for (const JetColumn& column : table.columns) {
        targets.push_back(column.name);
    }
    if (lower(table.name) == "tblparents" && !columns.empty() && targets.size() >= 2 &&
        columns.find(lower(targets[1])) == columns.end()) {
        const bool nameTaken =
            std::any_of(targets.begin(), targets.end(),
                        [](const std::string& name) { return lower(name) == "tparentname"; });
        if (!nameTaken) {
            targets[1] = "tParentName";
        }
    }
    if (columns.empty()) {
        createTable(db, table);
    } else {
        for (size_t c = 0; c < table.columns.size(); ++c) {
            if (columns.find(lower(targets[c])) == columns.end()) {
                addColumn(db, table.name, table.columns[c]);
            }
        }
    }
    columns = targetColumns(db, table.name);
    std::string names;
    std::string marks;
    for (size_t c = 0; c < table.columns.size(); ++c) {
        names += (c > 0 ? ", " : "") + sqlName(targets[c]);
        marks += c > 0 ? ", ?" : "?";
    }
    Statement insert = prepare(
        db, "INSERT INTO " + sqlName(table.name) + " (" + names + ") VALUES (" + marks + ")");
    for (const JetRow& row : table.rows) {
        sqlite3_reset(insert.get());
        sqlite3_clear_bindings(insert.get());
        for (size_t c = 0; c < table.columns.size(); ++c) {
            const JetColumn& column = table.columns[c];
            bindValue(insert.get(), static_cast<int>(c) + 1, column, row.values[c],
                      columns[lower(targets[c])].notNull);
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            throw writeFailure(db, "A row of the table \"" + table.name + "\" cannot be converted");
        }
    }
}

constexpr const char* kConverting = ".converting-";

std::string systemReason(int error) {
    return std::strerror(error);
}

bool noRoom(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// A failure of the file system while the converted file is put in place.
LegacyError placeFailure(const std::string& path, const std::string& what, int error) {
    return LegacyError("The file \"" + path + "\" cannot be converted: " + what + " (" +
                           systemReason(error) + ").",
                       noRoom(error) ? LegacyError::Cause::NoRoom : LegacyError::Cause::Passing);
}

void flushToDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::system_error(error, std::generic_category(),
                                "The converted database cannot be written to the disk");
    }
    ::close(fd);
}

// The folder's entries (the renames) reach the disk; a file system that cannot sync a folder
// has nothing more to do.
void syncFolder(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

std::string temporaryName(const std::string& path) {
    const fs::path p(path);
    for (int n = 1;; ++n) {
        const fs::path candidate =
            p.parent_path() / ("." + p.filename().string() + kConverting +
                               std::to_string(::getpid()) + "-" + std::to_string(n));
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error))) {
            return candidate.string();
        }
    }
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Keeps the original under "<path>.jet4" (then ".jet4-2", ...) with a hard link: the link fails
// when the name is taken, so no kept original is ever overwritten, not even by a second
// converter. A name that already is this very file was linked by a conversion killed before its
// end, and serves again.
std::string keepOriginal(const std::string& path) {
    struct stat original {};
    if (::stat(path.c_str(), &original) != 0) {
        throw placeFailure(path, "it is gone", errno);
    }
    for (int n = 1; n < 10000; ++n) {
        const std::string kept = path + ".jet4" + (n == 1 ? "" : "-" + std::to_string(n));
        if (::link(path.c_str(), kept.c_str()) == 0) {
            return kept;
        }
        if (errno != EEXIST) {
            throw placeFailure(path, "its original cannot be kept as \"" + kept + "\"", errno);
        }
        struct stat there {};
        if (::lstat(kept.c_str(), &there) == 0 && sameFile(there, original)) {
            return kept;
        }
    }
    throw placeFailure(path, "every name for its original is taken", EEXIST);
}

// Closes the descriptor, which ends its lock.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Opens the original for its lock, never to write to it: for writing where this account may,
// since a network file system (NFS) lends `flock` a byte-range lock that refuses a descriptor
// open only for reading; for reading where it may not (a read-only file on a local disk).
// Not blocking, so that a named pipe given on the command line cannot stop it.
int openForLock(const std::string& path) {
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = ::open(path.c_str(), O_RDWR | kFlags);
    return fd >= 0 ? fd : ::open(path.c_str(), O_RDONLY | kFlags);
}

// Tries an exclusive lock on the open file for a moment: a converter holds it a few ms to
// seconds, a clean-up only for a glance. Returns 0 when locked, EWOULDBLOCK when another holds
// it still, or the error that refused the lock.
int lockFor(int fd, std::chrono::milliseconds wait, LockCall lock) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (lock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            return error;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return EWOULDBLOCK;
        }
        ::usleep(50000);
    }
    return 0;
}

// The kept original that a converter which finished while this one waited made of the file
// opened as `original`: "<path>.jet4" (".jet4-2", ...) as that very file. Empty when there is
// none.
std::string keptNameOf(const std::string& path, const struct stat& original) {
    for (int n = 1; n < 10000; ++n) {
        const std::string kept = path + ".jet4" + (n == 1 ? "" : "-" + std::to_string(n));
        struct stat there {};
        if (::lstat(kept.c_str(), &there) != 0) {
            return {};
        }
        if (sameFile(there, original)) {
            return kept;
        }
    }
    return {};
}

LegacyError notOfTheEarlierFormat(const std::string& path) {
    return LegacyError("The file \"" + path + "\" is not a database of the earlier format.");
}

// The writer's process of a temporary name ".<name>.converting-<pid>-<n>", or 0.
pid_t writerOf(const std::string& suffix) {
    const size_t dash = suffix.find('-');
    if (dash == std::string::npos || dash == 0) {
        return 0;
    }
    pid_t pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(suffix[i])) || pid > 10000000) {
            return 0;
        }
        pid = pid * 10 + (suffix[i] - '0');
    }
    return pid;
}

}  // namespace

std::optional<data::DatabaseKind> kindForFileName(const std::string& path,
                                                  const std::string& languageCode) {
    const std::string name = lower(fs::path(path).filename().string());
    const std::string extension = lower(fs::path(path).extension().string());
    // A user database set aside as unreadable ("Users.unreadable-<when>.dat") is still one.
    const std::string users = lower(fs::path(data::kUserDatabaseFileName).stem().string());
    if (name == lower(data::kUserDatabaseFileName) ||
        (name.starts_with(users + ".unreadable-") && extension == ".dat")) {
        return data::DatabaseKind::User;
    }
    if (extension == "." + lower(languageCode)) {
        return data::DatabaseKind::InstalledSubject;
    }
    if (extension == ".v" + lower(languageCode)) {
        return data::DatabaseKind::VirtualSubject;
    }
    return std::nullopt;
}

void writeTables(data::Connection& connection, const std::vector<JetTable>& tables) {
    data::Transaction transaction(connection);
    for (const JetTable& table : tables) {
        writeTable(connection.nativeHandle(), table);
    }
    transaction.commit();
}

std::string convertJet4File(const std::string& path, data::DatabaseKind kind,
                            const ConvertOptions& options) {
    const LockCall lock = options.lock != nullptr ? options.lock : ::flock;
    // A file put in the name's place while this one waited for the lock is looked at again.
    for (int attempt = 1;; ++attempt) {
        Descriptor original(openForLock(path));
        if (original.fd < 0) {
            const int error = errno;
            throw error == ENOENT ? LegacyError("The file \"" + path + "\" does not exist.")
                                  : placeFailure(path, "it cannot be opened", error);
        }
        struct stat opened {};
        if (::fstat(original.fd, &opened) != 0) {
            throw placeFailure(path, "it cannot be looked at", errno);
        }
        if (!S_ISREG(opened.st_mode) || !hasJet4Header(original.fd)) {
            throw notOfTheEarlierFormat(path);
        }
        if (const int error = lockFor(original.fd, std::chrono::seconds(2), lock); error != 0) {
            if (error == EWOULDBLOCK) {
                throw LegacyError("The file \"" + path +
                                  "\" cannot be converted now: another program is converting it.");
            }
            throw placeFailure(path, "it cannot be locked against a second converter", error);
        }
        // The lock is on what was opened: a converter that finished meanwhile put its result in
        // the name's place and kept this very file beside it. That result is taken as it is.
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && sameFile(opened, named)) {
            return installConverted(path, kind,
                                    readJetFileIsolated(path, options.limits, options.read));
        }
        const bool jet = isJet4File(path);
        if (const std::string kept = keptNameOf(path, opened); !kept.empty() && !jet) {
            return kept;
        }
        if (!jet || attempt == 3) {
            throw LegacyError("The file \"" + path +
                              "\" cannot be converted now: another program has just replaced it.");
        }
    }
}

std::string installConverted(const std::string& path, data::DatabaseKind kind,
                             const std::vector<JetTable>& tables) {
    const std::string temporary = temporaryName(path);
    std::error_code ignored;
    try {
        data::createDatabase(temporary, kind);
        data::Connection connection(data::makeConnectionString(temporary, data::passwordFor(kind)));
        // The new file is nobody's until it is renamed: write it without waiting for the disk
        // at every step, then flush it once before it takes the original's place.
        connection.execute("PRAGMA synchronous = OFF");
        writeTables(connection, tables);
        connection.close();
        flushToDisk(temporary);
    } catch (const std::exception& e) {
        fs::remove(temporary, ignored);
        const auto* written = dynamic_cast<const LegacyError*>(&e);
        const auto* db = dynamic_cast<const data::DbError*>(&e);
        const auto* system = dynamic_cast<const std::system_error*>(&e);
        const bool full = (db != nullptr && db->code() == data::errc::kFull) ||
                          (system != nullptr && noRoom(system->code().value()));
        LegacyError::Cause cause = full ? LegacyError::Cause::NoRoom : LegacyError::Cause::Passing;
        if (written != nullptr) {
            cause = written->cause();
        }
        throw LegacyError("The file \"" + path + "\" cannot be converted: " + e.what(), cause);
    }

    std::string kept;
    try {
        kept = keepOriginal(path);
    } catch (const LegacyError&) {
        fs::remove(temporary, ignored);
        throw;
    }
    // One step: the name holds the original until it holds the converted file.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(kept.c_str());
        fs::remove(temporary, ignored);
        throw placeFailure(path, "the converted file cannot take its place", error);
    }
    syncFolder(path);
    return kept;
}

int clearStaleConversions(const std::string& folder) {
    // Read at every start, among thousands of subjects: the entries are looked at as the folder
    // gives them, and only the hidden ones that name a conversion are looked at further.
    const std::unique_ptr<DIR, int (*)(DIR*)> folderStream(::opendir(folder.c_str()), ::closedir);
    DIR* dir = folderStream.get();
    if (dir == nullptr) {
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        const size_t mark = name.rfind(kConverting);
        if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) {
            continue;
        }
        const pid_t writer = writerOf(std::string(name.substr(mark + std::strlen(kConverting))));
        // A writer that still runs (or whose number another process took) is left alone.
        if (writer == 0 || ::kill(writer, 0) == 0 || errno != ESRCH) {
            continue;
        }
        const std::string original = (fs::path(folder) / name.substr(1, mark - 1)).string();
        Descriptor lock(openForLock(original));
        if (lock.fd >= 0 && lockFor(lock.fd, std::chrono::milliseconds(0), ::flock) != 0) {
            continue;
        }
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace lrv::legacy
