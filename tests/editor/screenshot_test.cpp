// Not a test but a camera: the editor over a few made-up subjects, with the real captions, saved
// as a picture for the docs. On an X display it first drags a subject onto a folder with the real
// pointer (xdotool), which the offscreen platform cannot do. Run by hand:
//   xvfb-run -s '-screen 0 1280x800x24' env LRV_REAL_DRAG=1
//     LRV_SCREENSHOT=docs/screenshots/editor.png build/test/tests_editor -platform xcb
//     --gtest_also_run_disabled_tests --gtest_filter='*EditorScreenshot*'

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <array>

#include "app/shared_state.h"
#include "editor/editor_fixture.h"

namespace lrv::test {
namespace {

// Adds caption loading and quick installed-subject files to EditorFixture; the test body writes
// every subject and folder file before it calls open().
class EditorScreenshot : public EditorFixture {
protected:
    // Reads the captions table from the source tree, one "number TAB text" entry per line. A line
    // is skipped when its first field is not a number (the empty piece after a final newline among
    // them), when it has no second field, or when its number is above Captions.upperBound().
    void loadCaptions() {
        QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/content/captions.tsv"));
        // A fatal assertion in a void helper only returns from the helper, so the test body goes
        // on without captions.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            bool ok = false;
            const int n = fields.value(0).toInt(&ok);
            if (ok && fields.size() >= 2 && n <= Captions.upperBound()) {
                Captions.set(n, QString::fromUtf8(fields[1]));
            }
        }
    }
    // Writes one installed subject under the fixture's installed folder. Each German/English pair
    // becomes a phrase with an empty third text, a tiny WAV and number 0.
    void subject(const QString& file, const std::vector<std::array<const char*, 2>>& rows) {
        std::vector<content::PhraseRow> phrases;
        for (const auto& [german, english] : rows) {
            phrases.push_back({german, english, "", content::tinyWav(), 0});
        }
        content::makeInstalledSubject((m_installed + file).toStdString(), "lrvger", phrases);
    }
};

// The DISABLED_ prefix keeps this out of normal runs; --gtest_also_run_disabled_tests in the
// header's command brings it back.
TEST_F(EditorScreenshot, DISABLED_EditorWithAFewSubjects) {
    port.allowUnexpectedMessages();
    loadCaptions();
    subject("food_and_drink.ger", {{"das Brot", "the bread"}, {"die Milch", "the milk"}});
    subject("greetings.ger", {{"Guten Morgen", "good morning"}, {"Tschüss", "bye"}});
    subject("market_words.ger", {{"Was kostet das?", "What does it cost?"},
                                 {"ein Kilo Äpfel", "a kilo of apples"},
                                 {"Haben Sie Tomaten?", "Do you have tomatoes?"},
                                 {"zu teuer", "too expensive"}});
    subject("in_the_city.ger", {{"der Bahnhof", "the station"}, {"links", "left"}});
    // One folder file holds a subject "Day one" with two phrases that point back at the installed
    // subjects above. The second folder file is empty and later serves as the drop target.
    addVirtualFile("Holidays.vger", {{"Day one",
                                      {{"greetings.ger", 1, "Guten Morgen", "good morning", ""},
                                       {"in_the_city.ger", 1, "der Bahnhof", "the station", ""}}}});
    addVirtualFile("Exam practice.vger", {});
    open();
    win().move(40, 40);
    // The wait lets the moved window lay itself out before any node is looked up.
    QTest::qWait(200);
    // The left tree's subjects sit under the node captioned Captions(2), which loadCaptions set
    // from the table.
    const int market = find(left(), {Captions(2), "Market Words"});
    left().clickNode(market);
    left().setExpanded(market, true);
    const int holidays = find(right(), {"Holidays"});
    right().clickNode(holidays);
    right().clickNode(find(right(), {"Holidays", "Day one"}));
    right().setExpanded(find(right(), {"Holidays", "Day one"}), true);
    QTest::qWait(200);

    // The drag runs only when asked for and only on xcb, because it moves the real pointer in
    // screen coordinates.
    if (qEnvironmentVariableIsSet("LRV_REAL_DRAG") && QGuiApplication::platformName() == "xcb") {
        // The pointer itself: press on the subject, move over the folder, let go.
        const int exam = find(right(), {"Exam practice"});
        // nodeRect is in viewport coordinates; mapToGlobal turns it into the screen coordinates
        // that the external tool takes.
        const QPoint from =
            left().viewport()->mapToGlobal(left().nodeRect(market).center());
        const QPoint to =
            right().viewport()->mapToGlobal(right().nodeRect(exam).center());
        // The script moves to the subject, rests 0.3 s and presses button 1.
        QStringList args = {"mousemove",
                            QString::number(from.x()),
                            QString::number(from.y()),
                            "sleep",
                            "0.3",
                            "mousedown",
                            "1"};
        // Ten steps along the straight line, each 0.1 s apart. With from (100,200) and to
        // (600,300), step 3 gives (100,200) + (500,100)*3/10 = (250,230), and step 10 lands
        // exactly on the target.
        for (int step = 1; step <= 10; ++step) {
            const QPoint p = from + (to - from) * step / 10;
            args << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "sleep"
                 << "0.1";
        }
        args << "sleep"
             << "0.5"
             << "mouseup"
             << "1";
        // startDetached returns at once. The script takes about 1.8 s (0.3 + 10 × 0.1 + 0.5), so
        // the 4 s wait keeps the event loop running through the whole drag and the drop.
        ASSERT_TRUE(QProcess::startDetached("xdotool", args));
        QTest::qWait(4000);
        // The drop must show up three ways: as the folder's one child, as a node holding all four
        // Market Words phrases, and as a tblParents row in the folder file.
        EXPECT_EQ(childTexts(right(), exam), QStringList({"Market Words"}));
        EXPECT_EQ(right().childCount(find(right(), {"Exam practice", "Market Words"})), 4);
        EXPECT_EQ(rows(vpath("Exam practice"), "SELECT tParentName FROM tblParents"),
                  QStringList({"Market Words"}));

        // A drag that rests at the top edge scrolls; leaving the tree without a drop stops it.
        const QPoint greetings = left().viewport()->mapToGlobal(
            left().nodeRect(find(left(), {Captions(2), "Greetings"})).center());
        // The target is three pixels below the right viewport's top edge, where resting during a
        // drag starts the scrolling timer.
        const QPoint edge = right().viewport()->mapToGlobal(QPoint(60, 3));
        QStringList rest = {"mousemove",
                            QString::number(greetings.x()),
                            QString::number(greetings.y()),
                            "sleep",
                            "0.3",
                            "mousedown",
                            "1"};
        for (int step = 1; step <= 10; ++step) {
            const QPoint p = greetings + (edge - greetings) * step / 10;
            rest << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "sleep"
                 << "0.1";
        }
        // After resting 0.8 s at the edge, the pointer goes back over the left tree and is
        // released there, so the right tree gets no drop.
        rest << "sleep"
             << "0.8"
             << "mousemove" << QString::number(greetings.x()) << QString::number(greetings.y())
             << "sleep"
             << "0.5"
             << "mouseup"
             << "1";
        // Timer1 is polled every 20 ms because it stops again once the pointer leaves; the ||
        // latches any moment it was seen running.
        bool sawScrolling = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { sawScrolling = sawScrolling || win().Timer1->isActive(); });
        watch.start(20);
        // The row count before the drag; an equal count afterwards shows the release added
        // nothing.
        const int before = right().count();
        ASSERT_TRUE(QProcess::startDetached("xdotool", rest));
        // This script takes about 2.6 s (0.3 + 1.0 + 0.8 + 0.5), inside the 4.5 s wait.
        QTest::qWait(4500);
        watch.stop();
        EXPECT_TRUE(sawScrolling);
        EXPECT_FALSE(win().Timer1->isActive());
        EXPECT_EQ(right().dropHighlight(), 0);
        EXPECT_EQ(right().count(), before);
        // Selects the second phrase of Market Words before the picture is taken.
        left().select(left().children(market)[1]);
        QTest::qWait(200);
    }

    // The output path comes from LRV_SCREENSHOT, else editor.png in the working folder. mkpath
    // creates the parent folders; for a bare name the parent is just ".".
    const QString out = qEnvironmentVariable("LRV_SCREENSHOT", QStringLiteral("editor.png"));
    QDir().mkpath(QFileInfo(out).path());
    EXPECT_TRUE(win().grab().save(out));
}

}  // namespace
}  // namespace lrv::test
