#pragma once
// Hearing a phrase of an installed subject: its recorded sound is copied to the temporary file
// "~selectedphrase.wav" and played while the small message window shows the phrase. The main
// window's tree and the virtual subject editor both hear phrases this way; their tags name the
// installed subject file and the phrase number in it, also for phrases of virtual subjects.

#include <QString>

namespace lrv::phrases {

// The temporary sound file of the phrase being heard: Get_Temp_Path() & "~selectedphrase.wav".
QString selectedPhraseSoundPath();

// Removes that file: the program leaves no temporary file behind when it ends.
void deleteSelectedPhraseSound();

// Copies the sound (bsound) of phrase `number` of the installed subject `subjectFile` (a bare file
// name in InstalledSubjectsDir) to selectedPhraseSoundPath() and returns that path. The file is
// replaced as a whole (written beside it and renamed), so a reader never sees part of a new
// sound and a shorter sound leaves no bytes of an older one behind.
// Throws std::exception with a text for the user: the subject cannot be opened, no such phrase,
// no sound recorded (null or empty), the file cannot be written.
QString writeSelectedPhraseSound(const QString& subjectFile, long long number);

// The whole hearing, as a double click on a phrase does it:
//  1. returns silently when InstalledSubjectsDir & subjectFile is no file;
//  2. writes the sound (above); a failure is reported with the common error box under
//     `procedureName` and nothing is shown or played;
//  3. shows frmMsgBox without waiting, 1500 twips high, with `phraseText`;
//  4. pauses one second, letting events run (the user may close the window meanwhile);
//  5. if the window is still shown, plays the file synchronously (Play_Sound, flags 0);
//  6. unloads the window.
// `numberText` is the phrase number as the tag holds it; a text that is not a whole number is
// reported as "no such phrase". Never throws.
void hearPhrase(const QString& subjectFile, const QString& numberText, const QString& phraseText,
                const QString& procedureName = QStringLiteral("Listen_to_Phrase"));

}  // namespace lrv::phrases
