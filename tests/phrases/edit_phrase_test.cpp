// Editing a phrase: frmEdit opened from the pop-up command, what OK writes and shows, Cancel, the
// administrator's gate, saves that fail, and the letter limit of the boxes.

#include <sys/stat.h>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <functional>
#include <optional>

#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "phrases/frm_edit.h"
#include "phrases/letter_limit.h"
#include "phrases/phrase_commands.h"
#include "phrases/phrases_fixture.h"
#include "support/unprivileged.h"

namespace lrv::test {
namespace {

// Types text key by key, as a keyboard with these letters would.
void typeText(QLineEdit& box, const QString& text) {
    // Each character goes in as its own key press carrying that text, so the box's keystroke
    // handling, and any letter limit it applies there, sees every character; setText would bypass
    // that path.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(&box, &press);
    }
}

// Every test starts with subject food.ger holding two rows, listed under the Food node, with the
// first phrase selected so the edit command acts on it.
class EditPhraseTest : public PhrasesFixture {
protected:
    void SetUp() override {
        PhrasesFixture::SetUp();
        // Brot has a second translation and Milch an empty one, so the tests can check both that a
        // filled column stays put and that an empty one is kept.
        addSubjectRows(QStringLiteral("food.ger"), {{"Brot", "bread", "loaf", waveOf(40, 1), 0},
                                                    {"Milch", "milk", "", waveOf(40, 2), 0}});
        build();
        m_phrases = listSubject(QStringLiteral("Food"));
        // The tests treat m_phrases[0] as row 1 (Brot) and m_phrases[1] as row 2 (Milch), which
        // col's row numbers rely on.
        ASSERT_EQ(m_phrases.size(), 2u);
        tree().select(m_phrases[0]);
    }

    // Opens frmEdit on the selected phrase through the pop-up command; `act` works inside it.
    void edit(std::function<void(FrmEdit&)> act) {
        // The hook runs `act` while the modal is up; the cast holds only because the next modal
        // this command opens is frmEdit.
        port.onNextModal([act](Form& form) { act(static_cast<FrmEdit&>(form)); });
        main().mnuEdit->trigger();
        // `act` must close the form (OK, Cancel or the close box); a form left loaded fails here.
        EXPECT_FALSE(FrmEdit::isLoaded());
    }

    // Reads column `name` of row `number` straight from food.ger, row 1 by default, so checks see
    // what was stored and not what the form shows.
    std::string col(const char* name, long long number = 1) {
        return column(QStringLiteral("food.ger"), number, name);
    }

