#pragma once
// The study set handed to an activity: a text file and one sound file per phrase in the
// temporary folder.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lrv::modMain {

// Line 7 of the study-set file: the text of the tree node the activity was started from.
extern QString StudySubjectText;
// Further translations of the course, for activities that offer wrong choices
// (docs/activity-contract.md): written to the choices file, the likeliest first.
extern QStringList StudyFurtherChoices;

// "~lrv" & process id & ".txt", without folder: what the activity gets on its command line.
QString studySetFileName();
// "~lrv" & process id & ".txt" in the temporary folder.
QString studySetFilePath();
// "~lrv" & process id & slot & ".wav" in the temporary folder.
QString studySoundFilePath(int slot);
// "~lrv" & process id & ".keys" in the temporary folder: which phrase of which subject each slot
// is, for activities that record answers per phrase (docs/activity-contract.md).
QString studyKeysFilePath();
// "~lrv" & process id & ".choices" in the temporary folder: StudyFurtherChoices.
QString studyChoicesFilePath();
// The sound files of slots 1 to StudyCount, the keys file, the choices file and the study-set
// file.
QStringList studyFilePaths();
// Deletes the files of studyFilePaths(); ignores failures.
void Delete_Study_Files();

// The bytes of the study-set file for the shared state: 15 header lines, then four lines per
// slot 1 to StudyCount, each line ended by CR LF, texts in UTF-8.
QByteArray studySetText();
// The print form of a number: a blank for the sign of a positive one, the digits, a blank.
QString printForm(int number);
// The bytes of the keys file: one line per slot 1 to StudyCount, its phrase number, a TAB and
// its subject file name, each line ended by CR LF.
QByteArray studyKeysText();
// The bytes of the choices file: one line per further translation, each ended by CR LF (a line
// break inside a text becomes a blank).
QByteArray studyChoicesText();
// Writes the keys file and the choices file, then the study-set file. Throws std::runtime_error
// with a description when it cannot be written completely; no partial file is left then.
void Write_Study_File();

}  // namespace lrv::modMain
