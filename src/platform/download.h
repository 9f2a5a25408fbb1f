#pragma once

#include <QString>
#include <string>
#include <vector>

namespace lrv {

// Downloads url (http or https only, also after redirects) to path with bounded time-outs and
// size; false on any failure (no answer in time, an HTTP error status, another scheme, more bytes
// than the cap, a file that cannot be written), and then no file is left at path. The bytes go to a
// temporary file beside path first, which is renamed to path only when the download is complete.
bool downloadToFile(const QString& url, const QString& path);

// The program downloads only small files while the user waits (the version file at start-up),
// so a server that is slow, silent or sends too much costs a few seconds at most.
struct DownloadTimeouts {
    long connectSeconds = 3;
    long totalSeconds = 5;
    long lowSpeedSeconds = 3;      // abort when under 1 byte a second for this long
    long long maxBytes = 1 << 20;  // larger bodies are refused
};
// Why downloads cannot work (the download library missing or unusable); empty when they can.
// Loads the library when it is not loaded yet.
std::string downloadLibraryError();
// The file names the download library is loaded from (tried in order); it is loaded again at the
// next download. For tests; the program uses the system's libcurl.
void setDownloadLibraryNames(const std::vector<std::string>& names);

// Tests shorten the time-outs; the defaults are what the program uses.
void setDownloadTimeouts(const DownloadTimeouts& timeouts);
DownloadTimeouts downloadTimeouts();

}  // namespace lrv
