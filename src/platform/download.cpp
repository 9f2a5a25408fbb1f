#include "platform/download.h"

namespace lrv {

// Filled in with the libcurl client.
bool downloadToFile(const QString& url, const QString& path) {
    (void)url;
    (void)path;
    return false;
}

}  // namespace lrv
