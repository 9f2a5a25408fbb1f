#pragma once
// The command-line work of classroom mode, done without windows:
//   --classroom-init <connection>              creates the schema on the server
//   --classroom-import <connection> <Users.dat> brings a machine's profiles and scores in
// Both print what they did and return the program's exit code.

#include <QStringList>
#include <cstdio>

namespace lrv::userdb {

// `arguments` are those after the option. Messages go to `out` and `err`.
int runClassroomCommand(const QString& option, const QStringList& arguments, std::FILE* out,
                        std::FILE* err);

}  // namespace lrv::userdb
