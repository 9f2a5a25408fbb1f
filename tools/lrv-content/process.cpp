/*
 * Starts a program without a shell through posix_spawnp, with its standard input and output
 * redirected to files, and waits for it to end. FileActions holds the redirections for the spawn
 * and releases them on every return or throw. A start failure that means the program cannot run at
 * all becomes ProgramNotFound; other failures become std::runtime_error.
 */
#include "lrv-content/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace lrv::content {

namespace {

// Owns the file actions so that every way out releases them.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

}  // namespace

int runProgram(const std::vector<std::string>& argv, const std::string& stdoutPath,
               const std::string& stdinPath) {
    if (argv.empty() || argv.front().empty()) {
        throw std::invalid_argument("runProgram: no program named");
    }
    // posix_spawnp wants a null-terminated array of char pointers; these point into `argv`, which
    // lives until the call returns.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    FileActions actions;
    const char* in = stdinPath.empty() ? "/dev/null" : stdinPath.c_str();
    // Descriptors 0 and 1 are opened in the child only; the caller's own standard input and output
    // stay as they were.
    posix_spawn_file_actions_addopen(actions.get(), 0, in, O_RDONLY, 0);
    const char* out = stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str();
    // The output file is created with mode 0644 (less the umask) and truncated, so nothing of an
    // earlier run's output remains at its end.
    posix_spawn_file_actions_addopen(actions.get(), 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args.front(), actions.get(), nullptr, args.data(), environ);
    // These three codes mean the program is missing or not executable, which callers report with
    // an install hint.
    if (rc == ENOENT || rc == EACCES || rc == ENOEXEC) {
        throw ProgramNotFound("cannot start \"" + argv.front() + "\": " + std::strerror(rc));
    }
    if (rc != 0) {
        throw std::runtime_error("cannot start \"" + argv.front() + "\": " + std::strerror(rc));
    }

    int status = 0;
    // A signal that interrupts waitpid (EINTR) only restarts the wait; any other failure throws.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waiting for \"" + argv.front() +
                                     "\" failed: " + std::strerror(errno));
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // Example: a program killed by SIGKILL (9) gives 137; a status that shows neither an exit nor
    // a signal gives 128.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace lrv::content
