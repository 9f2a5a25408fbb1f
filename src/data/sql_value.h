#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace lrv::data {

using Bytes = std::vector<unsigned char>;

// A value bound to a "?" of an SQL text: null, whole number, real, text or bytes.
// Values that users typed always travel this way, never inside the SQL text.
using SqlValue = std::variant<std::nullptr_t, long long, double, std::string, Bytes>;
using SqlParameters = std::vector<SqlValue>;

}  // namespace lrv::data
