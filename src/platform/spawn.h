#pragma once
// Starting a program without waiting for it.

#include <QString>
#include <QStringList>
#include <functional>

namespace lrv {

// Starts `program` with `arguments` in `workingFolder` (the current one when empty) and returns
// without waiting; false when it could not be started (missing, not executable, no such folder).
// The program runs on its own: its end is collected in the background, leaving no zombie, and
// then `ended` (when given) runs on the application's thread, from its event loop. Started with
// posix_spawn, which does not copy this process's memory map as a fork would (the main menu holds
// some 50 MB).
bool spawnDetached(const QString& program, const QStringList& arguments,
                   const QString& workingFolder, std::function<void()> ended = {});

}  // namespace lrv