    std::vector<int> m_phrases;
};

TEST_F(EditPhraseTest, OnlyTheTranslationChangesInTheSubjectAndOnTheNode) {
    edit([](FrmEdit& e) {
        // Texts come as resource keys such as C111, not as words, so the captions are checked by
        // key.
        EXPECT_EQ(e.Caption(), "C111");
        EXPECT_EQ(e.lblWarning->text(), "C108");
        EXPECT_EQ(e.lblPhrase->text(), "C109");
        EXPECT_EQ(e.lblTranslation->text(), "C110");
        EXPECT_EQ(e.Label1->text(), "Translation");
        EXPECT_EQ(e.btnCancel->text(), "C9");
        EXPECT_EQ(e.btnOK->text(), "C8");
        EXPECT_EQ(e.txtPhrase->text(), "Brot");
        EXPECT_EQ(e.txtTranslation->text(), "bread");
        EXPECT_EQ(e.txtTranslation2->text(), "loaf");
        // The tag joins subject file, row number, phrase, translation and second translation with
        // '*'; OK uses it to find the row.
        EXPECT_EQ(e.Tag, "food.ger*1*Brot*bread*loaf");
        // Outer spaces are trimmed on saving, and the inner '*' must survive both the column and
        // the node's tag.
        e.txtTranslation->setText(QStringLiteral("  a slice*of bread "));
        e.btnOK->click();
    });
    EXPECT_EQ(port.modalsShown(), std::vector<QString>{QStringLiteral("frmEdit")});
    EXPECT_EQ(col("tTranslation"), "a slice*of bread");
    EXPECT_EQ(col("tPhrase"), "Brot");
    EXPECT_EQ(col("tTranslation2"), "loaf");
    EXPECT_EQ(col("tTranslation", 2), "milk");
    EXPECT_EQ(tree().text(m_phrases[0]), "a slice*of bread");
    // The tag is checked element by element because the new translation holds a '*': element 3
    // must keep it whole and element 4 must still be loaf.
    const QString tag = tree().tag(m_phrases[0]);
    EXPECT_EQ(tagElement(tag, 0), "food.ger");
    EXPECT_EQ(tagElement(tag, 1), "1");
    EXPECT_EQ(tagElement(tag, 2), "Brot");
    EXPECT_EQ(tagElement(tag, 3), "a slice*of bread");
    EXPECT_EQ(tagElement(tag, 4), "loaf");
    EXPECT_EQ(tree().text(m_phrases[1]), "milk");
    // A successful save shows no message at all.
    EXPECT_TRUE(port.messages().empty());

    // Editing again starts from the new texts.
    edit([](FrmEdit& e) {
        // The reopened form reads the saved translation, so the node's tag was updated along with
        // its text.
        EXPECT_EQ(e.txtTranslation->text(), "a slice*of bread");
        e.btnCancel->click();
    });
}

TEST_F(EditPhraseTest, AnEmptiedBoxKeepsItsColumnAndTheNodeShowsWhatTheSubjectHolds) {
    edit([](FrmEdit& e) {
        // A box of spaces counts as empty after trimming, and an empty box leaves its column as it
        // was.
        e.txtPhrase->setText(QStringLiteral("   "));
        e.txtTranslation->setText(QStringLiteral("bread roll"));
        e.txtTranslation2->clear();
        e.btnOK->click();
    });
    EXPECT_EQ(col("tPhrase"), "Brot");
    EXPECT_EQ(col("tTranslation"), "bread roll");
    EXPECT_EQ(col("tTranslation2"), "loaf");
    EXPECT_EQ(tree().text(m_phrases[0]), "bread roll");
    // The tag is rebuilt from what the subject now holds, so the emptied phrase and second
    // translation still show Brot and loaf.
    EXPECT_EQ(tree().tag(m_phrases[0]), "food.ger*1*Brot*bread roll*loaf");

    // Every box emptied: nothing changes, not even the node's text.
    edit([](FrmEdit& e) {
        e.txtPhrase->clear();
        e.txtTranslation->clear();
        e.txtTranslation2->clear();
        e.btnOK->click();
    });
    EXPECT_EQ(col("tTranslation"), "bread roll");
    EXPECT_EQ(tree().text(m_phrases[0]), "bread roll");
    EXPECT_EQ(tree().tag(m_phrases[0]), "food.ger*1*Brot*bread roll*loaf");
}

TEST_F(EditPhraseTest, CancelAndTheCloseBoxChangeNothing) {
    // Both the Cancel button and the window's close box must discard typed text.
    const std::function<void(FrmEdit&)> closers[] = {[](FrmEdit& e) { e.btnCancel->click(); },
                                                     [](FrmEdit& e) { e.close(); }};
    for (const auto& close : closers) {
        edit([&close](FrmEdit& e) {
            e.txtPhrase->setText(QStringLiteral("Brötchen"));
            e.txtTranslation->setText(QStringLiteral("roll"));
            close(e);
        });
        EXPECT_EQ(col("tPhrase"), "Brot");
        EXPECT_EQ(col("tTranslation"), "bread");
        EXPECT_EQ(tree().text(m_phrases[0]), "bread");
        EXPECT_EQ(tree().tag(m_phrases[0]), "food.ger*1*Brot*bread*loaf");
    }
    // One modal per closer: each close unloaded the form, so the next run opened it afresh.
    EXPECT_EQ(port.modalsShown().size(), 2u);
}

TEST_F(EditPhraseTest, AnyoneButTheAdministratorGetsCaption113AndNoWindow) {
    // A disabled mnuOption is what the command takes as a user other than the administrator.
    main().mnuOption->setEnabled(false);
    // The queued OK answers the warning, so the modal message returns at once.
    port.answerNext(MsgAnswer::OK);
    // Calls the handler directly, as the pop-up command would, to see its gate without a form.
    phrases::mnuEdit_Click(main());
    ASSERT_EQ(port.messages().size(), 1u);
    const MessageRequest& m = port.messages()[0].request;
    EXPECT_EQ(m.text, "C113");
    EXPECT_EQ(m.icon, MsgIcon::Warning);
    EXPECT_EQ(m.buttons, MsgButtons::OK);
    EXPECT_TRUE(m.title.isEmpty());
    EXPECT_TRUE(port.modalsShown().empty());
    EXPECT_FALSE(FrmEdit::isLoaded());
}

TEST_F(EditPhraseTest, NodesOtherThanPhrasesOpenNothing) {
    // Top nodes 1, 2 and 4 are not phrases: the command opens no form and shows no message for
    // them.
    for (const int node : {1, 2, 4}) {
        tree().select(node);
        phrases::mnuEdit_Click(main());
    }
    EXPECT_TRUE(port.modalsShown().empty());
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(EditPhraseTest, AFailedSaveIsReportedAndKeepsTheWindowOpenWithWhatWasTyped) {
    const QString file = m_installed + "food.ger";
    // The probe only tells whether privileges can be dropped here; it is destroyed at the end of
    // the block, giving them back.
    bool canDropRoot = false;
    {
        Unprivileged probe;
        canDropRoot = probe.ok();
    }
    struct Case {
        const char* name;
        int node;
        std::function<void()> spoil;
        bool unprivileged;
        const char* report;  // the end of the report
    };
    const Case cases[] = {
        {"row deleted", m_phrases[1],
         [&] {
             data::Connection c(data::Subject_Connection_String(file.toStdString()));
             // Deleting row 2 while its form is open leaves OK with no row to update, reported as
             // C163.
             c.execute("DELETE FROM tblPhrases WHERE pkPhraseNo = 2");
         },
         false, "btnOK_Click: C163"},
        {"read-only subject", m_phrases[0],
         [&] {
             ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
             ::chmod(QFile::encodeName(m_installed).constData(), 0755);
             ::chmod(QFile::encodeName(file).constData(), 0444);
         },
         true, "btnOK_Click: "},
        {"subject removed", m_phrases[0], [&] { QFile::remove(file); }, false, "btnOK_Click: "},
    };
    // Each case edits its node, spoils the subject while the form is open, then presses OK and
    // expects an error box with the typed text still in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root can write a 0444 file, so the read-only case means something only when the save can
        // run as an unprivileged user.
        if (c.unprivileged && !canDropRoot) {
            continue;
        }
        // Text and tag are taken before editing, to show that a failed save leaves the node
        // unchanged.
        const QString text = tree().text(c.node);
        const QString tag = tree().tag(c.node);
        tree().select(c.node);
        bool stayedOpen = false;
        edit([&](FrmEdit& e) {
            e.txtTranslation->setText(QStringLiteral("typed"));
            // The spoiling happens after the form loaded, so the form and its tag come from the
            // intact subject.
            c.spoil();
            port.answerNext(MsgAnswer::OK);
            {
                // The optional keeps the dropped privileges only around the click, so the later
                // checks and the chmod back to 0644 run as before.
                std::optional<Unprivileged> user;
                if (c.unprivileged) {
                    user.emplace();
                }
                e.btnOK->click();
            }
            // Checked inside the form, since after Cancel the window is gone: a failed OK must
            // neither hide nor unload it.
            stayedOpen = e.isVisible() && !e.isUnloading();
            EXPECT_EQ(e.txtTranslation->text(), "typed");
            e.btnCancel->click();
        });
        EXPECT_TRUE(stayedOpen);
        ASSERT_FALSE(port.messages().empty());
        const MessageRequest& m = port.messages().back().request;
        EXPECT_EQ(m.title, "ERROR");
        EXPECT_EQ(m.icon, MsgIcon::Critical);
        // The report's tail is btnOK_Click: and, for a deleted row, C163; for the file failures
        // only the prefix is fixed.
        EXPECT_TRUE(m.text.contains(c.report)) << m.text.toStdString();
        EXPECT_EQ(tree().text(c.node), text);
        EXPECT_EQ(tree().tag(c.node), tag);
        if (c.unprivileged) {
            // Row 1 still holds bread: the unprivileged save wrote nothing.
            EXPECT_EQ(col("tTranslation"), "bread");
            ::chmod(QFile::encodeName(file).constData(), 0644);
        }
    }
    // One error box per case run: three, or two when the read-only case was skipped.
    EXPECT_EQ(port.messages().size(), canDropRoot ? 3u : 2u);
}

// The limit counts letters as the user sees them, so neither bytes nor UTF-16 units decide where
// input stops.
TEST_F(EditPhraseTest, BoxesTakeSixtyFiveLettersWhateverTheirBytes) {
    // Eighty letters, more than a box accepts, are written straight into row 2 to see how a longer
    // stored text is handled.
    const QString longPhrase = QString(80, QChar(u'ä'));
    {
        data::Connection c(
            data::Subject_Connection_String((m_installed + "food.ger").toStdString()));
        c.execute("UPDATE tblPhrases SET tPhrase = ? WHERE pkPhraseNo = 2",
                  {longPhrase.toStdString()});
    }
    const QString umlaut = QString(1, QChar(u'ü'));
    // One letter made of two code points: a limit by code units would stop it at half the count.
    const QString decomposed = QStringLiteral("u\u0308");  // u and a combining diaeresis
    edit([&](FrmEdit& e) {
        e.txtTranslation->clear();
        // Seventy letters typed, only 65 kept: the last five key presses are refused.
        typeText(*e.txtTranslation, umlaut.repeated(70));
        EXPECT_EQ(e.txtTranslation->text(), umlaut.repeated(65));
        // A real key press at the limit is refused too.
        QTest::keyClick(e.txtTranslation, Qt::Key_A);
        EXPECT_EQ(e.txtTranslation->text(), umlaut.repeated(65));

        e.txtTranslation2->clear();
        // 65 decomposed letters are 130 code units, yet all are kept and only the x and y are
        // refused.
        typeText(*e.txtTranslation2, decomposed.repeated(65) + QStringLiteral("xy"));
        EXPECT_EQ(e.txtTranslation2->text(), decomposed.repeated(65));

        // A paste keeps what fits, cut where it was inserted.
        e.txtPhrase->setText(QStringLiteral("ab"));
        e.txtPhrase->setCursorPosition(1);
        e.txtPhrase->insert(QString(70, QLatin1Char('x')));
        // Two letters already there leave room for 63, so 63 of the 70 pasted x land between a and
        // b: 1 + 63 + 1 = 65.
        EXPECT_EQ(e.txtPhrase->text(), "a" + QString(63, QLatin1Char('x')) + "b");
        e.btnOK->click();
    });
    EXPECT_EQ(col("tTranslation"), umlaut.repeated(65).toStdString());
    // The decomposed letters are stored as typed, not joined into single code points.
    EXPECT_EQ(col("tTranslation2"), decomposed.repeated(65).toStdString());
    EXPECT_EQ(col("tPhrase"), ("a" + QString(63, QLatin1Char('x')) + "b").toStdString());

    // A longer text that the subject already holds is shown and kept whole.
    // The node was listed before the subject changed: give it the tag a new listing would.
    tree().setTag(m_phrases[1], makeTag({"food.ger", "2", longPhrase, "milk", ""}));
    tree().select(m_phrases[1]);
    edit([&](FrmEdit& e) {
        // The limit holds back typing and pasting, not loading: all 80 letters are shown.
        EXPECT_EQ(e.txtPhrase->text(), longPhrase);
        e.txtTranslation->setText(QStringLiteral("a glass of milk"));
        e.btnOK->click();
    });
    // An untouched phrase box writes its 80 letters back whole on OK.
    EXPECT_EQ(col("tPhrase", 2), longPhrase.toStdString());
    EXPECT_EQ(col("tTranslation", 2), "a glass of milk");
    // Three decomposed ü and one composed ü count as 4 letters.
    EXPECT_EQ(phrases::letterCount(decomposed.repeated(3) + umlaut), 4);
}

}  // namespace
}  // namespace lrv::test
