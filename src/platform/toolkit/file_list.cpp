#include "platform/toolkit/file_list.h"

#include <QFileInfo>
#include <utility>

#include "platform/toolkit/folder_listing.h"

namespace lrv {

void FileList::setPath(const QString& folder) {
    m_path = folder;
    while (m_path.size() > 1 && m_path.endsWith(QLatin1Char('/'))) {
        m_path.chop(1);
    }
}

void FileList::Refresh() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime changed = QFileInfo(m_path).fileTime(QFileDevice::FileModificationTime);
    // A folder's change time moves when an entry is added, removed or renamed. It is trusted only
    // when it lies a second before the last listing: a change within the same clock tick as the
    // one before it would not move it.
    if (!m_path.isEmpty() && m_path == m_listedPath && m_pattern == m_listedPattern &&
        changed.isValid() && changed == m_listedChange &&
        m_listedChange.msecsTo(m_listedAt) > 1000 && now >= m_listedAt) {
        return;
    }
    m_entries.clear();
    m_unreadable.clear();
    m_listedPath.clear();
    if (m_path.isEmpty()) {
        return;
    }
    // One pass gives both lists: the folder may hold thousands of subjects.
    FolderListing listing = listFolder(m_path, m_pattern);
    m_entries = std::move(listing.names);
    m_unreadable = std::move(listing.unreadable);
    m_listedPath = m_path;
    m_listedPattern = m_pattern;
    m_listedChange = changed.toUTC();
    m_listedAt = now;
}

QString FileList::List(int i) const {
    if (i < 0 || i >= ListCount()) {
        return QString();
    }
    return m_entries[i];
}

}  // namespace lrv
