/*
 * Rations progress updates to one per interval, timed by the system port's monotonic clock.
 */
#include "platform/toolkit/progress_pump.h"

#include "platform/system_port.h"

namespace lrv {

bool ProgressPump::due() {
    const double now = sys().monotonicSeconds();
    if (m_last >= 0.0 && now - m_last < kIntervalSeconds) {
        return false;
    }
    m_last = now;
    return true;
}

}  // namespace lrv
