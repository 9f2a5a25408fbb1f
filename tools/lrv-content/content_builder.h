#pragma once

// Builders of small database files of every kind, for the content tool and for test fixtures.
// Each builder makes a NEW file (it fails when anything exists at the path) with the data
// layer's schema and password gate, and writes the rows in the order given, so that the
// stored order (the order every reader sees) is the order of the arguments.
//
// Every builder throws lrv::data::DbError when the database cannot be written and
// std::invalid_argument when the arguments contradict each other. A file that could not be
// completed is removed again.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/sql_value.h"

namespace lrv::content {

using Bytes = lrv::data::Bytes;
// A text column that may be null; a plain string literal converts to it.
using OptText = std::optional<std::string>;

// The content levels the shipped template knows (columns bL1 ... bL5).
inline constexpr int kLevelCount = 5;
std::vector<int> allLevels();  // 1 ... kLevelCount

// One row of tblCaptions; its caption number is its position, counting from 1.
struct CaptionRow {
    OptText english;
    OptText spanish;
};

// One row of tblSystemMessages or tblMenu. `levels` lists the levels whose bL column is
// True; every other bL column of the table is False.
struct LinkRow {
    OptText english;
    OptText spanish;
    OptText link;
    std::vector<int> levels = allLevels();
};

// tblTips: one column per program code ("lrvger", ...), all of the same length; row i holds
// element i of each column. Columns not named stay null.
using TipColumns = std::map<std::string, std::vector<OptText>>;

// Lorvanta.tpl (and, since the user database is a copy of it, a fresh Users.dat): the
// template kind with captions, messages, tips and menu; tblUsers and tblscores stay empty.
void makeTemplate(const std::string& path, const std::vector<CaptionRow>& captions,
                  const std::vector<LinkRow>& messages, const TipColumns& tips,
                  const std::vector<LinkRow>& menu);

// One phrase of an installed subject. `number` 0 means "its position" (1, 2, 3 ...); any
// other value is stored as pkPhraseNo as it stands (for fixtures with gaps).
struct PhraseRow {
    OptText phrase;
    OptText translation;
    OptText translation2;
    Bytes sound;  // bsound; empty stores null
    long long number = 0;
};

// An installed subject database: one tblProperties row with tProgramCode (null when
// nullopt) and the phrases.
void makeInstalledSubject(const std::string& path, const OptText& programCode,
                          const std::vector<PhraseRow>& phrases);

// One phrase reference of a virtual subject: the installed subject file (name without
// folder), the phrase number in it, and copies of its texts.
struct VirtualPhraseRow {
    std::string file;
    long long number = 0;
    OptText phrase;
    OptText translation;
    OptText translation2;
};

struct VirtualSubjectRow {
    std::string name;
    std::vector<VirtualPhraseRow> phrases;
};

// A virtual-subjects file (one virtual folder) or, with no subjects, an empty one like
// custom.tpl. Returns the generated nParent of each subject, in order.
std::vector<long long> makeVirtualSubjectFile(const std::string& path,
                                              const std::vector<VirtualSubjectRow>& subjects);

// An activity's configuration database: tblImages with the normal picture in the first row
// and the highlighted one in the second, for each learner language. Empty bytes store null.
void makeActivityConfig(const std::string& path, const Bytes& englishNormal,
                        const Bytes& englishHighlighted, const Bytes& spanishNormal,
                        const Bytes& spanishHighlighted);

// A student profile; an empty password is stored as null (no password).
struct UserRow {
    std::string firstName;
    std::string lastName;
    std::string password;
    int icon = 1;
};

// A recorded result. nDate and nTime are stored as ISO texts "YYYY-MM-DD" and "HH:MM:SS".
struct ScoreRow {
    std::string name;  // first and last name, separated by a space
    std::string activity;
    std::string subject;
    OptText textScore;
    double numberScore = 0;
    std::string date;
    std::string time;
};

// A user database (Users.dat): the template kind with no texts, holding the profiles (the
// first is the administrator) and the scores. Returns the generated pkStudentID of each
// profile, in order.
std::vector<long long> makeUserDatabase(const std::string& path, const std::vector<UserRow>& users,
                                        const std::vector<ScoreRow>& scores = {});

// A complete PCM WAVE file (mono, 16 bit, 8000 Hz) of `samples` samples of a quiet tone.
Bytes tinyWav(std::size_t samples = 800);

// True when the bytes start with "RIFF", a little-endian size, "WAVE", and the RIFF size is
// the length of the bytes minus 8: a complete WAVE file, not a truncated one.
bool isCompleteWave(const Bytes& bytes);

}  // namespace lrv::content
