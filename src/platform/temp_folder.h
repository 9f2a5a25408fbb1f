#pragma once
// The program's temporary files (the sound being heard, study sets, pictures) have fixed names.
// In a folder that every user shares, such as /tmp, a file left by one user would stop the next
// user of the machine from writing it. So the program keeps them in a folder of its own user.

#include <QString>

namespace lrv {

// When the temporary folder ($TMPDIR, else /tmp) may be written by other users, makes
// "lorvanta-<user id>" in it (only this user may enter; a name taken by someone else or by a
// link gives a new folder instead) and sets TMPDIR to it, so that the activities started later
// find their files there too. A folder of this user alone is kept as it is. Returns the folder
// now in use; when nothing could be made, TMPDIR stays as it was.
QString usePrivateTempFolder();

}  // namespace lrv
