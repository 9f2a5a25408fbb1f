#include "platform/toolkit/font_warmup.h"

#include <QFontMetrics>
#include <QThread>

namespace lrv {

FontWarmup::FontWarmup(QList<QFont> fonts)
    : m_thread(QThread::create([fonts = std::move(fonts)] {
          // Measuring a text matches each font against the installed ones; the database and
          // the matches are shared with every thread, the loaded faces are not.
          for (const QFont& font : fonts) {
              QFontMetrics(font).horizontalAdvance(QStringLiteral("Ag"));
          }
      })) {
    m_thread->start();
}

FontWarmup::~FontWarmup() {
    m_thread->wait();
}

}  // namespace lrv
