/*
 * Parses and builds the semicolon-separated connection strings that name a database file and its
 * password. splitSegments cuts the text into segments and keeps double-quoted values whole; keyOf
 * finds which of three keys a segment starts with, ignoring case. parseConnectionString assigns
 * the values, appends keyless segments to the unquoted value before them, and refuses repeated
 * keys. makeConnectionString writes the reverse form, quoting any value that would not read back
 * unchanged.
 */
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
    // Blanks and tabs before the key are skipped, but the value after '=' is kept as it stands,
    // blanks included.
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

[[noreturn]] void invalid(const char* why) {
    throw DbError(errc::kCantOpen, std::string("The connection string is not valid: ") + why);
}

// Splits at the ';' between segments. A value in double quotes (a quote inside doubled) is one
// piece whatever it holds, so a path with ';' or '=' keeps its meaning; its quotes are removed
// and the segment is marked as quoted.
struct Segment {
    std::string text;
    bool quoted = false;
};

std::vector<Segment> splitSegments(const std::string& text) {
    std::vector<Segment> parts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Segment segment;
        // Both searches start at pos, so a quote is honoured only when this segment's '=' comes
        // before the next ';'.
        const std::size_t equals = text.find('=', pos);
        const std::size_t semicolon = text.find(';', pos);
        // When there is no '=', valueStart stays npos and the blank skip below is skipped.
        std::size_t valueStart = equals == std::string::npos ? equals : equals + 1;
        while (valueStart < text.size() && text[valueStart] == ' ') {
            ++valueStart;
        }
        if (equals != std::string::npos && equals < semicolon && valueStart < text.size() &&
            text[valueStart] == '"') {
            // The quoted segment keeps its key and '=', then gains the unquoted value: Data
            // Source="a;b" gives Data Source=a;b, marked as quoted.
            segment.text = text.substr(pos, equals + 1 - pos);
            segment.quoted = true;
            std::size_t i = valueStart + 1;
            while (true) {
                if (i >= text.size()) {
                    invalid("a quoted value is not closed.");
                }
                if (text[i] == '"') {
                    // A doubled quote stands for one quote character and does not close the value.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        segment.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                segment.text += text[i++];
            }
            while (i < text.size() && text[i] == ' ') {
                ++i;
            }
            // Only blanks may sit between the closing quote and the next ';'.
            if (i < text.size() && text[i] != ';') {
                invalid("text follows a quoted value.");
            }
            // Steps past the ';'; at the end of the text pos passes the size and the loop ends.
            pos = i + 1;
        } else {
            // With no ';' left, substr takes the rest of the text, so a trailing ';' never yields
            // an empty segment.
            segment.text =
                text.substr(pos, semicolon == std::string::npos ? semicolon : semicolon - pos);
            pos = semicolon == std::string::npos ? text.size() : semicolon + 1;
        }
        parts.push_back(std::move(segment));
    }
    return parts;
}

// A value that would not read back as itself between ';' is written in double quotes.
std::string quotedIfNeeded(const std::string& value) {
    // A value is written as it is unless it holds ';', '"' or an apostrophe, or begins or ends
    // with a blank. For example, a;b is written as "a;b", and each '"' inside a quoted value is
    // doubled.
    const bool plain = value.find_first_of(";\"'") == std::string::npos &&
                       (value.empty() || (value.front() != ' ' && value.back() != ' '));
    if (plain) {
        return value;
    }
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

}  // namespace

ConnectionString parseConnectionString(const std::string& text) {
    ConnectionString result;
    bool haveSource = false;
    bool havePassword = false;
    bool haveProvider = false;
    // Points at the field last assigned, which a keyless segment extends.
    std::string* current = nullptr;
    bool currentQuoted = false;
    for (const Segment& segment : splitSegments(text)) {
        std::string value;
        const Key key = keyOf(segment.text, value);
        // A key given twice would let one value overrule the other (a folder named
        // "a;Data Source=/elsewhere;b" written without quotes): refused, never guessed.
        bool* seen = key == Key::Provider     ? &haveProvider
                     : key == Key::DataSource ? &haveSource
                     : key == Key::Password   ? &havePassword
                                              : nullptr;
        if (seen != nullptr && *seen) {
            invalid("a key is given twice.");
        }
        switch (key) {
            case Key::Provider:
                current = &result.provider;
                break;
            case Key::DataSource:
                current = &result.dataSource;
                break;
            case Key::Password:
                current = &result.password;
                break;
            case Key::None:
                // An unquoted path may hold ';': a segment without a key continues the value
                // before it.
                if (current == nullptr || currentQuoted || segment.quoted) {
                    invalid(
                        "it does not begin with Provider, Data Source or Jet OLEDB:Database "
                        "Password.");
                }
                *current += ";" + segment.text;
                continue;
        }
        *seen = true;
        *current = value;
        currentQuoted = segment.quoted;
    }
    // The provider and the password may be missing, but a missing or empty data source is refused.
    if (!haveSource || result.dataSource.empty()) {
        throw DbError(errc::kCantOpen,
                      "The connection string names no database file (Data Source).");
    }
    return result;
}

std::string makeConnectionString(const std::string& path, const std::string& password) {
    // The closing ';' adds no segment when the string is parsed again.
    return std::string("Provider=") + kProviderName + ";Data Source=" + quotedIfNeeded(path) +
           ";Jet OLEDB:Database Password=" + quotedIfNeeded(password) + ";";
}

std::string Subject_Connection_String(const std::string& path) {
    return makeConnectionString(path, kSubjectPassword);
}

}  // namespace lrv::data
