// Hearing a phrase: the double click and the pop-up command, for every kind of phrase node, the
// pause that lets the user cancel, and phrases whose sound cannot be had.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <functional>

#include "app/shared_state.h"
#include "catalogue/subject_browser.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "phrases/phrase_commands.h"
#include "phrases/phrase_sound.h"
#include "phrases/phrases_fixture.h"
#include "platform/frm_msgbox.h"
#include "support/small_disk.h"

namespace lrv::test {
namespace {

// What the message window showed while the hearing paused.
struct SeenBox {
    // Whether a message window existed during the pause, and if so whether it was visible, its
    // text and its height.
    bool seen = false;
    bool visible = false;
    QString text;
    int heightTwips = 0;
};

// Each test builds its own subjects, unlike the edit tests, since the cases need different rows
// and damaged files.
class HearPhraseTest : public PhrasesFixture {
protected:
    // Double-clicks node `node` as the user would, looking at the message window during the pause.
    SeenBox doubleClick(int node) {
        SeenBox box;
        tree().select(node);
        // The probe is queued, so it runs at the first event loop turn: inside the hearing's pause
        // if there is one, otherwise at the processEvents below.
        QMetaObject::invokeMethod(
            &main(),
            [&box] {
                // With no window the SeenBox stays all false, which the tests read as no pause.
                if (FrmMsgBox* shown = FrmMsgBox::peek()) {
                    box = {true, shown->isVisible(), shown->lblMsg->text(), shown->heightTwips()};
                }
            },
            Qt::QueuedConnection);
        tree().onDblClick();
        QCoreApplication::processEvents();  // a probe that found no pause runs now
        return box;
    }

    // Searches nodes 1 to count by exact tag; a missing tag fails the test and gives 0.
    int nodeWithTag(const QString& tag) {
        for (int i = 1; i <= tree().count(); ++i) {
            if (tree().tag(i) == tag) {
                return i;
            }
        }
        ADD_FAILURE() << "no node " << tag.toStdString();
        return 0;
    }

