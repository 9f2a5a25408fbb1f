#include "platform/download.h"

#include <curl/curl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lrv {

namespace {

DownloadTimeouts g_timeouts;

bool curlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct Target {
    QSaveFile* file;
    long long written = 0;
    long long maxBytes = 0;
};

size_t writeChunk(char* data, size_t size, size_t count, void* target) {
    auto* to = static_cast<Target*>(target);
    const qint64 bytes = static_cast<qint64>(size * count);
    // A short count tells curl to stop with a write error. A body without an announced length is
    // capped here.
    to->written += bytes;
    if (to->written > to->maxBytes) {
        return 0;
    }
    return to->file->write(data, bytes) == bytes ? size * count : 0;
}

struct EasyHandle {
    CURL* handle = curl_easy_init();
    ~EasyHandle() {
        if (handle != nullptr) {
            curl_easy_cleanup(handle);
        }
    }
};

}  // namespace

void setDownloadTimeouts(const DownloadTimeouts& timeouts) {
    g_timeouts = timeouts;
}

DownloadTimeouts downloadTimeouts() {
    return g_timeouts;
}

bool downloadToFile(const QString& url, const QString& path) {
    // The promise is "no file at path" after a failure: an older file of that name would be
    // taken for the download.
    auto fail = [&path] {
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
        return false;
    };
    if (url.isEmpty() || path.isEmpty() || !curlReady()) {
        return fail();
    }
    EasyHandle curl;
    if (curl.handle == nullptr) {
        return fail();
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail();
    }
    const QByteArray address = url.toUtf8();
    CURL* h = curl.handle;
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, g_timeouts.connectSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, g_timeouts.totalSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, g_timeouts.lowSpeedSeconds);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(g_timeouts.maxBytes));
    Target target{&file, 0, g_timeouts.maxBytes};
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeChunk);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Lorvanta");

    const CURLcode result = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK || status >= 400) {
        file.cancelWriting();
        file.commit();
        return fail();
    }
    if (!file.commit()) {
        return fail();
    }
    return true;
}

}  // namespace lrv
