#pragma once
// The study set handed to an activity: a text file and one sound file per phrase in the
// temporary folder.

#include <QString>

namespace lrv::modMain {

// "~lrv" & process id & ".txt" in the temporary folder.
QString studySetFilePath();
// "~lrv" & process id & slot & ".wav" in the temporary folder.
QString studySoundFilePath(int slot);
// Deletes the sound files of slots 1 to StudyCount and the study-set file; ignores failures.
void Delete_Study_Files();

}  // namespace lrv::modMain
