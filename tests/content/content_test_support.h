#pragma once

// Helpers of the content tests: a private temporary folder and the sqlite3 command-line
// program as a reader independent of our data layer.

#include <filesystem>
#include <string>
#include <vector>

namespace lrv::content::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Runs `sqlite3 -readonly -batch -noheader -separator <US> file sql` and returns the rows,
// each split into its columns (the unit separator never occurs in our texts). Fails the
// test (ADD_FAILURE) and returns no rows when the program fails.
std::vector<std::vector<std::string>> sqliteRows(const std::string& file, const std::string& sql);

// The text of a whole file.
std::string readText(const std::filesystem::path& path);

}  // namespace lrv::content::testing
