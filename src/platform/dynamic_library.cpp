/*
 * Loads a shared library with dlopen, trying candidate names in order and keeping the first that
 * loads. On failure it records why each candidate failed. Symbol lookups use dlsym and overwrite
 * m_error when a name is missing. executableFolder derives the running program's folder from
 * /proc/self/exe.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace lrv {

DynamicLibrary::DynamicLibrary(const std::vector<std::string>& candidates,
                               const std::string& purpose)
    : m_purpose(purpose) {
    std::string reasons;
    for (const std::string& file : candidates) {
        // Clears any earlier message, so the one read after a failed dlopen belongs to this file.
        dlerror();
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than
        // at a later call.
        m_handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle != nullptr) {
            m_file = file;
            return;
        }
        // The loader's reason names the file.
        const char* why = dlerror();
        reasons += "\n" + (why != nullptr ? std::string(why) : file + ": not found");
    }
    std::string names;
    for (const std::string& file : candidates) {
        // For example, {"a", "b"} gives "a or b".
        names += (names.empty() ? "" : " or ") + file;
    }
    m_error = "The library for " + purpose + " (" + names +
              ") cannot be loaded; install it or the program again." + reasons;
}

DynamicLibrary::~DynamicLibrary() {
    // Left loaded: code of the library (thread-local destructors, atexit handlers it set up) may
    // still run until the process ends.
}

void* DynamicLibrary::symbol(const char* name) {
    if (m_handle == nullptr) {
        return nullptr;
    }
    dlerror();
    void* address = ::dlsym(m_handle, name);
    if (address == nullptr) {
        m_error = "The library for " + m_purpose + " (" + m_file + ") lacks " + name + ".";
    }
    return address;
}

std::string executableFolder() {
    char buffer[PATH_MAX];
    // readlink does not add a terminator; n is used as the length, and one byte is left unused.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return {};
    }
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace lrv
