#pragma once

#include <string>

#include "data/connection.h"

namespace lrv::data {

// The five kinds of database file and their tables.
enum class DatabaseKind {
    Template,          // Lorvanta.tpl: captions, messages, tips, menu; empty user tables
    User,              // Users.dat: a file copy of the template, same schema
    InstalledSubject,  // tblProperties, tblPhrases with sounds
    VirtualSubject,    // one per virtual folder, and custom.tpl: tblParents, tblPhrases
    ActivityConfig,    // an activity's .cfg: tblImages
};

inline constexpr const char* kTemplateFileName = "Lorvanta.tpl";
inline constexpr const char* kCustomTemplateFileName = "custom.tpl";
inline constexpr const char* kUserDatabaseFileName = "Users.dat";

// The password of each kind (kTemplatePassword or kSubjectPassword).
const char* passwordFor(DatabaseKind kind);

// Creates the tables, views and indexes of a kind in an open, empty database, in one
// transaction. Throws DbError (for example when a table exists already).
void createSchema(Connection& connection, DatabaseKind kind);

// createDatabase with the kind's password, then createSchema. The new file is removed again
// when the schema cannot be created. Throws DbError.
void createDatabase(const std::string& path, DatabaseKind kind);

}  // namespace lrv::data
