#pragma once
// Loads the font database and the given fonts on a thread of its own. The first text a program
// draws otherwise waits for the system's font configuration to be read and every installed
// font to be listed; started early, that work runs beside the program's own.

#include <QFont>
#include <QList>
#include <memory>

class QThread;

namespace lrv {

class FontWarmup {
public:
    explicit FontWarmup(QList<QFont> fonts);
    ~FontWarmup();  // waits for the thread
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};

}  // namespace lrv
