// Downloads through libcurl from a server of the test's own on the loopback address.

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "loopback_server.h"
#include "platform/download.h"
#include "platform/dynamic_library.h"
#include "platform/services.h"
#include "platform_fixture.h"
#include "support/http_server.h"

namespace lrv::test {
namespace {

class Download : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        m_saved = downloadTimeouts();
        // Short enough that the failing cases end in a second or two.
        setDownloadTimeouts({2, 3, 1});
        m_folder = makeFolder(QStringLiteral("downloads"));
    }
    void TearDown() override {
        setDownloadTimeouts(m_saved);
        PlatformFixture::TearDown();
    }

    // Files of the download folder: a failure must leave nothing, not even a temporary file.
    QStringList leftovers() const {
        return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    LoopbackServer server;
    QString m_folder;
    DownloadTimeouts m_saved;
};

TEST_F(Download, WholeFileArrives) {
    ASSERT_TRUE(server.ok());
    for (int size : {0, 5, 300000}) {
        SCOPED_TRACE(size);
        const QString target = m_folder + QStringLiteral("Ver_1.txt");
        ASSERT_TRUE(modMain::Download_File(server.url(QStringLiteral("/ok/%1").arg(size)), target));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), LoopbackServer::body(size));
        EXPECT_EQ(leftovers(), QStringList{QStringLiteral("Ver_1.txt")});
    }
}

TEST_F(Download, FailuresLeaveNoFile) {
    ASSERT_TRUE(server.ok());
    const QString target = m_folder + QStringLiteral("Ver_1.txt");
    const QString cases[] = {
        server.url(QStringLiteral("/missing")),
        server.url(QStringLiteral("/partial")),
        server.url(QStringLiteral("/silent")),
        QStringLiteral("ftp://127.0.0.1/x.txt"),
        QStringLiteral("file:///etc/hostname"),
        QStringLiteral("not a url"),
        QString(),
    };
    for (const QString& url : cases) {
        SCOPED_TRACE(url.toStdString());
        // An older file of the name must not pass for the download.
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(modMain::Download_File(url, target));
        EXPECT_LT(clock.elapsed(), 10000);  // bounded by the time-outs, not a hang
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// A TCP port that only counts who knocks: a client that never connects leaves nothing pending.
class Doorbell {
public:
    Doorbell() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_fd, 4) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~Doorbell() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int port() const { return m_port; }
    bool rang() const {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

TEST_F(Download, OnlyHttpAndHttpsAreFetchedAlsoAfterARedirect) {
    HttpServer http;
    Doorbell ftp;
    ASSERT_TRUE(http.ok());
    ASSERT_NE(ftp.port(), 0);
    // FTP is a scheme the library would follow by default; ours must refuse it before dialling.
    const QByteArray ftpUrl =
        QByteArray("ftp://127.0.0.1:") + QByteArray::number(ftp.port()) + "/Ver.txt";
    http.answer("/to-ftp", redirectTo(ftpUrl));
    http.answer("/moved", redirectTo(http.url(QStringLiteral("/here")).toUtf8()));
    http.answer("/here", withBody("fine"));
    const QString target = m_folder + QStringLiteral("Ver_1.txt");

    EXPECT_FALSE(modMain::Download_File(http.url(QStringLiteral("/to-ftp")), target));
    EXPECT_FALSE(ftp.rang()) << "the redirect to ftp was followed";
    EXPECT_FALSE(modMain::Download_File(QString::fromUtf8(ftpUrl), target));
    EXPECT_FALSE(ftp.rang()) << "an ftp address was dialled";
    EXPECT_TRUE(leftovers().isEmpty());

    ASSERT_TRUE(modMain::Download_File(http.url(QStringLiteral("/moved")), target));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "fine");
}

TEST_F(Download, ADownloadThatKeepsTricklingEndsAtTheTotalTimeOut) {
    // The program's own time-outs: a byte every half second passes the slow-speed rule (one
    // byte a second), so only the five seconds in all can end this 40-second body.
    setDownloadTimeouts(DownloadTimeouts{});
    ASSERT_EQ(downloadTimeouts().totalSeconds, 5);
    HttpServer http;
    ASSERT_TRUE(http.ok());
    http.answer("/slow", trickle(QByteArray(80, 'x'), 500));
    const QString target = m_folder + QStringLiteral("Ver_1.txt");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(modMain::Download_File(http.url(QStringLiteral("/slow")), target));
    EXPECT_GE(clock.elapsed(), 4500);
    EXPECT_LT(clock.elapsed(), 9000);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(Download, UnwritableTargetFails) {
    ASSERT_TRUE(server.ok());
    EXPECT_FALSE(modMain::Download_File(server.url(QStringLiteral("/ok/10")),
                                        path(QStringLiteral("no/such/folder/v.txt"))));
    EXPECT_FALSE(modMain::Download_File(server.url(QStringLiteral("/ok/10")), QString()));
}

// libcurl is loaded at the first download; without it a download fails cleanly and says why.
TEST_F(Download, WithoutTheDownloadLibraryDownloadsFailAndSayWhy) {
    ASSERT_TRUE(server.ok());
    EXPECT_EQ(downloadLibraryError(), "");
    setDownloadLibraryNames({"libcurl-missing.so.9"});
    const QString target = m_folder + QStringLiteral("Ver_1.txt");
    EXPECT_FALSE(modMain::Download_File(server.url(QStringLiteral("/ok/10")), target));
    EXPECT_TRUE(leftovers().isEmpty());
    const std::string why = downloadLibraryError();
    setDownloadLibraryNames({"libcurl.so.4"});
    EXPECT_NE(why.find("downloads"), std::string::npos) << why;
    EXPECT_NE(why.find("libcurl-missing.so.9"), std::string::npos) << why;
    // Loaded again at the next download.
    EXPECT_TRUE(modMain::Download_File(server.url(QStringLiteral("/ok/10")), target));
}

TEST(DynamicLibraryTest, NamesTheLibraryThePurposeAndTheReason) {
    DynamicLibrary none({"liblrv-none-a.so", "liblrv-none-b.so"}, "testing");
    EXPECT_FALSE(none.loaded());
    EXPECT_EQ(none.function<void()>("anything"), nullptr);
    for (const char* part : {"testing", "liblrv-none-a.so", "liblrv-none-b.so", "cannot open"}) {
        EXPECT_NE(none.error().find(part), std::string::npos) << part << ": " << none.error();
    }
    // The second candidate is taken when the first is missing; a missing name is said too.
    DynamicLibrary c({"liblrv-none-a.so", "libc.so.6"}, "testing");
    ASSERT_TRUE(c.loaded()) << c.error();
    EXPECT_NE(c.function<int(int)>("abs"), nullptr);
    EXPECT_EQ(c.function<int(int)>("lrv_no_such_function"), nullptr);
    EXPECT_NE(c.error().find("lrv_no_such_function"), std::string::npos) << c.error();
}

}  // namespace
}  // namespace lrv::test
