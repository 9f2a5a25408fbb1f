/*
 * Gives each data test its own temporary folder and helpers that create, open, read and write
 * database files inside it. SetUp makes the folder under TMPDIR, or /tmp, with mkdtemp, and
 * TearDown removes it and everything in it. Every path helper builds on m_folder, so the helpers
 * are only usable between those two calls. makeDatabase creates a file and then opens it through
 * open, so a test can later open the same name again as a second connection.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "data/schema.h"

namespace lrv::data::testing {

// Each test gets its own folder, removed afterwards, so tests can run in parallel.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X's with a unique
        // name.
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lrv-data-XXXXXX";
        // mkdtemp rewrites its argument in place, so it needs a writable, NUL-terminated buffer
        // rather than the string's own data.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // A fatal failure here keeps the test body from running, and m_folder stays empty.
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        m_folder = buffer.data();
    }
    void TearDown() override {
        // The error_code overload keeps TearDown from throwing when the folder is already gone or
        // cannot be removed.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The name may hold subfolders, e.g. "disk/Users.dat" gives m_folder + "/disk/Users.dat"; no
    // folder is created here.
    std::string pathOf(const std::string& name) const { return m_folder + "/" + name; }

    // A new database of a kind, returned open.
    Connection makeDatabase(const std::string& name, DatabaseKind kind) {
        createDatabase(pathOf(name), kind);
        return open(name, kind);
    }
    Connection open(const std::string& name, DatabaseKind kind) const {
        return Connection(makeConnectionString(pathOf(name), passwordFor(kind)));
    }

    static std::vector<char> readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // istreambuf_iterator copies raw bytes, whitespace included; a file that cannot be opened
        // gives an empty vector.
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    static void writeAll(const std::string& path, const std::vector<char>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // All values of one column, in the order the recordset gives them.
    static std::vector<std::string> column(Connection& connection, const std::string& sql,
                                           int position = 0) {
        // Reads from the recordset's first row until eof, taking each row's text at the given
        // position.
        std::vector<std::string> values;
        Recordset rows(connection, sql);
        while (!rows.eof()) {
            values.push_back(rows.field(position).text());
            rows.moveNext();
        }
        return values;
    }

    static void addCaption(Connection& connection, const std::string& english,
                           const std::string& spanish = "") {
        // Both values are bound as parameters, so quotes need no escaping; Spanish defaults to
        // empty text rather than null.
        connection.execute("INSERT INTO tblCaptions (English, Spanish) VALUES (?, ?)",
                           {english, spanish});
    }

    std::string m_folder;
};

}  // namespace lrv::data::testing
