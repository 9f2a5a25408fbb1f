#include "legacy/child_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>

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

// The address space this process has mapped, from /proc/self/statm (its first number counts
// pages); 0 when it cannot be told. Only system calls and the stack: it runs in the child.
size_t mappedBytes() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char text[64] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    size_t pages = 0;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        pages = pages * 10 + static_cast<size_t>(text[i] - '0');
    }
    return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

[[noreturn]] void runChild(int fd, pid_t parent, const std::string& path, size_t memoryLimit,
                           std::chrono::seconds cpuLimit, ChildRead read) {
    // A reader left behind by a killed parent would hold the file and spin on: it dies with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(3);
    }
    // A loop that spins without allocating ends here (SIGXCPU); the hard limit a second later
    // ends one that would survive that signal.
    const auto seconds = static_cast<rlim_t>(std::max<std::int64_t>(1, cpuLimit.count()));
    const rlimit cpu{seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::signal(SIGXCPU, SIG_DFL);  // an ignored signal would be inherited
    // A damaged file must not leave core files behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // A reader that loops while collecting a long value grows without end: stop it early. The
    // limit counts from what the child has mapped at the fork (the parent's libraries, heap and
    // reservations, the address sanitizer's shadow), so that a large program reads as well as a
    // small one.
    if (const size_t mapped = mappedBytes(); mapped > 0) {
        const rlim_t total = static_cast<rlim_t>(mapped) + static_cast<rlim_t>(memoryLimit);
        const rlimit limit{total, total};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    // libmdb writes its complaints to stderr; the parent reports failures itself.
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
        ::dup2(devnull, STDERR_FILENO);
    }
    std::string answer;
    try {
        answer = kAnswerTables + encodeTables(read(path));
    } catch (const std::bad_alloc&) {
        answer = kAnswerError + std::string("The file \"" + path +
                                            "\" cannot be read: its reader ran out of memory, so "
                                            "it is damaged.");
    } catch (const std::exception& e) {
        answer = kAnswerError + std::string(e.what());
    } catch (...) {
        answer = kAnswerError + std::string("The file \"" + path + "\" cannot be read.");
    }
    writeAll(fd, answer.data(), answer.size());
    ::_exit(0);
}

// Kills (when still running) and reaps the child; returns its wait status.
int finishChild(pid_t pid, bool kill) {
    if (kill) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string quoted(const std::string& path) {
    return "The file \"" + path + "\" ";
}

LegacyError passing(const std::string& path, const std::string& what) {
    return LegacyError(quoted(path) + what, LegacyError::Cause::Passing);
}

LegacyError unreadable(const std::string& path, const std::string& what) {
    return LegacyError(quoted(path) + what, LegacyError::Cause::Unreadable);
}

std::string systemReason(int error) {
    return std::string(std::strerror(error));
}

// What the end of a child that gave no usable answer says about the file.
LegacyError childFailure(const std::string& path, int status, const ReadLimits& limits) {
    if (WIFSIGNALED(status)) {
        switch (WTERMSIG(status)) {
            case SIGXCPU:
                return unreadable(path, "kept its reader busy for " +
                                            std::to_string(limits.cpu.count()) +
                                            " seconds of processor time; it is damaged.");
            // Signals from outside: the system short of memory, a shutdown, the user.
            case SIGKILL:
            case SIGTERM:
            case SIGINT:
            case SIGHUP:
                return passing(path,
                               "could not be read now: its reader was stopped from outside "
                               "(perhaps for want of memory).");
            default:
                break;
        }
        return unreadable(path, "cannot be read; its reader crashed, so it is damaged.");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return passing(path, "could not be read now: its reader gave no answer.");
    }
    return unreadable(path, "cannot be read; its reader failed, so it is damaged.");
}

}  // namespace

std::vector<JetTable> readJetFileIsolated(const std::string& path, const ReadLimits& limits,
                                          ChildRead read) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw passing(path, "does not exist.");
    }
    // A file this process cannot open says why here; the child's libmdb would only fail.
    if (const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); probe >= 0) {
        ::close(probe);
    } else {
        throw passing(path, "cannot be opened: " + systemReason(errno) + ".");
    }
    // Texts may grow when turned into UTF-8 and every value carries a few bytes more; an answer
    // beyond this comes from a reader gone wrong.
    const size_t cap = static_cast<size_t>(info.st_size) * 16 + 16 * 1024 * 1024;

    mdbReader();  // the module is loaded before the fork, in this process, once
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw passing(
            path, "could not be read now: no pipe for its reader (" + systemReason(errno) + ").");
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw passing(path, "could not be read now: no process could be started to read it (" +
                                systemReason(error) + ").");
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], parent, path, std::max<size_t>(cap * 4, size_t{1} << 30), limits.cpu,
                 read != nullptr ? read : readJetFile);
    }
    ::close(fds[1]);
    const int fd = fds[0];

    const auto deadline = std::chrono::steady_clock::now() + limits.wall;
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
    const int status = finishChild(pid, timedOut || tooLong);
    if (timedOut) {
        throw passing(path, "was not read within " +
                                std::to_string((limits.wall.count() + 999) / 1000) +
                                " seconds (the computer or its disk may be busy).");
    }
    if (tooLong) {
        throw unreadable(path, "cannot be read; its reader went astray, so it is damaged.");
    }
    const bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!exitedWell || answer.empty()) {
        throw childFailure(path, status, limits);
    }
    // In place: a subject's sounds make this answer as large as the file.
    const char kind = answer[0];
    answer.erase(0, 1);
    if (kind == kAnswerError) {
        throw LegacyError(answer, LegacyError::Cause::Unreadable);
    }
    try {
        return decodeTables(answer);
    } catch (const LegacyError& e) {
        throw LegacyError(e.what(), LegacyError::Cause::Unreadable);
    }
}

}  // namespace lrv::legacy