    // Runs SQL directly on the installed subject file, outside the application, to damage it under
    // a listed node.
    void spoilRow(const QString& file, const std::string& sql) {
        data::Connection c(data::Subject_Connection_String((m_installed + file).toStdString()));
        c.execute(sql);
    }
};

TEST_F(HearPhraseTest, EveryKindOfPhrasePlaysTheSoundOfItsInstalledSubject) {
    // Different lengths and seeds make the two sounds' bytes differ, so the played file shows
    // which row it came from.
    const content::Bytes bread = waveOf(800, 1);
    const content::Bytes milk = waveOf(300, 2);
    addSubjectRows(QStringLiteral("food.ger"),
                   {{"Brot", "bread", "loaf", bread, 0}, {"Milch", "milk", "", milk, 0}});
    content::makeVirtualSubjectFile((m_virtual + "mine.vger").toStdString(),
                                    {{"Breakfast", {{"food.ger", 1, "Brot", "bread", "loaf"}}}});
    build();
    main().browser().setRandomSource([] { return 0.99; });  // the last subject, its last phrase

    const int installed = listSubject(QStringLiteral("Food"))[0];
    tree().clickNode(2);
    const int randomSubject = tree().firstChild(2);
    tree().clickNode(randomSubject);
    // With the random source at 0.99 the second child is Milch, which the case expects.
    const int randomSubjectPhrase = tree().children(randomSubject)[1];
    tree().clickNode(3);
    const int randomSetPhrase = tree().firstChild(tree().firstChild(3));
    const int breakfast = tree().firstChild(nodeWithTag(QStringLiteral("FOLDER*mine.vger")));
    tree().clickNode(breakfast);
    const int virtualPhrase = tree().firstChild(breakfast);
    ASSERT_EQ(tree().image(virtualPhrase), 10);

    struct Case {
        const char* name;
        int node;
        const content::Bytes& sound;
        const char* phrase;
    };
    const Case cases[] = {
        {"installed subject", installed, bread, "Brot"},
        {"random subject", randomSubjectPhrase, milk, "Milch"},
        {"random phrases", randomSetPhrase, milk, "Milch"},
        {"virtual subject", virtualPhrase, bread, "Brot"},
    };
    // Each kind of node must write its row's sound to the one sound path and play it
    // synchronously, after a pause showing the phrase.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = port.sounds().size();
        const SeenBox box = doubleClick(c.node);
        ASSERT_EQ(port.sounds().size(), before + 1);
        EXPECT_EQ(port.sounds().back().path, soundPath());
        EXPECT_EQ(port.sounds().back().flags, SoundFlags::Sync);
        EXPECT_EQ(soundBytes(), toBytes(c.sound));
        EXPECT_TRUE(box.seen && box.visible);
        EXPECT_EQ(box.text, c.phrase);
        // The pause window is 1500 twips tall in every case.
        EXPECT_EQ(box.heightTwips, 1500);
        // The pause window is unloaded once the sound is played.
        EXPECT_FALSE(FrmMsgBox::isLoaded());
    }
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(HearPhraseTest, FoldersSubjectsAndPlaceholdersPlayNothing) {
    addSubjectRows(QStringLiteral("food.ger"), {{"Brot", "bread", "loaf", waveOf(100, 1), 0}});
    content::makeVirtualSubjectFile((m_virtual + "mine.vger").toStdString(), {{"Empty", {}}});
    content::makeVirtualSubjectFile((m_virtual + "none.vger").toStdString(), {});
    build();
    listSubject(QStringLiteral("Food"));
    // mine.vger holds one subject, Empty, with no phrases; none.vger holds no subjects.
    const int mine = nodeWithTag(QStringLiteral("FOLDER*mine.vger"));
    const int empty = tree().firstChild(mine);
    tree().clickNode(empty);  // lists the placeholder of an empty virtual subject
    const int emptyPlaceholder = tree().firstChild(empty);
    ASSERT_EQ(tree().tag(emptyPlaceholder), "IGNORE");
    const int none = nodeWithTag(QStringLiteral("FOLDER*none.vger"));
    tree().clickNode(3);  // the random phrases set
    const int set = tree().firstChild(3);

    // The four top nodes, virtual folders and subjects, the placeholder, and the random set node
    // itself are not phrases: none may pause or play.
    for (const int node :
         {1, 2, 3, 4, mine, empty, emptyPlaceholder, none, tree().firstChild(none), set}) {
        SCOPED_TRACE(tree().tag(node).toStdString());
        const SeenBox box = doubleClick(node);
        EXPECT_FALSE(box.seen);
    }
    EXPECT_TRUE(port.sounds().empty());
    EXPECT_TRUE(port.messages().empty());
    // Not even the sound file is written for them.
    EXPECT_FALSE(QFile::exists(soundPath()));
}

TEST_F(HearPhraseTest, TheSoundWaitsOneSecondWithThePhraseShown) {
    addSubjectRows(QStringLiteral("food.ger"), {{"Brot", "bread", "loaf", waveOf(100, 1), 0}});
    build();
    const int phrase = listSubject(QStringLiteral("Food"))[0];
    // The port's clock is set to step by 0.1, so the pause ends by the clock and the bounds below
    // can be checked.
    port.setClockStep(0.1);
    const double before = port.clockNow();
    const SeenBox box = doubleClick(phrase);
    ASSERT_EQ(port.sounds().size(), 1u);
    EXPECT_TRUE(box.seen && box.visible);
    // A second by the clock, not much more, passed between the double click and the sound.
    const double waited = port.sounds()[0].at - before;
    EXPECT_GE(waited, 1.0);
    // The upper bound allows a few clock steps past one second, not a second pause.
    EXPECT_LT(waited, 1.5);
}

TEST_F(HearPhraseTest, ClosingTheWindowDuringThePausePlaysNothing) {
    addSubjectRows(QStringLiteral("food.ger"), {{"Brot", "bread", "loaf", waveOf(100, 1), 0}});
    build();
    const int phrase = listSubject(QStringLiteral("Food"))[0];
    struct Case {
        const char* how;
        std::function<void(FrmMsgBox&)> close;
    };
    // Both ways of closing the pause window must stop the sound before it plays.
    const Case cases[] = {
        {"its OK button", [](FrmMsgBox& box) { box.btnOK->click(); }},
        // The window manager's close box sends the window a close event.
        {"the close box", [](FrmMsgBox& box) { box.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        tree().select(phrase);
        bool closed = false;
        QMetaObject::invokeMethod(
            &main(),
            [&closed, &c] {
                // The probe closes the window only if it is loaded and visible, so `closed` proves
                // the pause ran with the window up.
                if (FrmMsgBox* box = FrmMsgBox::peek(); box != nullptr && box->isVisible()) {
                    c.close(*box);
                    closed = true;
                }
            },
            Qt::QueuedConnection);
        tree().onDblClick();
        EXPECT_TRUE(closed);
        EXPECT_TRUE(port.sounds().empty());
        EXPECT_TRUE(port.messages().empty());
        EXPECT_FALSE(FrmMsgBox::isLoaded());
    }
}

TEST_F(HearPhraseTest, PhrasesWithoutAPlayableSoundAreReportedOrIgnored) {
    const QByteArray notAWave("plain text, no sound");
    addSubjectRows(QStringLiteral("food.ger"),
                   {{"Null", "null", "", {}, 0},
                    {"Empty", "empty", "", waveOf(100, 1), 0},
                    {"Text", "text", "", content::Bytes(notAWave.begin(), notAWave.end()), 0},
                    {"Gone", "gone", "", waveOf(100, 2), 0}});
    addSubjectRows(QStringLiteral("removed.ger"), {{"R", "r", "", waveOf(100, 3), 0}});
    addSubjectRows(QStringLiteral("damaged.ger"), {{"D", "d", "", waveOf(100, 4), 0}});
    build();
    const std::vector<int> food = listSubject(QStringLiteral("Food"));
    const int removed = listSubject(QStringLiteral("Removed"))[0];
    const int damaged = listSubject(QStringLiteral("Damaged"))[0];
    // Row 2 starts with a real wave; an empty blob here must be reported like a null one, as C162.
    spoilRow(QStringLiteral("food.ger"), "UPDATE tblPhrases SET bsound = X'' WHERE pkPhraseNo = 2");
    spoilRow(QStringLiteral("food.ger"), "DELETE FROM tblPhrases WHERE pkPhraseNo = 4");
    // A subject file that is gone is ignored without a report.
    ASSERT_TRUE(QFile::remove(m_installed + "removed.ger"));
    {
        QFile f(m_installed + "damaged.ger");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 2048 bytes of 'x' replace the subject, so opening it fails and the report keeps only its
        // prefix.
        f.write(QByteArray(2048, 'x'));
    }

    struct Case {
        const char* name;
        int node;
        const char* report;  // the end of the error text; nullptr: no report
        bool plays;
    };
    const Case cases[] = {
        {"null sound", food[0], "Listen_to_Phrase: C162", false},
        {"empty sound", food[1], "Listen_to_Phrase: C162", false},
        {"not a wave: the sound service beeps", food[2], nullptr, true},
        {"row deleted", food[3], "Listen_to_Phrase: C163", false},
        {"subject removed", removed, nullptr, false},
        {"subject damaged", damaged, "Listen_to_Phrase: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t sounds = port.sounds().size();
        const size_t messages = port.messages().size();
        if (c.report != nullptr) {
            // An OK is queued only when an error box is expected to need one.
            port.answerNext(MsgAnswer::OK);
        }
        const SeenBox box = doubleClick(c.node);
        EXPECT_EQ(port.sounds().size(), sounds + (c.plays ? 1 : 0));
        EXPECT_EQ(box.seen, c.plays);
        EXPECT_FALSE(FrmMsgBox::isLoaded());
        ASSERT_EQ(port.messages().size(), messages + (c.report != nullptr ? 1 : 0));
        if (c.report != nullptr) {
            const MessageRequest& m = port.messages().back().request;
            EXPECT_EQ(m.title, "ERROR");
            EXPECT_EQ(m.icon, MsgIcon::Critical);
            // Every report starts with C149 and a blank line, before the procedure's name and
            // cause.
            EXPECT_TRUE(m.text.startsWith("C149\r\n\r\n")) << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(c.report)) << m.text.toStdString();
        }
    }
    // The sound file still holds the text bytes: none of the later cases wrote it.
    EXPECT_EQ(soundBytes(), notAWave);
}

TEST_F(HearPhraseTest, TheSoundFileIsReplacedWholeNeverOverwrittenInPlace) {
    const content::Bytes shortSound = waveOf(50, 1);
    addSubjectRows(QStringLiteral("food.ger"), {{"Brot", "bread", "loaf", shortSound, 0}});
    build();
    const int phrase = listSubject(QStringLiteral("Food"))[0];
    // 20000 bytes, longer than the new sound, so overwriting in place would leave old bytes at the
    // end.
    const QByteArray older(20000, 'o');
    {
        QFile f(soundPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    // A reader of the old file (an activity, a sound still playing) keeps all of it.
    QFile reader(soundPath());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    doubleClick(phrase);

    ASSERT_EQ(port.sounds().size(), 1u);
    EXPECT_EQ(soundBytes(), toBytes(shortSound));  // no stale bytes of the longer file
    // The open reader still gets the whole old file, so the new sound went into a different file
    // put under the name.
    EXPECT_EQ(reader.readAll(), older);
    // Hidden files are listed too, so no temporary file is left beside the sound.
    EXPECT_EQ(QDir(path(QStringLiteral("tmp"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("~selectedphrase.wav")});

    // A link under that name is replaced, never followed.
    const QString other = path(QStringLiteral("other.txt"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    ASSERT_TRUE(QFile::remove(soundPath()));
    // The sound's name is now a link to a file that must not change.
    ASSERT_TRUE(QFile::link(other, soundPath()));
    doubleClick(phrase);
    // After playing, the name is a regular file again and the link's target kept its text.
    EXPECT_FALSE(QFileInfo(soundPath()).isSymLink());
    EXPECT_EQ(soundBytes(), toBytes(shortSound));
    QFile kept(other);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
}

TEST_F(HearPhraseTest, ASoundFileThatCannotBeWrittenIsReported) {
    addSubjectRows(QStringLiteral("food.ger"), {{"Brot", "bread", "loaf", waveOf(50, 1), 0}});
    build();
    const int phrase = listSubject(QStringLiteral("Food"))[0];
    // A folder at the sound's path makes writing fail for a reason other than space, so no C156.
    ASSERT_TRUE(QDir().mkpath(soundPath()));  // a folder in the way
    port.answerNext(MsgAnswer::OK);
    const SeenBox box = doubleClick(phrase);
    EXPECT_FALSE(box.seen);
    EXPECT_TRUE(port.sounds().empty());
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.contains("Listen_to_Phrase: "));
    EXPECT_FALSE(port.messages()[0].request.text.contains("C156"));  // not for want of room
}

TEST_F(HearPhraseTest, AFullTemporaryFolderSaysTheDiskIsFull) {
    // A 64 KiB file system is mounted at small; without root none can be, and the test is skipped.
    test::SmallDisk disk(path(QStringLiteral("small")).toStdString(), 64 << 10);
    if (!disk.ok()) {
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    }
    addSubjectRows(QStringLiteral("food.ger"), {{"Brot", "bread", "loaf", waveOf(50, 1), 0}});
    build();
    const int phrase = listSubject(QStringLiteral("Food"))[0];
    // TMPDIR points into the small file system, so the sound is written there.
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("small"))));
    // Filling comes after build so building the subjects is not affected.
    ASSERT_TRUE(disk.fill());
    port.answerNext(MsgAnswer::OK);
    doubleClick(phrase);
    // With no room the sound is neither written nor played, and the report gives C156.
    EXPECT_TRUE(port.sounds().empty());
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.contains("Listen_to_Phrase: C156\r\n"))
        << port.messages()[0].request.text.toStdString();
    EXPECT_EQ(QDir(path(QStringLiteral("small"))).entryList(QDir::Files),
              QStringList{});  // nothing half-written beside the filler
}

TEST_F(HearPhraseTest, ThePopUpCommandHearsTheSelectedPhrase) {
    addSubjectRows(QStringLiteral("food.ger"), {{"Brot", "bread", "loaf", waveOf(60, 1), 0}});
    build();
    const int phrase = listSubject(QStringLiteral("Food"))[0];
    tree().select(phrase);
    // The pop-up command hears the selected phrase just as the double click does.
    main().mnuListenToPhrase->trigger();
    ASSERT_EQ(port.sounds().size(), 1u);
    EXPECT_EQ(soundBytes(), toBytes(waveOf(60, 1)));

    // The shared procedure, as the editor calls it, with its own name in reports.
    port.answerNext(MsgAnswer::OK);
    // With these arguments no row is found, and the report ends with the passed procedure name and
    // C163.
    phrases::hearPhrase(QStringLiteral("food.ger"), QStringLiteral("x"), QStringLiteral("Brot"),
                        QStringLiteral("Editor_Listen"));
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.endsWith("Editor_Listen: C163"));
    // The sound path used for hearing is the one the fixture reads as soundPath().
    EXPECT_EQ(phrases::selectedPhraseSoundPath(), soundPath());
}

}  // namespace
}  // namespace lrv::test
