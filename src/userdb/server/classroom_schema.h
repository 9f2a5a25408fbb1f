#pragma once
// The classroom schema on the server, as SQL: tables the program's role cannot touch, and the
// functions (SECURITY DEFINER) that are all it may call.

namespace lrv::userdb {

inline constexpr const char* kClassroomSchemaName = "lorvanta";
inline constexpr const char* kClassroomClientRole = "lorvanta_client";

// Creates tables, functions and grants in the new schema; "@crypto@" is to be replaced by the
// schema that holds pgcrypto.
extern const char* const kClassroomSchemaSql;

}  // namespace lrv::userdb
