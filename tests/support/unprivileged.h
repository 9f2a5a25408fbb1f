#pragma once
// Runs the code of its scope as an ordinary user ("nobody"), for whom file modes count: root
// writes anywhere, and tests and CI run as root. Folders the test wants writable must be handed
// to that user first (giveToOrdinaryUser).

#include <sys/types.h>
#include <QString>

namespace lrv::test {

inline constexpr uid_t kNobody = 65534;

class Unprivileged {
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
    // False when the switch was not possible; the test should then skip.
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_switched = false;
};

// As root: makes the ordinary user the owner of `path` (no-op for an ordinary user).
bool giveToOrdinaryUser(const QString& path);

}  // namespace lrv::test
