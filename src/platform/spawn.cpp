/*
 * Starts a program through posix_spawn and hands its end back to the application's event loop. The
 * program and arguments are first encoded into byte arrays, and a null-terminated pointer vector
 * is built over them. File actions set the working folder, and attributes reset the signal state.
 * After a successful start, a detached thread waits for the child and queues `ended` on the
 * application object.
 */
#include "platform/spawn.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace lrv {

bool spawnDetached(const QString& program, const QStringList& arguments,
                   const QString& workingFolder, std::function<void()> ended) {
    if (program.isEmpty()) {
        return false;
    }
    std::vector<QByteArray> texts;
    // argv[0] is the program, encoded as a file name; the arguments use the local 8-bit encoding.
    texts.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments) {
        texts.push_back(argument.toLocal8Bit());
    }
    // The pointers are taken only after texts stops growing, and texts outlives posix_spawn, which
    // reads them.
    std::vector<char*> argv;
    for (QByteArray& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Declared outside the if, so its bytes stay alive until posix_spawn has run the chdir action.
    const QByteArray folder = QFile::encodeName(workingFolder);
    if (!workingFolder.isEmpty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with the default signal handling and an empty mask, whatever this process
    // blocked or ignored.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_USEVFORK);
    pid_t pid = 0;
    // glibc reports a failed exec (and a failed chdir) as the result.
    const int result = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        return false;
    }
    // The lambda is mutable so `ended` can be moved on into invokeMethod; the thread owns pid and
    // the callback alone.
    std::thread([pid, ended = std::move(ended)]() mutable {
        int status = 0;
        // Retries only when a signal interrupts the wait; any other failure ends the wait as well.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Without an application object or a callback, the child is still reaped but nothing is
        // queued.
        if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr && ended) {
            QMetaObject::invokeMethod(app, std::move(ended), Qt::QueuedConnection);
        }
    }).detach();
    return true;
}

}  // namespace lrv
