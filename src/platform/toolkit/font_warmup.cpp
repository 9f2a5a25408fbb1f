/*
 * Starts a thread that lists the font families at construction and waits for it at destruction.
 */
#include "platform/toolkit/font_warmup.h"

#include <QFontDatabase>
#include <QThread>

namespace lrv {

FontWarmup::FontWarmup() : m_thread(QThread::create([] { QFontDatabase::families(); })) {
    m_thread->start();
}

FontWarmup::~FontWarmup() {
    m_thread->wait();
}

}  // namespace lrv
