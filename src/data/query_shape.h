#pragma once

// Internal to the data layer: what a SELECT text looks like at its top level, found without
// parsing it fully (strings, quoted names, comments and brackets are skipped).

#include <cstddef>
#include <string>

namespace lrv::data::detail {

struct QueryShape {
    // A SELECT from one source without DISTINCT, grouping, joins or compound parts.
    bool simpleSelect = false;
    bool hasOrderBy = false;
    std::size_t fromEnd = 0;     // just after the top-level FROM keyword
    std::size_t limitStart = 0;  // the top-level LIMIT keyword, or `end` when none
    std::size_t end = 0;         // the text without trailing blanks and ';'
};

QueryShape analyseQuery(const std::string& sql);

}  // namespace lrv::data::detail
