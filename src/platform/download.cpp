/*
 * Downloads a URL into a file with libcurl, which is loaded on first use through DynamicLibrary.
 * Curl resolves the needed functions and initialises libcurl; it lives in a function-static slot
 * that setDownloadLibraryNames empties, so the next call loads it again. downloadToFile sets up an
 * easy handle from the shared time-outs and streams the body through writeChunk into a QSaveFile,
 * with a byte count checked against the cap. The save file is committed only after a clean
 * transfer; every failure removes path.
 */
#include "platform/download.h"

#include <curl/curl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <memory>

#include "platform/dynamic_library.h"

namespace lrv {

namespace {

// Read at each download, so a change made by setDownloadTimeouts applies to the next call.
DownloadTimeouts g_timeouts;
std::vector<std::string> g_curlNames = {"libcurl.so.4"};

// libcurl and its TLS, Kerberos and LDAP libraries are loaded at the first download only: the
// program downloads one small file a week, and resolving them cost every start.
struct Curl {
    DynamicLibrary library{g_curlNames, "downloads"};
    decltype(&::curl_global_init) globalInit =
        library.function<decltype(::curl_global_init)>("curl_global_init");
    decltype(&::curl_easy_init) init =
        library.function<decltype(::curl_easy_init)>("curl_easy_init");
    decltype(&::curl_easy_cleanup) cleanup =
        library.function<decltype(::curl_easy_cleanup)>("curl_easy_cleanup");
    // Variadic, so each option's argument must have the type libcurl expects; this is why the
    // numeric options below are passed as long values.
    CURLcode (*setopt)(CURL*, CURLoption, ...) =
        library.function<CURLcode(CURL*, CURLoption, ...)>("curl_easy_setopt");
    decltype(&::curl_easy_perform) perform =
        library.function<decltype(::curl_easy_perform)>("curl_easy_perform");
    CURLcode (*getinfo)(CURL*, CURLINFO, ...) =
        library.function<CURLcode(CURL*, CURLINFO, ...)>("curl_easy_getinfo");
    // Members are initialised in declaration order: the library is loaded first, then the
    // functions are looked up, and ready is computed last. It is true only when all six functions
    // exist and global initialisation succeeded.
    bool ready = globalInit != nullptr && init != nullptr && cleanup != nullptr &&
                 setopt != nullptr && perform != nullptr && getinfo != nullptr &&
                 globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    bool reported = false;
};

// Kept apart from curlLoaded so that setDownloadLibraryNames can empty the slot.
std::unique_ptr<Curl>& curlSlot() {
    static std::unique_ptr<Curl> slot;
    return slot;
}

Curl& curlLoaded() {
    std::unique_ptr<Curl>& slot = curlSlot();
    if (!slot) {
        slot = std::make_unique<Curl>();
    }
    return *slot;
}

// Null when libcurl cannot be had; the reason is printed once.
Curl* curl() {
    Curl& c = curlLoaded();
    if (c.ready) {
        return &c;
    }
    // The message is printed once for each loaded Curl; after a reset, a new failure is printed
    // again.
    if (!c.reported) {
        c.reported = true;
        std::fprintf(stderr, "%s\n", c.library.error().c_str());
    }
    return nullptr;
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
    // The count includes this chunk before the check. With a cap of 1,048,576, a chunk that brings
    // the total to 1,048,577 returns 0 and nothing of it is written. CURLOPT_MAXFILESIZE_LARGE
    // covers bodies whose length is announced.
    if (to->written > to->maxBytes) {
        return 0;
    }
    return to->file->write(data, bytes) == bytes ? size * count : 0;
}

struct EasyHandle {
    Curl& lib;
    // Initialised after lib in member order; it is null when libcurl cannot make a handle, and the
    // destructor then skips cleanup.
    CURL* handle = lib.init();
    ~EasyHandle() {
        if (handle != nullptr) {
            lib.cleanup(handle);
        }
    }
};

}  // namespace

std::string downloadLibraryError() {
    const Curl& c = curlLoaded();
    if (c.ready) {
        return {};
    }
    // A library that loaded with no recorded error means global initialisation failed, so a
    // generic text is returned; otherwise the loader's or the missing symbol's message is
    // returned.
    return c.library.loaded() && c.library.error().empty()
               ? std::string("The library for downloads could not be set up.")
               : c.library.error();
}

void setDownloadLibraryNames(const std::vector<std::string>& names) {
    g_curlNames = names;
    // Dropping the Curl does not unload the library, since DynamicLibrary leaves it loaded.
    curlSlot().reset();
}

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
    // An empty url or path fails before libcurl is loaded.
    Curl* lib = url.isEmpty() || path.isEmpty() ? nullptr : curl();
    if (lib == nullptr) {
        return fail();
    }
    EasyHandle easy{*lib};
    if (easy.handle == nullptr) {
        return fail();
    }
    QSaveFile file(path);
    // Without the fallback, open fails when no temporary file can be made beside path, instead of
    // writing into path directly.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail();
    }
    const QByteArray address = url.toUtf8();
    CURL* h = easy.handle;
    lib->setopt(h, CURLOPT_URL, address.constData());
    // Both the first request and every redirect are limited to http and https.
    lib->setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    lib->setopt(h, CURLOPT_MAXREDIRS, 5L);
    // HTTP statuses of 400 and above end the transfer with an error instead of saving the error
    // page.
    lib->setopt(h, CURLOPT_FAILONERROR, 1L);
    lib->setopt(h, CURLOPT_NOSIGNAL, 1L);
    lib->setopt(h, CURLOPT_CONNECTTIMEOUT, g_timeouts.connectSeconds);
    lib->setopt(h, CURLOPT_TIMEOUT, g_timeouts.totalSeconds);
    // Together with the next option: a transfer below 1 byte a second for lowSpeedSeconds is
    // aborted.
    lib->setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->setopt(h, CURLOPT_LOW_SPEED_TIME, g_timeouts.lowSpeedSeconds);
    lib->setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(g_timeouts.maxBytes));
    Target target{&file, 0, g_timeouts.maxBytes};
    lib->setopt(h, CURLOPT_WRITEFUNCTION, &writeChunk);
    lib->setopt(h, CURLOPT_WRITEDATA, &target);
    lib->setopt(h, CURLOPT_USERAGENT, "Lorvanta");

    const CURLcode result = lib->perform(h);
    long status = 0;
    // status stays 0 when no response arrived.
    lib->getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK || status >= 400) {
        // cancelWriting makes the commit discard the temporary file, and the commit's false result
        // is ignored; fail then removes any older file at path.
        file.cancelWriting();
        file.commit();
        return fail();
    }
    // The commit moves the temporary file to path; if it fails, path is removed.
    if (!file.commit()) {
        return fail();
    }
    return true;
}

}  // namespace lrv
