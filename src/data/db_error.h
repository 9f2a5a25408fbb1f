#pragma once

#include <stdexcept>
#include <string>

namespace lrv::data {

// Error codes carried by DbError: the primary result codes of the database engine, named here
// so that callers need not include the engine's header.
namespace errc {
inline constexpr int kError = 1;        // generic: syntax, missing table or column, no current row
inline constexpr int kBusy = 5;         // the file stayed locked by another program
inline constexpr int kReadOnly = 8;     // the file or the recordset cannot be written
inline constexpr int kCorrupt = 11;     // a damaged or truncated database
inline constexpr int kFull = 13;        // no room left on the disk (or the user's quota)
inline constexpr int kCantOpen = 14;    // missing file, folder, unreadable file
inline constexpr int kConstraint = 19;  // a value breaks a constraint (key taken, keys used up)
inline constexpr int kMismatch =
    20;  // a value of the wrong kind (null read strictly, text as number)
inline constexpr int kMisuse = 21;  // connection or recordset used after close
inline constexpr int kAuth = 23;    // wrong password
inline constexpr int kRange = 25;   // field position out of range, field name unknown
inline constexpr int kNotADb = 26;  // empty file, random bytes, a database without the gate
}  // namespace errc

// The one error type of the data layer. The description is written for the user: callers show
// it as it stands (it names the file where that helps).
class DbError : public std::runtime_error {
public:
    DbError(int code, std::string description);

    int code() const { return m_code; }
    const std::string& description() const { return m_description; }

private:
    int m_code;
    std::string m_description;
};

}  // namespace lrv::data
