#include "platform/toolkit/file_list.h"

#include <QDir>

namespace lrv {

void FileList::setPath(const QString& folder) {
    m_path = folder;
    while (m_path.size() > 1 && m_path.endsWith(QLatin1Char('/'))) {
        m_path.chop(1);
    }
}

void FileList::Refresh() {
    m_entries.clear();
    if (m_path.isEmpty()) {
        return;
    }
    QDir dir(m_path);
    // Patterns ignore letter case, so "Food.GER" is listed like "Food.ger".
    dir.setNameFilters(m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    // Hidden files ("._Food.ger" left by other systems' copies) are no subjects.
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    m_entries = dir.entryList();
}

QString FileList::List(int i) const {
    if (i < 0 || i >= ListCount()) {
        return QString();
    }
    return m_entries[i];
}

}  // namespace lrv
