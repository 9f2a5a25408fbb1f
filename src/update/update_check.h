#pragma once
// The weekly question to the maker's web site about this version.

#include <QDateTime>
#include <QString>

namespace lrv {

// Downloads the version file of this program's version, shows its last line's message with the
// offer to open the download page, and returns true when that line's flag is YES (the program
// must close). Every failure returns false without a word.
bool Check_For_Update();

namespace update {

// site & "/updates/Ver_<major>_<minor>_<revision>.txt", with one "/" between the site and
// "updates" also when the site's address ends with one.
QString versionFileAddress(const QString& site, int major, int minor, int revision);

// The local copy: the temporary folder & "~" & MMddyyyy & HHmmss & ".tmp".
QString localCopyPath(const QDateTime& now);

// The last line of a text: a final line break ends the last line, it does not start an empty
// one; "" for an empty text. Lines end with CR LF, LF or CR.
QString lastLine(const QString& text);

}  // namespace update
}  // namespace lrv
