#include "legacy/child_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "legacy/jet_reader.h"

namespace lrv::legacy {
namespace {

constexpr char kAnswerTables = 'K';
constexpr char kAnswerError = 'F';

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

[[noreturn]] void runChild(int fd, const std::string& path, size_t memoryLimit) {
#if !defined(__SANITIZE_ADDRESS__)
    // A reader that loops while collecting a long value grows without end: stop it early. (The
    // address sanitizer reserves far more address space than this, so it goes without.)
    const rlimit limit{memoryLimit, memoryLimit};
    ::setrlimit(RLIMIT_AS, &limit);
#else
    (void)memoryLimit;
#endif
    // libmdb writes its complaints to stderr; the parent reports failures itself.
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
        ::dup2(devnull, STDERR_FILENO);
    }
    std::string answer;
    try {
        answer = kAnswerTables + encodeTables(readJetFile(path));
    } catch (const std::exception& e) {
        answer = kAnswerError + std::string(e.what());
    } catch (...) {
        answer = kAnswerError + std::string("The file \"" + path + "\" cannot be read.");
    }
    writeAll(fd, answer.data(), answer.size());
    ::_exit(0);
}

// Kills (when still running) and reaps the child; true when it ended normally with status 0.
bool finishChild(pid_t pid, bool kill) {
    if (kill) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string damaged(const std::string& path, const std::string& what) {
    return "The file \"" + path + "\" " + what;
}

}  // namespace

std::vector<JetTable> readJetFileIsolated(const std::string& path,
                                          std::chrono::milliseconds limit) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw LegacyError(damaged(path, "does not exist."));
    }
    // Texts may grow when turned into UTF-8 and every value carries a few bytes more; an answer
    // beyond this comes from a reader gone wrong.
    const size_t cap = static_cast<size_t>(info.st_size) * 16 + 16 * 1024 * 1024;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw LegacyError(damaged(path, "cannot be read: no pipe for the reader."));
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw LegacyError(damaged(path, "cannot be read: the reader cannot be started."));
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], path, std::max<size_t>(cap * 4, size_t{1} << 30));
    }
    ::close(fds[1]);
    const int fd = fds[0];

    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string answer;
    char chunk[65536];
    bool timedOut = false;
    bool tooLong = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        answer.append(chunk, static_cast<size_t>(n));
        if (answer.size() > cap) {
            tooLong = true;
            break;
        }
    }
    ::close(fd);
    const bool exitedWell = finishChild(pid, timedOut || tooLong);
    if (timedOut) {
        throw LegacyError(damaged(path, "took longer than " +
                                            std::to_string((limit.count() + 999) / 1000) +
                                            " seconds to read; it may be damaged."));
    }
    if (tooLong || !exitedWell || answer.empty()) {
        throw LegacyError(damaged(path, "cannot be read; it may be damaged."));
    }
    // In place: a subject's sounds make this answer as large as the file.
    const char kind = answer[0];
    answer.erase(0, 1);
    if (kind == kAnswerError) {
        throw LegacyError(answer);
    }
    return decodeTables(answer);
}

}  // namespace lrv::legacy
