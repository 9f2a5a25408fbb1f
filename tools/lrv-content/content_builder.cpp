/*
 * Writes the program's database files (template, installed subject, virtual subject, activity
 * configuration, user database) from rows held in memory. Each maker goes through buildNew, which
 * creates the kind's schema, opens the file with that kind's password, writes every row in one
 * transaction and deletes the file if anything throws. Rows are written through Recordset as
 * addNew, setters, then update, and absent optional values become NULL. tinyWav builds a small PCM
 * sound, and isCompleteWave checks that a byte string's RIFF size matches its length.
 */
#include "lrv-content/content_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <stdexcept>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "data/schema.h"

namespace lrv::content {

namespace fs = std::filesystem;
using data::Connection;
using data::DatabaseKind;
using data::Recordset;

namespace {

// Makes the file with the kind's schema, lets `fill` write its rows in one transaction, and
// removes the file again when anything fails, so that no half-built database remains.
template <class Fill>
void buildNew(const std::string& path, DatabaseKind kind, Fill fill) {
    // Outside the try, so the file is removed only on failures after it was created.
    data::createDatabase(path, kind);
    try {
        Connection connection(data::makeConnectionString(path, data::passwordFor(kind)));
        data::Transaction transaction(connection);
        fill(connection);
        // Commits only after fill has written every row.
        transaction.commit();
        connection.close();
    } catch (...) {
        // Removal errors are ignored, so the rethrown exception is always the one fill or the
        // connection raised.
        std::error_code ignored;
        fs::remove(path, ignored);
        throw;
    }
}

void setOptText(Recordset& rows, const std::string& column, const OptText& value) {
    if (value) {
        rows.setText(column, *value);
    } else {
        rows.setNull(column);
    }
}

// An empty byte vector is stored as NULL, never as a zero-length value.
void setOptBytes(Recordset& rows, const std::string& column, const Bytes& value) {
    if (value.empty()) {
        rows.setNull(column);
    } else {
        rows.setBytes(column, value);
    }
}

// Matches "b" or "B", then "l" or "L", then one or more digits only: "bL3" and "BL12" match, "bL"
// and "bLx" do not.
bool isLevelColumn(const std::string& name) {
    return name.size() > 2 && (name[0] == 'b' || name[0] == 'B') &&
           (name[1] == 'L' || name[1] == 'l') &&
           name.find_first_not_of("0123456789", 2) == std::string::npos;
}

// Writes rows of tblSystemMessages or tblMenu; every bL column of the table is set, True for
// the row's levels and False for the others, so that no level flag is left null.
void writeLinkRows(Connection& connection, const std::string& table,
                   const std::vector<LinkRow>& rows) {
    // The query is opened to learn the table's column names, so the level columns are found from
    // the schema.
    Recordset recordset(connection, "Select * from " + table);
    std::vector<std::pair<std::string, int>> levelColumns;
    for (int i = 0; i < recordset.fieldCount(); ++i) {
        const std::string name = recordset.fieldName(i);
        if (isLevelColumn(name)) {
            // "bL12" gives level 12.
            levelColumns.emplace_back(name, std::stoi(name.substr(2)));
        }
    }
    for (const LinkRow& row : rows) {
        // A level with no column throws before its row is added; buildNew then deletes the whole
        // file.
        for (const int level : row.levels) {
            bool known = false;
            for (const auto& column : levelColumns) {
                known = known || column.second == level;
            }
            if (!known) {
                throw std::invalid_argument(table + " has no column bL" + std::to_string(level));
            }
        }
        recordset.addNew();
        setOptText(recordset, "English", row.english);
        setOptText(recordset, "Spanish", row.spanish);
        setOptText(recordset, "link", row.link);
        // Each level column gets a value: with columns bL1, bL2 and bL3 and levels {2}, they are
        // set to 0, 1 and 0.
        for (const auto& [name, level] : levelColumns) {
            const bool enabled =
                std::find(row.levels.begin(), row.levels.end(), level) != row.levels.end();
            recordset.setNumber(name, enabled ? 1 : 0);
        }
        recordset.update();
    }
    recordset.close();
}

// Each entry pairs a column code with that column's values; row i takes element i of every column.
// An empty tips gives no rows.
void writeTips(Connection& connection, const TipColumns& tips) {
    std::size_t rowCount = 0;
    bool first = true;
    for (const auto& [code, column] : tips) {
        // The first column sets the length that every other column must match.
        if (!first && column.size() != rowCount) {
            throw std::invalid_argument("the tip columns differ in length (" + code + ")");
        }
        rowCount = column.size();
        first = false;
    }
    Recordset recordset(connection, "Select * from tblTips");
    for (std::size_t i = 0; i < rowCount; ++i) {
        recordset.addNew();
        for (const auto& [code, column] : tips) {
            setOptText(recordset, code, column[i]);
        }
        recordset.update();
    }
    recordset.close();
}

// Writes the value lowest byte first: 0x12345678 with size 4 becomes 78 56 34 12.
void appendLittleEndian(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
}

// Copies the characters without the terminating zero.
void appendText(Bytes& bytes, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        bytes.push_back(static_cast<unsigned char>(*c));
    }
}

}  // namespace

