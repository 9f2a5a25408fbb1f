#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace lrv::data {

// SHA-256 (FIPS 180-4), for the password gate of the database files.
std::array<unsigned char, 32> sha256(const void* data, std::size_t size);
// The digest as 64 lower-case hex digits.
std::string sha256Hex(std::string_view text);

}  // namespace lrv::data
