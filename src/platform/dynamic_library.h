#pragma once
// A shared library loaded when a rare path first needs it, so that the program does not resolve
// it (and what it pulls in) at every start. No Qt: the data-side libraries use it too.

#include <memory>
#include <string>
#include <vector>

namespace lrv {

class DynamicLibrary {
public:
    // Loads the first of `candidates` (file names searched as the dynamic linker does, or paths)
    // that loads. On failure the library is not loaded and error() says which library could not
    // be loaded, for what (`purpose`, e.g. "downloads"), and why.
    DynamicLibrary(const std::vector<std::string>& candidates, const std::string& purpose);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    const std::string& error() const { return m_error; }

    // A function of the library; null (and error() set) when the library or the name is missing.
    template <class F>
    F* function(const char* name) {
        return reinterpret_cast<F*>(symbol(name));
    }
    void* symbol(const char* name);

private:
    void* m_handle = nullptr;
    std::string m_purpose;
    std::string m_file;
    std::string m_error;
};

// The folder of the running executable, with a trailing "/"; empty when it cannot be told.
std::string executableFolder();

}  // namespace lrv