std::vector<int> allLevels() {
    std::vector<int> levels;
    for (int level = 1; level <= kLevelCount; ++level) {
        levels.push_back(level);
    }
    return levels;
}

void makeTemplate(const std::string& path, const std::vector<CaptionRow>& captions,
                  const std::vector<LinkRow>& messages, const TipColumns& tips,
                  const std::vector<LinkRow>& menu) {
    // Captions, system messages, tips and menu are written in this order, all in one transaction.
    buildNew(path, DatabaseKind::Template, [&](Connection& connection) {
        Recordset rows(connection, "Select * from tblCaptions");
        for (const CaptionRow& caption : captions) {
            rows.addNew();
            setOptText(rows, "English", caption.english);
            setOptText(rows, "Spanish", caption.spanish);
            rows.update();
        }
        rows.close();
        writeLinkRows(connection, "tblSystemMessages", messages);
        writeTips(connection, tips);
        writeLinkRows(connection, "tblMenu", menu);
    });
}

void makeInstalledSubject(const std::string& path, const OptText& programCode,
                          const std::vector<PhraseRow>& phrases) {
    buildNew(path, DatabaseKind::InstalledSubject, [&](Connection& connection) {
        Recordset properties(connection, "SELECT * FROM tblProperties");
        properties.addNew();
        setOptText(properties, "tProgramCode", programCode);
        properties.update();
        properties.close();

        Recordset rows(connection, "SELECT * FROM tblPhrases");
        // A phrase number of 0 takes the 1-based position instead: numbers {0, 7, 0} are stored as
        // 1, 7 and 3.
        long long position = 0;
        for (const PhraseRow& phrase : phrases) {
            ++position;
            rows.addNew();
            rows.setNumber("pkPhraseNo", phrase.number != 0 ? phrase.number : position);
            setOptText(rows, "tPhrase", phrase.phrase);
            setOptText(rows, "tTranslation", phrase.translation);
            setOptText(rows, "tTranslation2", phrase.translation2);
            setOptBytes(rows, "bsound", phrase.sound);
            rows.update();
        }
        rows.close();
    });
}

// Returns each subject's nParent key in the order of subjects; its phrases carry that key as
// fkParent.
std::vector<long long> makeVirtualSubjectFile(const std::string& path,
                                              const std::vector<VirtualSubjectRow>& subjects) {
    std::vector<long long> keys;
    buildNew(path, DatabaseKind::VirtualSubject, [&](Connection& connection) {
        Recordset parents(connection, "SELECT * FROM tblParents");
        Recordset phrases(connection, "SELECT * FROM tblPhrases");
        for (const VirtualSubjectRow& subject : subjects) {
            parents.addNew();
            // The name goes to the field at index 1.
            parents.setText(1, subject.name);
            parents.update();
            // The key is read from the row just updated, before any phrase of that subject is
            // added.
            const long long parent = parents.field("nParent").number();
            keys.push_back(parent);
            for (const VirtualPhraseRow& phrase : subject.phrases) {
                phrases.addNew();
                phrases.setNumber("fkParent", parent);
                phrases.setText("tfilename", phrase.file);
                phrases.setNumber("nPhraseNo", phrase.number);
                setOptText(phrases, "tPhrase", phrase.phrase);
                setOptText(phrases, "tTranslation", phrase.translation);
                setOptText(phrases, "tTranslation2", phrase.translation2);
                phrases.update();
            }
        }
        phrases.close();
        parents.close();
    });
    return keys;
}

