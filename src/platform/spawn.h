#pragma once
// Starting a program without waiting for it.

#include <QString>
#include <QStringList>

namespace lrv {

// Starts `program` with `arguments` in `workingFolder` (the current one when empty) and returns
// without waiting; false when it could not be started (missing, not executable, no such folder).
// The program runs on its own: its end is collected in the background, leaving no zombie. Started
// with posix_spawn, which does not copy this process's memory map as a fork would (the main menu
// holds some 50 MB).
bool spawnDetached(const QString& program, const QStringList& arguments,
                   const QString& workingFolder);

}  // namespace lrv
