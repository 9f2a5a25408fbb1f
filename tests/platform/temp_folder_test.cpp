// The program's temporary files go to a folder of the user's own when the temporary folder is
// shared.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <functional>

#include "platform/services.h"
#include "platform/temp_folder.h"
#include "platform_fixture.h"

namespace lrv::test {
namespace {

class TempFolder : public PlatformFixture {
protected:
    // lstat describes a link itself, not its target; the 07777 mask keeps the sticky bit, so a
    // shared folder reads as 01777.
    static mode_t modeOf(const QString& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 07777;
    }
    static void setMode(const QString& path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    // The per-user name ends in a separator; chopped(1) removes it to name the entry itself, for
    // the link and file cases.
    QString mine(const QString& base) const {
        return base + QStringLiteral("lorvanta-%1/").arg(::geteuid());
    }
};

TEST_F(TempFolder, SharedFoldersGiveAFolderOfTheUsersOwn) {
    struct Case {
        const char* what;
        std::function<void(const QString& base)> before;       // the state of the base folder
        std::function<QString(const QString& base)> expected;  // empty: a new unique folder
    };
    const Case cases[] = {
        {"a folder of this user alone is kept", [](const QString& base) { setMode(base, 0700); },
         [](const QString& base) { return base; }},
        {"a shared folder gives lorvanta-<uid>", [](const QString& base) { setMode(base, 01777); },
         [this](const QString& base) { return mine(base); }},
        {"our own folder from an earlier start is used again and closed",
         [this](const QString& base) {
             setMode(base, 01777);
             QDir().mkpath(mine(base));
             // A folder left open to others (0755) is reused, and the mode check below expects it
             // narrowed to 0700.
             setMode(mine(base), 0755);
         },
         [this](const QString& base) { return mine(base); }},
        {"a link under the name is not followed",
         [this](const QString& base) {
             setMode(base, 01777);
             QDir().mkpath(base + QStringLiteral("elsewhere"));
             // The link stands at the per-user name; it must not be used, so a new unique folder
             // is expected.
             QFile::link(base + QStringLiteral("elsewhere"), mine(base).chopped(1));
         },
         [](const QString&) { return QString(); }},
        {"a file under the name is left alone",
         [this](const QString& base) {
             setMode(base, 01777);
             QFile file(mine(base).chopped(1));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         [](const QString&) { return QString(); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own base folder, tmp1, tmp2 and so on, so no case sees the state left
        // by another.
        const QString base = makeFolder(QStringLiteral("tmp%1").arg(++n));
        c.before(base);
        qputenv("TMPDIR", QFile::encodeName(base));
        const QString used = usePrivateTempFolder();
        EXPECT_EQ(modMain::Get_Temp_Path(), used);
        const QString expected = c.expected(base);
        if (expected.isEmpty()) {
            EXPECT_TRUE(used.startsWith(mine(base).chopped(1) + QLatin1Char('-')))
                << used.toStdString();
        } else {
            EXPECT_EQ(used, expected);
        }
        // Only a folder created or reused by the call is checked; a base that is already private
        // is used as it is.
        if (used != base) {
            EXPECT_EQ(modeOf(used), 0700u);
        }
        // The next start finds the same folder.
        qputenv("TMPDIR", QFile::encodeName(base));
        // Cases with a unique folder get a new name on each call, so only the fixed names are
        // compared again.
        if (!expected.isEmpty()) {
            EXPECT_EQ(usePrivateTempFolder(), used);
        }
        setMode(base, 0700);
    }
}

TEST_F(TempFolder, AFolderOfAnotherUserIsNeverUsed) {
    // Only the administrator can hand a folder to another user.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "handing a folder to another user needs the administrator";
    }
    const QString base = makeFolder(QStringLiteral("shared"));
    setMode(base, 01777);
    QDir().mkpath(mine(base));
    setMode(mine(base), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(mine(base)).constData(), 65534, 65534), 0);
    qputenv("TMPDIR", QFile::encodeName(base));
    const QString used = usePrivateTempFolder();
    // The folder has the expected name and mode 0700, but it belongs to another user, so a unique
    // folder is made instead.
    EXPECT_NE(used, mine(base));
    EXPECT_TRUE(used.startsWith(mine(base).chopped(1) + QLatin1Char('-'))) << used.toStdString();
}

TEST_F(TempFolder, AMissingFolderLeavesTmpdirAsItWas) {
    // This folder is never created.
    const QByteArray missing = QFile::encodeName(path(QStringLiteral("no such folder")));
    qputenv("TMPDIR", missing);
    usePrivateTempFolder();
    EXPECT_EQ(qgetenv("TMPDIR"), missing);
}

}  // namespace
}  // namespace lrv::test
