#pragma once
// Where the program keeps its folders: the data folder, the subject folders, the activities.

#include <QString>

namespace lrv {

// Sets AppDataDir, InstalledSubjectsDir, VirtualSubjectsDir and activitiesDir; creates and seeds
// the data folder when the program folder cannot be written.
void Set_Paths(QString& activitiesDir);

}  // namespace lrv
