/*
 * Gives each test its own temporary config, data and tmp folders, points XDG_CONFIG_HOME,
 * XDG_DATA_HOME, TMPDIR and the classroom config path into them, and resets the shared state, the
 * end request and the current user database before the test runs. TearDown closes leftover
 * windows, stops forwarding, and resets the database and the shared state again, so nothing
 * carries over into the next test.
 */
#include "support/app_fixture.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <vector>

#include "app/shared_state.h"
#include "platform/system_port.h"
#include "userdb/background_forwarder.h"
#include "userdb/user_database.h"

namespace lrv::test {

void AppFixture::SetUp() {
    // Creating the QTemporaryDir can fail; the assertion stops SetUp before any variable points at
    // a missing folder.
    ASSERT_TRUE(m_dir.isValid());
    modMain::resetSharedState();
    clearEndRequest();
    for (const char* sub : {"config", "data", "tmp"}) {
        QDir(m_dir.path()).mkpath(QLatin1String(sub));
    }
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
    qputenv("TMPDIR", path(QStringLiteral("tmp")).toUtf8());
    // No classroom server unless a test names one in this file.
    qputenv("LORVANTA_CLASSROOM_CONF", path(QStringLiteral("config/classroom.conf")).toUtf8());
    userdb::resetCurrent();
}

void AppFixture::TearDown() {
    closeAllWindows();
    userdb::stopForwarding();
    userdb::resetCurrent();
    modMain::resetSharedState();
}

QString AppFixture::path(const QString& relative) const {
    // Builds the string only and creates nothing, unlike makeFolder.
    return m_dir.path() + QLatin1Char('/') + relative;
}

QString AppFixture::makeFolder(const QString& relative) const {
    QDir(m_dir.path()).mkpath(relative);
    return path(relative) + QLatin1Char('/');
}

void closeAllWindows() {
    // Deleting one window may delete others it owns: hold guarded pointers.
    std::vector<QPointer<Form>> forms;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<Form*>(w)) {
            forms.emplace_back(form);
        }
    }
    for (const QPointer<Form>& form : forms) {
        delete form.data();
    }
    QCoreApplication::processEvents();
}

}  // namespace lrv::test
