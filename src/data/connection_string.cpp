#include "data/connection_string.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "data/db_error.h"

namespace lrv::data {
namespace {

enum class Key { None, Provider, DataSource, Password };

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// Which key a segment starts with; `value` gets what follows the '='.
Key keyOf(const std::string& segment, std::string& value) {
    static const struct {
        const char* prefix;
        Key key;
    } kKeys[] = {{"Provider=", Key::Provider},
                 {"Data Source=", Key::DataSource},
                 {"Jet OLEDB:Database Password=", Key::Password}};
    std::size_t start = segment.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return Key::None;
    }
    std::string rest = segment.substr(start);
    for (const auto& entry : kKeys) {
        if (startsWithNoCase(rest, entry.prefix)) {
            value = rest.substr(std::string(entry.prefix).size());
            return entry.key;
        }
    }
    return Key::None;
}

std::vector<std::string> splitAtSemicolons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(';', start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (!parts.empty() && parts.back().empty()) {
        parts.pop_back();  // the closing ';'
    }
    return parts;
}

}  // namespace

ConnectionString parseConnectionString(const std::string& text) {
    ConnectionString result;
    bool haveSource = false;
    std::string* current = nullptr;
    for (const std::string& segment : splitAtSemicolons(text)) {
        std::string value;
        switch (keyOf(segment, value)) {
            case Key::Provider:
                result.provider = value;
                current = &result.provider;
                break;
            case Key::DataSource:
                result.dataSource = value;
                current = &result.dataSource;
                haveSource = true;
                break;
            case Key::Password:
                result.password = value;
                current = &result.password;
                break;
            case Key::None:
                // A path may hold ';': a segment without a key continues the value before it.
                if (current == nullptr) {
                    throw DbError(errc::kCantOpen,
                                  "The connection string is not valid: it does not begin with "
                                  "Provider, Data Source or Jet OLEDB:Database Password.");
                }
                *current += ";" + segment;
                break;
        }
    }
    if (!haveSource || result.dataSource.empty()) {
        throw DbError(errc::kCantOpen,
                      "The connection string names no database file (Data Source).");
    }
    return result;
}

std::string makeConnectionString(const std::string& path, const std::string& password) {
    return std::string("Provider=") + kProviderName + ";Data Source=" + path +
           ";Jet OLEDB:Database Password=" + password + ";";
}

std::string Subject_Connection_String(const std::string& path) {
    return makeConnectionString(path, kSubjectPassword);
}

}  // namespace lrv::data
