/*
 * Finds, by a light scan, whether a SELECT is simple enough to be rewritten, and where its FROM,
 * LIMIT and end fall. topLevelWords turns the text, up to a given end, into upper-cased words and
 * top-level commas, stepping over quoted text, bracketed names, comments and anything inside
 * parentheses. analyseQuery trims trailing blanks and ';', then reads those words and gives up at
 * the first sign of DISTINCT, several sources, grouping or a compound query.
 */
#include "data/query_shape.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace lrv::data::detail {
namespace {

// The upper-cased text of a word (or a ","), with its start and one-past-end offsets in the query.
struct Word {
    std::string upper;
    std::size_t start;
    std::size_t end;
};

// Every byte of 0x80 or above counts as a word character, so a name written in multi-byte UTF-8
// stays one word.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The words and commas outside brackets, strings, quoted names and comments.
std::vector<Word> topLevelWords(const std::string& sql, std::size_t end) {
    std::vector<Word> words;
    int depth = 0;
    std::size_t i = 0;
    // Starts on the opening character and leaves i just past the closing one. Inside [...] nothing
    // is doubled, so the first ']' closes. An unclosed string moves i past end, which ends the
    // scan.
    auto skipUntil = [&](char close) {
        ++i;
        while (i < end) {
            if (sql[i] == close) {
                // A doubled quote is a quote inside the string.
                if (close != ']' && i + 1 < end && sql[i + 1] == close) {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        ++i;
    };
    while (i < end) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            skipUntil(c);
        } else if (c == '[') {
            skipUntil(']');
        } else if (c == '-' && i + 1 < end && sql[i + 1] == '-') {
            while (i < end && sql[i] != '\n') {
                ++i;
            }
        } else if (c == '/' && i + 1 < end && sql[i + 1] == '*') {
            std::size_t close = sql.find("*/", i + 2);
            // An unclosed block comment swallows the rest.
            i = close == std::string::npos ? end : close + 2;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            --depth;
            ++i;
        } else if (c == ',' && depth == 0) {
            words.push_back({",", i, i + 1});
            ++i;
        } else if (isWordChar(c)) {
            std::size_t start = i;
            while (i < end && isWordChar(sql[i])) {
                ++i;
            }
            // Words inside parentheses, such as a subquery or function arguments, are stepped over
            // but not recorded, so their FROM or JOIN never counts.
            if (depth == 0) {
                std::string upper;
                for (std::size_t k = start; k < i; ++k) {
                    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[k])));
                }
                words.push_back({upper, start, i});
            }
        } else {
            ++i;
        }
    }
    return words;
}

}  // namespace

QueryShape analyseQuery(const std::string& sql) {
    QueryShape shape;
    std::size_t end = sql.size();
    // Example: "SELECT a FROM t; \n" gives end 15, just after "t".
    while (end > 0 &&
           (std::isspace(static_cast<unsigned char>(sql[end - 1])) || sql[end - 1] == ';')) {
        --end;
    }
    shape.end = end;
    shape.limitStart = end;
    std::vector<Word> words = topLevelWords(sql, end);
    if (words.empty() || words[0].upper != "SELECT") {
        return shape;
    }
    if (words.size() > 1 && words[1].upper == "DISTINCT") {
        return shape;
    }
    std::size_t from = 0;
    // from stays 0 when no FROM follows, since index 0 is always SELECT.
    for (std::size_t k = 1; k < words.size(); ++k) {
        if (words[k].upper == "FROM") {
            from = k;
            break;
        }
    }
    if (from == 0) {
        return shape;
    }
    // Any top-level comma after FROM rejects the text, whether it separates sources or the items
    // of an ORDER BY.
    static const std::string_view kNotSimple[] = {",",      "JOIN",  "NATURAL",   "GROUP",
                                                  "HAVING", "UNION", "INTERSECT", "EXCEPT",
                                                  "WINDOW", "VALUES"};
    for (std::size_t k = from + 1; k < words.size(); ++k) {
        for (std::string_view bad : kNotSimple) {
            if (words[k].upper == bad) {
                return shape;
            }
        }
        if (words[k].upper == "ORDER") {
            shape.hasOrderBy = true;
        }
        // Only the first top-level LIMIT counts.
        if (words[k].upper == "LIMIT" && shape.limitStart == end) {
            shape.limitStart = words[k].start;
        }
    }
    shape.fromEnd = words[from].end;
    shape.simpleSelect = true;
    return shape;
}

}  // namespace lrv::data::detail