void makeActivityConfig(const std::string& path, const Bytes& englishNormal,
                        const Bytes& englishHighlighted, const Bytes& spanishNormal,
                        const Bytes& spanishHighlighted) {
    buildNew(path, DatabaseKind::ActivityConfig, [&](Connection& connection) {
        Recordset rows(connection, "SELECT * FROM tblImages");
        // The first row holds the normal images and the second the highlighted ones.
        rows.addNew();
        setOptBytes(rows, "bEnglish", englishNormal);
        setOptBytes(rows, "bSpanish", spanishNormal);
        rows.update();
        rows.addNew();
        setOptBytes(rows, "bEnglish", englishHighlighted);
        setOptBytes(rows, "bSpanish", spanishHighlighted);
        rows.update();
        rows.close();
    });
}

// Returns the pkStudentID of each user, in the order of users.
std::vector<long long> makeUserDatabase(const std::string& path, const std::vector<UserRow>& users,
                                        const std::vector<ScoreRow>& scores) {
    std::vector<long long> keys;
    buildNew(path, DatabaseKind::User, [&](Connection& connection) {
        Recordset profiles(connection, "Select * from tblUsers");
        for (const UserRow& user : users) {
            profiles.addNew();
            profiles.setText("tFirstname", user.firstName);
            profiles.setText("tLastname", user.lastName);
            // An empty password is stored as NULL.
            setOptText(profiles, "tPassword",
                       user.password.empty() ? OptText() : OptText(user.password));
            profiles.setNumber("nIcon", user.icon);
            profiles.update();
            keys.push_back(profiles.field("pkStudentID").number());
        }
        profiles.close();

        Recordset results(connection, "Select * from tblscores");
        for (const ScoreRow& score : scores) {
            results.addNew();
            results.setText("tName", score.name);
            results.setText("tActivity", score.activity);
            results.setText("tSubject", score.subject);
            setOptText(results, "textScore", score.textScore);
            results.setReal("numberScore", score.numberScore);
            results.setText("nDate", score.date);
            results.setText("nTime", score.time);
            results.update();
        }
        results.close();
    });
    return keys;
}

// Makes a 44-byte header followed by mono 16-bit PCM at 8000 Hz: a 440 Hz sine of amplitude 1000.
// With samples = 8000, dataSize is 16000, the RIFF size is 16036 and the result has 16044 bytes.
Bytes tinyWav(std::size_t samples) {
    constexpr std::uint32_t kRate = 8000;
    constexpr std::uint32_t kBytesPerSample = 2;
    const auto dataSize = static_cast<std::uint32_t>(samples * kBytesPerSample);
    Bytes wav;
    wav.reserve(44 + dataSize);
    appendText(wav, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    appendLittleEndian(wav, 36 + dataSize, 4);
    appendText(wav, "WAVE");
    appendText(wav, "fmt ");
    appendLittleEndian(wav, 16, 4);  // size of the format chunk
    appendLittleEndian(wav, 1, 2);   // PCM
    appendLittleEndian(wav, 1, 2);   // mono
    appendLittleEndian(wav, kRate, 4);
    // The byte rate is 8000 × 2 = 16000.
    appendLittleEndian(wav, kRate * kBytesPerSample, 4);
    appendLittleEndian(wav, kBytesPerSample, 2);
    appendLittleEndian(wav, 16, 2);  // bits per sample
    appendText(wav, "data");
    appendLittleEndian(wav, dataSize, 4);
    for (std::size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const auto value =
            static_cast<std::int16_t>(1000.0 * std::sin(2 * std::numbers::pi * 440 * t));
        // The cast to unsigned keeps the two's-complement bits of a negative sample.
        appendLittleEndian(wav, static_cast<std::uint16_t>(value), 2);
    }
    return wav;
}

// Fewer than 12 bytes is never complete. Otherwise the "RIFF" and "WAVE" tags must be in place and
// the declared size plus 8 must equal the length, so a cut or padded file fails: tinyWav(8000)
// declares 16036 and has 16044 bytes.
bool isCompleteWave(const Bytes& bytes) {
    if (bytes.size() < 12) {
        return false;
    }
    const auto matches = [&](std::size_t at, const char* text) {
        return std::equal(
            text, text + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at),
            [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
    };
    std::uint64_t riffSize = 0;
    // Reads bytes 4 to 7 as little-endian: starting at i = 3 shifts byte 7 into the highest
    // position.
    for (int i = 3; i >= 0; --i) {
        riffSize = (riffSize << 8) | bytes[4 + static_cast<std::size_t>(i)];
    }
    return matches(0, "RIFF") && matches(8, "WAVE") && riffSize + 8 == bytes.size();
}

}  // namespace lrv::content
