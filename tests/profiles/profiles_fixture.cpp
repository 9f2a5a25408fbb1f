/*
 * Prepares each profiles test with a program folder holding a generated template and a data folder
 * for the user database. It points the program folder override, the shared captions, the title and
 * the data folder at these, and clears the override again afterwards. The modal helpers queue
 * handlers on the port, each checking the window's object name before acting. saveScreenshot only
 * writes a file when an environment variable names a folder.
 */
#include "profiles_fixture.h"

#include <QDir>
#include <QPixmap>

#include "app/shared_state.h"
#include "platform/frm_msgbox.h"
#include "platform/services.h"

namespace lrv::test {

void ProfilesTest::SetUp() {
    AppFixture::SetUp();
    programDir = makeFolder(QStringLiteral("program"));
    dataDir = makeFolder(QStringLiteral("appdata"));
    makeTemplateAt(programDir + QStringLiteral("Lorvanta.tpl"));
    modMain::overrideProgramDir(programDir);
    // Sized 156 so that indexes 1 to 155 fit, each filled with the same "Caption n" text the
    // template uses.
    Captions.redim(156);
    for (int n = 1; n <= 155; ++n) {
        Captions.set(n, caption(n));
    }
    ProductTitle = QStringLiteral("Lorvanta German");
    AppDataDir = dataDir;
}

void ProfilesTest::TearDown() {
    AppFixture::TearDown();
    // An empty string clears the override, so later tests fall back to the default program folder.
    modMain::overrideProgramDir(QString());
}

void ProfilesTest::makeTemplateAt(const QString& path, int count) {
    std::vector<content::CaptionRow> rows;
    for (int n = 1; n <= count; ++n) {
        // Each row pairs the caption with a second text, the same caption with "ES " in front.
        rows.push_back({caption(n).toStdString(), ("ES " + caption(n)).toStdString()});
    }
    content::makeTemplate(path.toStdString(), rows, {}, {}, {});
}

void ProfilesTest::seedUsers(const std::vector<content::UserRow>& users) {
    content::makeUserDatabase(usersPath().toStdString(), users);
}

std::vector<profiles::UserProfile> ProfilesTest::storedUsers() const {
    return profiles::readUsers(usersPath());
}

void ProfilesTest::expectModal(const QString& name, std::function<void(Form&)> inside) {
    // The name is copied and the callback moved into the handler, which runs after this call has
    // returned.
    port.onNextModal([name, inside = std::move(inside)](Form& form) {
        EXPECT_EQ(form.objectName(), name);
        // A wrong window is reported by the expectation and left alone rather than handed to
        // inside.
        if (form.objectName() == name) {
            inside(form);
        }
    });
}

void ProfilesTest::expectNotice() {
    port.onNextModal([](Form& form) {
        EXPECT_EQ(form.objectName(), QStringLiteral("frmMsgBox"));
        // qobject_cast gives null for any other window type, so a wrong modal is reported but
        // never clicked.
        if (auto* box = qobject_cast<FrmMsgBox*>(&form)) {
            box->btnOK->click();
        }
    });
}

void saveScreenshot(QWidget& window, const QString& fileName) {
    const QString dir = qEnvironmentVariable("LRV_SCREENSHOT_DIR");
    // Without the variable nothing is written, so ordinary runs leave no files behind.
    if (dir.isEmpty()) {
        return;
    }
    QDir().mkpath(dir);
    window.grab().save(dir + QLatin1Char('/') + fileName);
}

}  // namespace lrv::test
