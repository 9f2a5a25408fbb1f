#pragma once
// Pictures at positions from 1.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <vector>

namespace lrv {

class ImageList {
public:
    explicit ImageList(QSize size = QSize(16, 16)) : m_size(size) {}

    // Adds a picture at `position` (from 1; 0 or count()+1 appends); later pictures move up.
    void add(const QPixmap& picture, int position = 0);
    // Adds a picture from a resource path or file.
    void addFile(const QString& path, int position = 0);
    void clear() { m_pictures.clear(); }
    int count() const { return static_cast<int>(m_pictures.size()); }
    // The picture at position i (from 1); null outside the list.
    QPixmap picture(int i) const;
    QIcon icon(int i) const;
    QSize imageSize() const { return m_size; }

private:
    QSize m_size;
    std::vector<QPixmap> m_pictures;
};

}  // namespace lrv
