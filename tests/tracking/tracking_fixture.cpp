/*
 * Gives each score-viewer test its own data folder, a full caption table and a product title, and
 * turns what frmAdmin shows into plain strings that tests can compare. seed and execute write the
 * user database at usersPath, through content::makeUserDatabase or through a direct connection.
 * chooseView drives the form, and treeLines and listLines read the tree and the list back in
 * display order. topNode and nodeOf find nodes by their text and record a non-fatal failure when
 * none matches. expectNotice queues a handler on the port for the next modal form, so it must be
 * called before the action that opens the message box.
 */
#include "tracking_fixture.h"

#include <QDir>
#include <QLabel>

#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "platform/frm_msgbox.h"
#include "profiles/user_store.h"
#include "tracking/score_viewer.h"

namespace lrv::test {

void TrackingTest::SetUp() {
    AppFixture::SetUp();
    // dataDir and AppDataDir are set from the same new folder, so a test's own paths and the
    // program's data folder agree.
    dataDir = makeFolder(QStringLiteral("appdata"));
    AppDataDir = dataDir;
    // Entries 1 to 184 read "Caption n", so any caption a test sees shows which entry it came
    // from, e.g. entry 7 reads "Caption 7".
    Captions.redim(185);
    for (int n = 1; n <= 184; ++n) {
        Captions.set(n, caption(n));
    }
    ProductTitle = QStringLiteral("Lorvanta German");
}

void TrackingTest::TearDown() {
    AppFixture::TearDown();
}

void TrackingTest::seed(const std::vector<content::UserRow>& users,
                        const std::vector<content::ScoreRow>& scores) {
    content::makeUserDatabase(usersPath().toStdString(), users, scores);
}

void TrackingTest::execute(const std::string& sql) {
    // Each call opens its own connection with the template password and closes it before
    // returning, so the file is not held open while the program reads it.
    data::Connection cn(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    cn.execute(sql);
    cn.close();
}

QString TrackingTest::usersPath() const {
    return profiles::userDatabasePath();
}

void TrackingTest::chooseView(int position) {
    admin().cboView->setCurrentIndex(position);
    // Setting the index is followed by an explicit activated signal with the same position, as a
    // user's choice would send it, so handlers connected to activated run.
    emit admin().cboView->activated(position);
}

std::vector<std::string> TrackingTest::treeLines() {
    const TreeView& tree = *admin().TreeView1;
    std::vector<std::string> lines;
    // Builds one line from indent, text and markers, e.g. a bold blue child "Ben" gives "  Ben*#",
    // with "*" always before "#".
    auto describe = [&](int n, const QString& indent) {
        QString line = indent + tree.text(n);
        if (tree.bold(n)) {
            line += QLatin1Char('*');
        }
        // Only the exact colour (0, 0, 255) gets the "#" marker; any other shade of blue gets
        // none.
        if (tree.foreColor(n) == QColor(0, 0, 255)) {
            line += QLatin1Char('#');
        }
        lines.push_back(line.toStdString());
    };
    // As shown: each top-level node followed by its children.
    for (int n = 1; n <= tree.count(); ++n) {
        // Top-level nodes come in index order, each followed at once by the nodes children()
        // returns for it; non-top-level nodes are never walked directly.
        if (tree.parentOf(n) == 0) {
            describe(n, QString());
            for (int child : tree.children(n)) {
                describe(child, QStringLiteral("  "));
            }
        }
    }
    return lines;
}

int TrackingTest::topNode(const QString& text) {
    const TreeView& tree = *admin().TreeView1;
    for (int n = 1; n <= tree.count(); ++n) {
        if (tree.parentOf(n) == 0 && tree.text(n) == text) {
            return n;
        }
    }
    // The failure is non-fatal and 0 is returned, an index no node has because nodes are counted
    // from 1.
    ADD_FAILURE() << "no top-level node " << text.toStdString();
    return 0;
}

int TrackingTest::nodeOf(const QString& parent, const QString& child) {
    const TreeView& tree = *admin().TreeView1;
    for (int n = 1; n <= tree.count(); ++n) {
        // When several top-level nodes share the parent text, the search goes on to the next one
        // until the child is found.
        if (tree.parentOf(n) == 0 && tree.text(n) == parent) {
            for (int c : tree.children(n)) {
                if (tree.text(c) == child) {
                    return c;
                }
            }
        }
    }
    ADD_FAILURE() << "no node " << child.toStdString() << " under " << parent.toStdString();
    return 0;
}

std::vector<std::string> TrackingTest::listLines() {
    const ListView& list = *admin().ListView1;
    std::vector<std::string> lines;
    for (int n = 1; n <= list.count(); ++n) {
        // Always four fields, so an entry with empty sub-items still gives e.g. "Ben||| ".
        lines.push_back(
            QStringList{list.text(n), list.subItem(n, 1), list.subItem(n, 2), list.subItem(n, 3)}
                .join(QLatin1Char('|'))
                .toStdString());
    }
    return lines;
}

void TrackingTest::expectNotice(QString* text) {
    // The handler runs on the next modal form only; it checks the form's name and clicks OK only
    // when the form really is a FrmMsgBox.
    port.onNextModal([text](Form& form) {
        EXPECT_EQ(form.objectName(), QStringLiteral("frmMsgBox"));
        if (auto* box = qobject_cast<FrmMsgBox*>(&form)) {
            // A null pointer answers the box without keeping its text.
            if (text != nullptr) {
                *text = box->lblMsg->text();
            }
            box->btnOK->click();
        }
    });
}

void saveScreenshot(QWidget& window, const QString& fileName) {
    const QString dir = qEnvironmentVariable("LRV_SCREENSHOT_DIR");
    // Without the environment variable no picture is taken, so ordinary runs write nothing.
    if (dir.isEmpty()) {
        return;
    }
    // mkpath also creates any missing parent folders of the screenshot directory.
    QDir().mkpath(dir);
    window.grab().save(dir + QLatin1Char('/') + fileName);
}

}  // namespace lrv::test
