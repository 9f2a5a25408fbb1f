#pragma once

#include <QString>

namespace lrv {

// Downloads url (http or https only) to path with bounded time-outs; false on any failure
// (no answer in time, an HTTP error status, another scheme, a file that cannot be written), and
// then no file is left at path. The bytes go to a temporary file beside path first, which is
// renamed to path only when the download is complete.
bool downloadToFile(const QString& url, const QString& path);

struct DownloadTimeouts {
    long connectSeconds = 5;
    long totalSeconds = 30;
    long lowSpeedSeconds = 15;  // abort when under 1 byte a second for this long
};
// Tests shorten the time-outs; the defaults are what the program uses.
void setDownloadTimeouts(const DownloadTimeouts& timeouts);
DownloadTimeouts downloadTimeouts();

}  // namespace lrv
