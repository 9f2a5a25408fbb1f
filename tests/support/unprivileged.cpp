/*
 * Drops root's effective user and group ids to nobody for a scope and restores them afterwards; a
 * non-root process just reports ok.
 */
#include "support/unprivileged.h"

#include <unistd.h>
#include <QFile>

namespace lrv::test {

Unprivileged::Unprivileged() {
    if (::geteuid() != 0) {
        m_ok = true;  // already an ordinary user
        return;
    }
    // The group goes first, because without root the group can no longer change.
    m_switched = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    m_ok = m_switched;
}

Unprivileged::~Unprivileged() {
    if (m_switched) {
        (void)::seteuid(0);
        (void)::setegid(0);
    }
}

bool giveToOrdinaryUser(const QString& path) {
    if (::geteuid() != 0) {
        return true;
    }
    return ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

}  // namespace lrv::test
