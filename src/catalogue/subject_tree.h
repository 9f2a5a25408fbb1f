#pragma once
// The subject tree of the main window: three top folders, the installed subjects, the virtual
// subject files with their subjects, and the tag scheme every reader of the tree relies on
// (catalogue/node_tag.h). Node indexes: 1 installed subjects, 2 random subject, 3 random phrases;
// every later root node is a virtual subject file.

#include <QString>
#include <QStringList>

#include "platform/toolkit/progress_pump.h"

namespace lrv {

class FrmMain;

// Pictures of the tree's image list, by position.
namespace TreeImage {
inline constexpr int FolderClosed = 1;
inline constexpr int FolderOpen = 2;
inline constexpr int VirtualFileClosed = 3;
inline constexpr int VirtualFileOpen = 4;
inline constexpr int Subject = 5;
inline constexpr int SubjectSelected = 6;
inline constexpr int VirtualSubject = 7;
inline constexpr int VirtualSubjectSelected = 8;
inline constexpr int Phrase = 9;
inline constexpr int VirtualPhrase = 10;
inline constexpr int Unusable = 11;
}  // namespace TreeImage

namespace TreeNode {
inline constexpr int InstalledSubjects = 1;
inline constexpr int RandomSubject = 2;
inline constexpr int RandomPhrases = 3;
}  // namespace TreeNode

class SubjectTree {
public:
    explicit SubjectTree(FrmMain& window) : m_window(window) {}

    // Adds the three top folders (the tree is empty at this point).
    void Create_Folders();
    // Lists the installed subjects under node 1 again and selects node 1.
    void Get_Subjects();
    // Adds one folder per virtual subject file with its virtual subjects. A file that cannot be
    // read is reported and left out; the files after it are still listed.
    void Get_vSubjects();
    // Rebuilds the whole tree when VirtualSubjectsChanged is set, and clears the flag.
    void Refresh_Subjects();
    // "my_first__words.ger" -> " My First  Words" (leading blank kept; empty after a failure).
    QString Proper_Title(const QString& name);
    // Element `element` (from 0) of the tag of node `nodeIndex`, decoded; empty after a failure,
    // which is reported with the common error box.
    QString Tag_Item(short element, short nodeIndex);
    // The same for trees larger than the 16-bit indexes reach.
    QString tagItem(int element, int nodeIndex);

    // Installed subject files whose names cannot be read (not UTF-8) are listed under node 1 by
    // a readable form of their name, with the picture of a subject that cannot be used, and
    // named in a message. Whether `node` is such an entry.
    bool isUnreadableEntry(int node) const;
    // Names them in a message; false (and nothing shown) when there are none.
    bool reportUnreadableNames();

private:
    // Splash status line and progress window label for one listed item.
    void showListed(const QString& title);
    void addPlaceholder(int parent);

    FrmMain& m_window;
    QStringList m_unreadable;  // readable forms of the names, from the last listing
    QStringList m_reported;    // the names last reported, so a rebuild does not repeat them
    ProgressPump m_pump;       // events while the tree fills
};

}  // namespace lrv
