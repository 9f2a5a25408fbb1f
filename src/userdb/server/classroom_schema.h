#pragma once
// The classroom schema on the server, as SQL: tables the program's role cannot touch, and the
// functions (SECURITY DEFINER) that are all it may call.

namespace lrv::userdb {

inline constexpr const char* kClassroomSchemaName = "lorvanta";
inline constexpr const char* kClassroomClientRole = "lorvanta_client";

// Creates tables, functions and grants in the new schema; "@crypto@" is to be replaced by the
// schema that holds pgcrypto.
// The first version's schema; a new server gets it and then every upgrade after it.
extern const char* const kClassroomSchemaSql;
// From version 1 to 2 (answers per phrase).
extern const char* const kClassroomUpgradeTo2Sql;
// From version 2 to 3 (session tokens, the administrator's flag, bounds, limited guesses).
extern const char* const kClassroomUpgradeTo3Sql;
// The password functions again, naming pgcrypto's schema of now; after every set-up or upgrade.
extern const char* const kClassroomCryptoSql;

}  // namespace lrv::userdb
