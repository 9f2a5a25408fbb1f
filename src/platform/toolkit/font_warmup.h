#pragma once
// Loads the font database on a thread of its own. The first text a program draws otherwise
// waits for the system's font configuration to be read and every installed font to be listed;
// started early, that work runs beside the program's own. Only the database is shared between
// threads (the fonts' faces are loaded by each thread that draws), so that is all it loads:
// holding the database longer would keep the program's first text waiting.

#include <memory>

class QThread;

namespace lrv {

class FontWarmup {
public:
    FontWarmup();
    ~FontWarmup();  // waits for the thread
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};

}  // namespace lrv
