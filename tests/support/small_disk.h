#pragma once
// A small file system of its own (a tmpfs) mounted on a folder, which a test can fill to the last
// byte and empty again: a real full disk. Mounting needs root; when it is not possible, ok() is
// false and the test should skip. Header only, so that the data layer's tests can use it too.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace lrv::test {

class SmallDisk {
public:
    // Mounts a file system of `bytes` bytes on `folder` (created when missing).
    SmallDisk(const std::string& folder, std::size_t bytes) : m_folder(folder) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        m_ok = ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                                           options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_ok) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_ok; }
    const std::string& folder() const { return m_folder; }

    // Writes a filler file until the file system has no byte left; true when it is full.
    bool fill() {
        const std::string path = m_folder + "/.filler";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        const std::vector<char> block(4096, 'x');
        bool full = false;
        for (std::size_t size : {std::size_t(4096), std::size_t(1)}) {
            for (;;) {
                const ssize_t written = ::write(fd, block.data(), size);
                if (written < 0) {
                    full = errno == ENOSPC;
                    break;
                }
            }
        }
        ::close(fd);
        return full;
    }
    // Removes the filler: the space is free again.
    void makeRoom() {
        std::error_code ignored;
        std::filesystem::remove(m_folder + "/.filler", ignored);
    }

private:
    std::string m_folder;
    bool m_ok = false;
};

}  // namespace lrv::test
