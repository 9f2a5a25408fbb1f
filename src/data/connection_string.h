#pragma once

#include <string>

namespace lrv::data {

// The two database passwords: template, user and activity configuration databases use the
// first; installed and virtual subject databases (and custom.tpl) the second.
inline constexpr const char* kTemplatePassword = "qzt6148";
inline constexpr const char* kSubjectPassword = "marovelk6148";

inline constexpr const char* kProviderName = "Microsoft.Jet.OLEDB.4.0";

struct ConnectionString {
    std::string provider;
    std::string dataSource;  // the database file's path
    std::string password;
};

// Parses "Provider=...;Data Source=...;Jet OLEDB:Database Password=...;". Keys are matched
// without regard to case. A value may be written in double quotes (a quote inside doubled); an
// unquoted path may itself contain ';'. The provider is kept as a name only. Throws DbError when
// the text has no data source, a segment is not "key=value", or a key is given twice.
ConnectionString parseConnectionString(const std::string& text);

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" & path & ";Jet OLEDB:Database Password=" & pw &
// ";". A path (or password) holding ';', a quote, or blanks at an end is written in double
// quotes, so that whatever a folder is named, it names only itself.
std::string makeConnectionString(const std::string& path, const std::string& password);

// The connection string of an installed or virtual subject database (kSubjectPassword).
std::string Subject_Connection_String(const std::string& path);

}  // namespace lrv::data
