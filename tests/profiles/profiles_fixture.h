#pragma once
// A fixture for the login and profile windows: a program folder with a small template whose
// caption n reads "Caption n", a data folder, the shared state of an edition, and helpers that
// seed and read the user database.

#include <QString>
#include <functional>
#include <vector>

#include "lrv-content/content_builder.h"
#include "profiles/user_store.h"
#include "support/app_fixture.h"

namespace lrv::test {

class ProfilesTest : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A template database with captions 1..count reading "Caption n".
    void makeTemplateAt(const QString& path, int count = 151);
    // Users.dat in the data folder with these profiles (the first is the administrator).
    void seedUsers(const std::vector<content::UserRow>& users);
    std::vector<profiles::UserProfile> storedUsers() const;
    QString usersPath() const { return profiles::userDatabasePath(); }

    // Runs `inside` in the next modal window, which must be the one named.
    void expectModal(const QString& name, std::function<void(Form&)> inside);
    // Answers the next frmMsgBox with OK.
    void expectNotice();

    static QString caption(int n) { return QStringLiteral("Caption %1").arg(n); }

    QString programDir;
    QString dataDir;
};

// Saves a picture of a window under $LRV_SCREENSHOT_DIR when that is set.
void saveScreenshot(QWidget& window, const QString& fileName);

}  // namespace lrv::test
