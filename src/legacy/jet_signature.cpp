#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "legacy/jet_reader.h"

namespace lrv::legacy {

bool isJet4File(const std::string& path) {
    return isJet4FileAt(AT_FDCWD, path.c_str());
}

bool isJet4FileAt(int folder, const char* name) {
    // Asked of every subject file at every start: one open and one read of the header, nothing
    // more. Not blocking, so that a named pipe among the subjects cannot stop the start.
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    const bool jet = hasJet4Header(fd);
    ::close(fd);
    return jet;
}

bool hasJet4Header(int fd) {
    static constexpr unsigned char kMagic[] = {0x00, 0x01, 0x00, 0x00, 'S', 't', 'a',
                                               'n',  'd',  'a',  'r',  'd', ' ', 'J',
                                               'e',  't',  ' ',  'D',  'B', 0x00};
    constexpr unsigned char kVersionJet4 = 0x01;
    unsigned char header[sizeof kMagic + 1] = {};
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    return n == static_cast<ssize_t>(sizeof header) &&
           std::memcmp(header, kMagic, sizeof kMagic) == 0 && header[sizeof kMagic] == kVersionJet4;
}

}  // namespace lrv::legacy
