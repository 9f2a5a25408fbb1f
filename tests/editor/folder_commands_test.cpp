/*
 * Drives the editor window's folder commands (New Folder, New Subject, Rename and Delete on the
 * right tree) through its buttons, menu items and folders() calls. After each command it checks
 * the tree, the folder files and their tblParents/tblPhrases rows. Each test seeds .vger files
 * with addVirtualFile, calls open(), then acts. Message boxes are answered in advance with
 * port.answerNext and read back from port.messages() or port.modalsShown(). A refused label edit
 * shows a modal and starts TimerEdit, which reopens the edit on the same node, so tests close the
 * modal beforehand and then let the timer run with tickTimerEdit; a failed file operation instead
 * reports an error and leaves the timer off.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "catalogue/subject_tree.h"
#include "editor/editor_fixture.h"
#include "platform/frm_msgbox.h"
#include "support/unprivileged.h"

#include <sys/stat.h>

namespace lrv::test {
namespace {

// Fixture helpers for the edit-restart timer, for the files on disk and for the right tree's top
// level.
class FolderCommandsTest : public EditorFixture {
protected:
    // Runs the refused edit's timer as its tick would.
    void tickTimerEdit() {
        // The precondition makes a test fail here, rather than wait for a timer that was never
        // started; after 150 ms it must have fired and stopped, not kept repeating.
        ASSERT_TRUE(win().TimerEdit->isActive());
        QTest::qWait(150);
        EXPECT_FALSE(win().TimerEdit->isActive());
    }
    QStringList folderFiles() {
        // Hidden files are listed too, so a refused ".hidden" name would show up if it were ever
        // written; the expected lists below follow this name order.
        return QDir(m_virtual).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The folder nodes, at the top of the right tree.
    std::vector<int> folderNodes() {
        // Nodes are numbered 1 to count(), and a parent of 0 marks a top-level node, which in this
        // tree is a folder.
        std::vector<int> nodes;
        for (int i = 1; i <= right().count(); ++i) {
            if (right().parentOf(i) == 0) {
                nodes.push_back(i);
            }
        }
        return nodes;
    }
    // The file's identity: a rename keeps it, a copy under the new name would not.
    static ino_t inode(const QString& path) {
        struct stat info {};
        // Yields 0 when stat fails, so callers assert a non-zero value before comparing.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }
};

TEST_F(FolderCommandsTest, NewFoldersTakeTheNextFreeNameAndStartTheirEdit) {
    addVirtualFile("Travel.vger", {{"C123 List", {}}});  // a subject that only begins with it
    open();
    win().btnNewFolder->click();
    // k = 1 (the subject), so the first new folder is already numbered.
    EXPECT_EQ(right().text(right().selectedIndex()), "C123 2");
    EXPECT_TRUE(editing());
    finishEdit("C123 2");  // accepted at once, unchanged
    // An accepted edit leaves TimerEdit off; only a refused name starts it.
    EXPECT_FALSE(win().TimerEdit->isActive());
    // The texts are now "C123 List" and "C123 2", both beginning with the base, so k = 2 and the
    // name is "C123 3".
    win().mnuNewFolder->trigger();
    EXPECT_EQ(right().text(right().selectedIndex()), "C123 3");
    const int node = right().selectedIndex();
    // A new folder is bold, shows the closed folder image, sits at the top level and is appended
    // as the last node.
    EXPECT_TRUE(right().bold(node));
    EXPECT_EQ(right().image(node), TreeImage::VirtualFileClosed);
    EXPECT_EQ(right().parentOf(node), 0);
    EXPECT_EQ(node, right().count());
    // New Subject becomes usable and the change flag is set before the folder's name is confirmed.
    EXPECT_TRUE(win().btnNewSubject->isEnabled());
    EXPECT_TRUE(win().mnuNew->isEnabled());
    EXPECT_TRUE(VirtualSubjectsChanged);
    // Typed at once: the file has the typed name and none of the default one is left.
    finishEdit("Holidays");
    EXPECT_EQ(folderFiles(), QStringList({"C123 2.vger", "Holidays.vger", "Travel.vger"}));
    // A new folder file starts with no subjects.
    EXPECT_TRUE(rows(vpath("Holidays"), "SELECT * FROM tblParents").isEmpty());
}

TEST_F(FolderCommandsTest, TheFirstNewFolderOfAnEmptyTreeIsNamedExactlyByTheCaption) {
    open();
    // With no nodes, k = 0 and the base is free, so it is used unchanged; the next folder counts
    // one node and becomes "C123 2".
    win().folders().New_Folder();
    EXPECT_EQ(right().text(1), "C123");
    finishEdit("C123");
    win().folders().New_Folder();
    EXPECT_EQ(right().text(2), "C123 2");
    // Escape after an unchanged name still keeps the file the command already made.
    finishEdit("C123 2", Qt::Key_Escape);
    EXPECT_EQ(folderFiles(), QStringList({"C123 2.vger", "C123.vger"}));
}

TEST_F(FolderCommandsTest, AMissingTemplateIsReportedAndLeavesNoFile) {
    // Without m_program's custom.tpl, New Folder stops before any node or file is made and raises
    // a single box, answered OK here.
    QFile::remove(m_program + "custom.tpl");
    open();
    port.answerNext(MsgAnswer::OK);
    win().btnNewFolder->click();
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.startsWith("C166"));
    EXPECT_EQ(right().count(), 0);
    EXPECT_TRUE(folderFiles().isEmpty());
    EXPECT_FALSE(VirtualSubjectsChanged);
}

TEST_F(FolderCommandsTest, RefusedFolderNamesReturnToTheEditWithTheOldName) {
    struct Case {
        QString typed;
        QString message;
    };
    addVirtualFile("Travel.vger", {{"Trip", {}}});
    addVirtualFile("Work.vger", {});
    open();
    // Blank names give C124, names of files already in the folder C125, and names that cannot be
    // file names C164; the last case is 251 bytes plus the 5 of ".vger", over a 255-byte limit.
    const Case cases[] = {
        {"   ", "frmMsgBox: C124"},
        {"", "frmMsgBox: C124"},
        {"Work", "frmMsgBox: C125"},
        {"Later", "frmMsgBox: C125"},  // a file made after the editor opened
        {"a/b", "frmMsgBox: C164"},
        {".hidden", "frmMsgBox: C164"},
        {"tab\there", "frmMsgBox: C164"},
        {QString(251, 'x'), "frmMsgBox: C164"},
    };
    // Made after open(), so the taken-name check must look at the disk and not only at what was
    // listed when the editor opened.
    addVirtualFile("Later.vger", {});
    const int travel = find(right(), {"Travel"});
    for (const Case& c : cases) {
        right().clickNode(travel);
        win().btnRename->click();
        ASSERT_TRUE(editing());
        // The refusal is modal; it is closed in advance so finishEdit can return.
        closeNextModal();
        finishEdit(c.typed);
        ASSERT_FALSE(port.modalsShown().empty());
        EXPECT_EQ(port.modalsShown().back(), c.message) << c.typed.toStdString();
        // Once the timer has run, the node shows the old name again with its edit open; Escape
        // ends it before the next case.
        tickTimerEdit();
        EXPECT_EQ(right().text(travel), "Travel");
        EXPECT_TRUE(editing()) << c.typed.toStdString();
        finishEdit("Travel", Qt::Key_Escape);
    }
    // No refused name left a file behind, and the rows of both files are as seeded.
    EXPECT_EQ(folderFiles(), QStringList({"Later.vger", "Travel.vger", "Work.vger"}));
    EXPECT_EQ(rows(vpath("Work"), "SELECT * FROM tblParents"), QStringList());
    EXPECT_EQ(rows(vpath("Travel"), "SELECT tParentName FROM tblParents"), QStringList({"Trip"}));
    EXPECT_FALSE(VirtualSubjectsChanged);
}

TEST_F(FolderCommandsTest, ARefusedEditRestartsOnItsOwnNodeWhateverIsSelectedMeanwhile) {
    addVirtualFile("Travel.vger", {{"Trip", {}}});
    addVirtualFile("Work.vger", {});
    open();
    const int travel = find(right(), {"Travel"});
    const int work = find(right(), {"Work"});
    right().clickNode(travel);
    win().btnRename->click();
    closeNextModal();
    finishEdit("Work");  // taken: refused
    // Before the timer ticks, another folder is selected.
    right().select(work);
    tickTimerEdit();
    // The timer returns to the node whose edit was refused, not to the current selection.
    EXPECT_EQ(right().selectedIndex(), travel);
    ASSERT_TRUE(editing());
    // The reopened edit then renames only Travel's file.
    finishEdit("Trips");
    EXPECT_EQ(right().text(travel), "Trips");
    EXPECT_EQ(right().text(work), "Work");
    EXPECT_EQ(folderFiles(), QStringList({"Trips.vger", "Work.vger"}));
}

TEST_F(FolderCommandsTest, ARenamedFolderIsFoundUnderItsNewNameByLaterCommands) {
    addVirtualFile("Travel.vger", {{"Trip", {}}});
    open();
    const int travel = find(right(), {"Travel"});
    // Taken before the rename, to show below that the same file was renamed rather than rewritten.
    const ino_t before = inode(vpath("Travel"));
    ASSERT_NE(before, 0u);
    right().clickNode(travel);
    win().btnRename->click();
    // Quotes, an asterisk, a percent sign and letters outside ASCII must pass unchanged to the
    // node text, the file name and later lookups.
    const QString name = QString::fromUtf8("Reisen \"alt\" * 50% \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    finishEdit(name);
    EXPECT_EQ(right().text(travel), name);
    EXPECT_EQ(folderFiles(), QStringList({name + ".vger"}));
    EXPECT_EQ(inode(vpath(name)), before) << "renamed in one step, not copied";
    EXPECT_TRUE(VirtualSubjectsChanged);
    // New Subject after the rename must open the file under its new name; "Second" is stored after
    // "Trip".
    right().clickNode(travel);
    win().btnNewSubject->click();
    finishEdit("Second");
    EXPECT_EQ(rows(vpath(name), "SELECT tParentName FROM tblParents"),
              QStringList({"Trip", "Second"}));

    // Only the letter case differs: a separate file where the file system keeps them apart.
    win().folders().New_Folder();
    finishEdit(name.toUpper());
    EXPECT_EQ(folderFiles().size(), 2);
}

TEST_F(FolderCommandsTest, EscEndsTheEditWithTheOldNameAndStoresNothing) {
    const auto ids = addVirtualFile("Travel.vger", {{"Trip", {}}});
    open();
    const int travel = find(right(), {"Travel"});
    right().clickNode(travel);
    win().btnRename->click();
    // Escape keeps the old name even though another was typed.
    finishEdit("Elsewhere", Qt::Key_Escape);
    EXPECT_EQ(right().text(travel), "Travel");
    EXPECT_FALSE(editing());
    const int trip = find(right(), {"Travel", "Trip"});
    right().clickNode(trip);
    win().btnRename->click();
    finishEdit("Other", Qt::Key_Escape);
    EXPECT_EQ(right().text(trip), "Trip");
    EXPECT_EQ(folderFiles(), QStringList({"Travel.vger"}));
    // tblParents still holds only the seeded id|Trip row.
    EXPECT_EQ(rows(vpath("Travel"), "SELECT * FROM tblParents"),
              QStringList({QString("%1|Trip").arg(ids[0])}));
    EXPECT_FALSE(VirtualSubjectsChanged);
    // Escape raises no message box.
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(FolderCommandsTest, AFolderRenameThatFailsKeepsTreeAndFilesInStep) {
    addVirtualFile("Travel.vger", {});
    open();
    const int travel = find(right(), {"Travel"});
    right().clickNode(travel);
    win().btnRename->click();
    QFile::remove(vpath("Travel"));  // gone behind the editor's back
    port.answerNext(MsgAnswer::OK);
    // Renaming a file that is gone fails with an ERROR box naming TreeVirtual_AfterLabelEdit;
    // unlike a refused name, the label goes back and TimerEdit stays off.
    finishEdit("Trips");
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.title, "ERROR");
    EXPECT_TRUE(port.messages()[0].request.text.contains("TreeVirtual_AfterLabelEdit: "));
    EXPECT_EQ(right().text(travel), "Travel");
    EXPECT_FALSE(QFile::exists(vpath("Trips")));
    EXPECT_FALSE(win().TimerEdit->isActive());
}

TEST_F(FolderCommandsTest, SubjectsAreAddedAndRenamedInTheirFolderFile) {
    const auto ids = addVirtualFile("Travel.vger", {{"Trip", {}}});
    open();
    const int travel = find(right(), {"Travel"});
    right().clickNode(travel);
    // A new subject goes under the clicked folder with the default text "C51" and its edit open.
    win().btnNewSubject->click();
    const int added = right().selectedIndex();
    EXPECT_EQ(right().parentOf(added), travel);
    EXPECT_EQ(right().text(added), "C51");
    EXPECT_EQ(right().image(added), TreeImage::VirtualSubject);
    EXPECT_EQ(right().selectedImage(added), TreeImage::VirtualSubjectSelected);
    ASSERT_TRUE(editing());
    finishEdit("  Trip  ");  // the name of another subject, blanks kept: accepted
    const QStringList stored = rows(vpath("Travel"), "SELECT * FROM tblParents");
    // Rows are id|name; the new row's id is the one held in the node's tag.
    EXPECT_EQ(stored,
              QStringList({QString("%1|Trip").arg(ids[0]), right().tag(added) + "|  Trip  "}));
    EXPECT_EQ(right().text(added), "  Trip  ");

    // A blank subject name is refused like a folder's.
    right().clickNode(added);
    win().mnuRename->trigger();
    closeNextModal();
    // A single blank is refused with C124, as for a folder.
    finishEdit(" ");
    EXPECT_EQ(port.modalsShown().back(), "frmMsgBox: C124");
    tickTimerEdit();
    EXPECT_EQ(right().text(added), "  Trip  ");
    // Escape leaves the subject's previous name in the tree and in the file.
    finishEdit("", Qt::Key_Escape);
    EXPECT_EQ(rows(vpath("Travel"), "SELECT tParentName FROM tblParents"),
              QStringList({"Trip", "  Trip  "}));

    // New Subject from a subject goes into its folder; from a phrase or nothing, nowhere.
    right().clickNode(added);
    // With a subject selected, the new subject is a sibling in the same folder, making three.
    win().folders().New_Subject();
    const QString awkward = QString::fromUtf8("O'Neil \"50%\" * \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    // The awkward name must be stored exactly as typed.
    finishEdit(awkward);
    EXPECT_EQ(right().childCount(travel), 3);
    EXPECT_EQ(rows(vpath("Travel"), "SELECT tParentName FROM tblParents").back(), awkward);
}

TEST_F(FolderCommandsTest, AFolderFileMadeReadOnlyIsReportedAndTheTreeStaysAsItWas) {
    addVirtualFile("Travel.vger", {{"Trip", {}}});
    open();
    // Root writes anyway: the file's mode counts only for an ordinary user.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    QFile::setPermissions(vpath("Travel"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const int travel = find(right(), {"Travel"});
    {
        // Rights are dropped only inside this block; without that the file's mode would not stop
        // the writes.
        Unprivileged user;
        if (!user.ok()) {
            GTEST_SKIP() << "cannot run as an ordinary user here";
        }
        right().clickNode(travel);
        // One OK answer for the failing New_Subject, and one for the failing rename below.
        port.answerNext(MsgAnswer::OK);
        win().btnNewSubject->click();
        right().clickNode(find(right(), {"Travel", "Trip"}));
        win().btnRename->click();
        port.answerNext(MsgAnswer::OK);
        finishEdit("Other");
    }
    ASSERT_EQ(port.messages().size(), 2u);
    EXPECT_TRUE(port.messages()[0].request.text.contains("New_Subject: "));
    EXPECT_TRUE(port.messages()[1].request.text.contains("TreeVirtual_AfterLabelEdit: "));
    // Neither the tree nor the file changed, and the change flag stays clear.
    EXPECT_EQ(childTexts(right(), travel), QStringList({"Trip"}));
    EXPECT_EQ(rows(vpath("Travel"), "SELECT tParentName FROM tblParents"), QStringList({"Trip"}));
    EXPECT_FALSE(VirtualSubjectsChanged);
}

TEST_F(FolderCommandsTest, DeleteAsksFirstAndThenTakesFileRowsOrPhrase) {
    addSubject("food.ger", 3);
    const auto ids = addVirtualFile(
        "Travel.vger", {{"Meals", refs("food.ger", 3)}, {"Other", refs("food.ger", 1)}});
    addVirtualFile("Work.vger", {});
    open();
    const int meals = find(right(), {"Travel", "Meals"});

    // No: nothing happens.
    right().clickNode(meals);
    // Answering No to the question leaves the subject in place.
    port.answerNext(MsgAnswer::No);
    win().btnDelete->click();
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.buttons, MsgButtons::YesNo);
    // The question begins with the node's text and ends with C165.
    EXPECT_TRUE(port.messages()[0].request.text.startsWith("Meals"));
    EXPECT_TRUE(port.messages()[0].request.text.endsWith("C165"));
    EXPECT_NE(find(right(), {"Travel", "Meals"}), 0);

    // A phrase goes without a question: one row.
    const int second = find(right(), {"Travel", "Meals", "t2"});
    right().clickNode(second);
    win().mnuDelete->trigger();
    // Deleting a phrase asks nothing, so the message count stays at one.
    EXPECT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(childTexts(right(), find(right(), {"Travel", "Meals"})), QStringList({"t1", "t3"}));
    // Only phrase 2's row goes; ids[0] is Meals' key.
    EXPECT_EQ(rows(vpath("Travel"),
                   "SELECT nPhraseNo FROM tblPhrases where fkParent =" + std::to_string(ids[0])),
              QStringList({"1", "3"}));

    // A subject: its row and all its phrases; New Subject off until a folder is clicked.
    right().clickNode(find(right(), {"Travel"}));
    right().clickNode(find(right(), {"Travel", "Meals"}));
    port.answerNext(MsgAnswer::Yes);
    // The Delete key on the tree acts like the button, taking the subject row and its three phrase
    // rows.
    QTest::keyClick(&right(), Qt::Key_Delete);
    EXPECT_EQ(find(right(), {"Travel", "Meals"}), 0);
    EXPECT_EQ(rows(vpath("Travel"), "SELECT tParentName FROM tblParents"), QStringList({"Other"}));
    // The phrase rows left all belong to Other.
    EXPECT_EQ(rows(vpath("Travel"), "SELECT fkParent FROM tblPhrases"),
              QStringList({QString::number(ids[1])}));
    // With the subject gone New Subject stays off until a folder is clicked.
    EXPECT_FALSE(win().btnNewSubject->isEnabled());
    EXPECT_TRUE(VirtualSubjectsChanged);

    // A folder: its file.
    right().clickNode(find(right(), {"Work"}));
    port.answerNext(MsgAnswer::Yes);
    win().btnDelete->click();
    EXPECT_EQ(find(right(), {"Work"}), 0);
    EXPECT_FALSE(QFile::exists(vpath("Work")));
    EXPECT_FALSE(win().btnNewSubject->isEnabled());
    // Once the folder is gone, New is disabled as well.
    EXPECT_FALSE(win().mnuNew->isEnabled());
}

TEST_F(FolderCommandsTest, EveryCommandActsOnTheFileTheFolderWasListedFrom) {
    // Two folder files that differ only in the letter case of their extension: both show as
    // "Food", and each node must keep to its own file.
    addSubject("food.ger", 2);
    addVirtualFile("Food.vger", {{"Lower", refs("food.ger", 1)}});
    addVirtualFile("Food.VGER", {{"Upper", refs("food.ger", 2)}});
    const QString lower = m_virtual + "Food.vger";
    // Not const: it follows the file after the rename.
    QString upper = m_virtual + "Food.VGER";
    open();
    // Both files are listed as folders, and the clash of shown names raises no error.
    ASSERT_EQ(folderNodes().size(), 2u);
    EXPECT_EQ(right().text(folderNodes()[0]), "Food");
    EXPECT_EQ(right().text(folderNodes()[1]), "Food");
    EXPECT_TRUE(port.messages().empty());
    // The node holding "Upper" is the one listed from Food.VGER.
    int upperFolder = 0;
    for (int node : folderNodes()) {
        if (childTexts(right(), node) == QStringList({"Upper"})) {
            upperFolder = node;
        }
    }
    ASSERT_NE(upperFolder, 0);
    const int upperSubject = right().firstChild(upperFolder);
    right().clickNode(upperSubject);
    // Clicking the subject lists the phrases from Food.VGER, t1 and t2.
    EXPECT_EQ(childTexts(right(), upperSubject), QStringList({"t1", "t2"}));

    // New Subject goes into Food.VGER.
    right().clickNode(upperFolder);
    win().btnNewSubject->click();
    finishEdit("Added");
    EXPECT_EQ(rows(upper, "SELECT tParentName FROM tblParents"), QStringList({"Upper", "Added"}));
    EXPECT_EQ(rows(lower, "SELECT tParentName FROM tblParents"), QStringList({"Lower"}));

    // A phrase deleted under it leaves Food.vger's phrase alone.
    right().clickNode(right().children(upperSubject).front());
    // Deleting t1 under Upper leaves phrase 2 there and phrase 1 in Food.vger.
    win().folders().Delete();
    EXPECT_EQ(rows(upper, "SELECT nPhraseNo FROM tblPhrases"), QStringList({"2"}));
    EXPECT_EQ(rows(lower, "SELECT nPhraseNo FROM tblPhrases"), QStringList({"1"}));

    // Rename: Food.VGER becomes Drinks.VGER, keeping its own extension; later commands follow.
    const ino_t upperFile = inode(upper);
    const ino_t lowerFile = inode(lower);
    right().clickNode(upperFolder);
    win().btnRename->click();
    finishEdit("Drinks");
    // The new name keeps ".VGER", the extension of the file it came from.
    EXPECT_EQ(folderFiles(), QStringList({"Drinks.VGER", "Food.vger"}));
    EXPECT_EQ(inode(m_virtual + "Drinks.VGER"), upperFile);
    EXPECT_EQ(inode(lower), lowerFile);
    upper = m_virtual + "Drinks.VGER";
    EXPECT_EQ(rows(upper, "SELECT tParentName FROM tblParents"), QStringList({"Upper", "Added"}));
    // The same node must now reach Drinks.VGER for New Subject.
    right().clickNode(upperFolder);
    win().btnNewSubject->click();
    finishEdit("Later");
    EXPECT_EQ(rows(upper, "SELECT tParentName FROM tblParents").back(), "Later");

    // Delete takes Drinks.VGER, never the other file.
    right().clickNode(upperFolder);
    port.answerNext(MsgAnswer::Yes);
    win().btnDelete->click();
    EXPECT_EQ(folderFiles(), QStringList({"Food.vger"}));
    EXPECT_EQ(rows(lower, "SELECT tParentName FROM tblParents"), QStringList({"Lower"}));
    // The only message was the delete question.
    EXPECT_EQ(port.messages().size(), 1u);
}

TEST_F(FolderCommandsTest, AnUnreadableUpperCaseFolderFileIsNamedByItsOwnError) {
    addVirtualFile("Food.vger", {{"Lower", {}}});
    // A file that is not an SQLite database, shown under the same name as Food.vger.
    QFile bad(m_virtual + "Food.VGER");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();
    open();
    int broken = 0;
    for (int node : folderNodes()) {
        // The node drawn as Unusable is the broken file's.
        if (right().image(node) == TreeImage::Unusable) {
            broken = node;
        }
    }
    ASSERT_NE(broken, 0);
    EXPECT_EQ(right().text(broken), "Food");
    // folderFileName maps the node back to the exact file it was listed from.
    EXPECT_EQ(win().trees().folderFileName(broken), "Food.VGER");
    // Both the click and New Subject name the file of this node, not Food.vger.
    port.answerNext(MsgAnswer::OK);
    right().clickNode(broken);
    port.answerNext(MsgAnswer::OK);
    win().folders().New_Subject();
    ASSERT_EQ(port.messages().size(), 2u);
    EXPECT_TRUE(port.messages()[0].request.text.contains("TreeVirtual_NodeClick: "));
    EXPECT_TRUE(port.messages()[1].request.text.contains("New_Subject: "));
    for (const auto& shown : port.messages()) {
        // Each error names Food.VGER, the file of this node.
        EXPECT_TRUE(shown.request.text.contains("Food.VGER\" is not a database"))
            << shown.request.text.toStdString();
    }
    // Food.vger is untouched by both failures.
    EXPECT_EQ(rows(m_virtual + "Food.vger", "SELECT tParentName FROM tblParents"),
              QStringList({"Lower"}));
}

TEST_F(FolderCommandsTest, WithNothingSelectedTheCommandsDoNothing) {
    open();
    // With an empty tree and no selection, every command, including the menu Delete, returns
    // without a message or an edit.
    win().folders().New_Subject();
    win().folders().Rename();
    win().folders().Delete();
    win().mnuDelete->trigger();
    EXPECT_TRUE(port.messages().empty());
    EXPECT_EQ(right().count(), 0);
    EXPECT_FALSE(editing());
}

}  // namespace
}  // namespace lrv::test
