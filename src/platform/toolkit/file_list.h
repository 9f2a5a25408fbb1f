#pragma once
// A hidden folder listing: folder, pattern, refresh, then bare file names sorted by name (hidden
// files left out, letter case ignored), and the names it cannot list.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lrv {

class FileList {
public:
    // The folder is kept without a trailing "/" (as the listing reports its path).
    void setPath(const QString& folder);
    QString path() const { return m_path; }
    // One or more patterns separated by ";", e.g. "*.ger".
    void setPattern(const QString& pattern) { m_pattern = pattern; }
    QString pattern() const { return m_pattern; }
    // Reads the folder again; a missing folder lists nothing. A folder whose entries have not
    // changed since the last listing (its change time, well before that listing) is not read.
    void Refresh();
    int ListCount() const { return static_cast<int>(m_entries.size()); }
    // The entries, as the last refresh found them.
    const QStringList& names() const { return m_entries; }
    // Entry i from 0; empty text outside the list.
    QString List(int i) const;
    // The files the last refresh found matching but could not list, their names not being valid
    // UTF-8, in a readable form (see listFolder).
    const QStringList& unreadable() const { return m_unreadable; }

private:
    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    QStringList m_entries;
    QStringList m_unreadable;
    // What the last listing read, to know when it still holds.
    QString m_listedPath;
    QString m_listedPattern;
    QDateTime m_listedChange;
    QDateTime m_listedAt;
};

}  // namespace lrv
