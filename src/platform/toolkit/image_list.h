#pragma once
// Pictures at positions from 1. A picture added from a file is drawn when it is first asked
// for: a list holds many pictures of which a window shows a few.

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
    // Adds a picture from a resource path or file, drawn on first use (read, for a picture
    // drawn at build time at twice the list's size, under ":/drawn/").
    void addFile(const QString& path, int position = 0);
    void clear() { m_pictures.clear(); }
    int count() const { return static_cast<int>(m_pictures.size()); }
    // The picture at position i (from 1); null outside the list.
    QPixmap picture(int i) const;
    QIcon icon(int i) const;
    QSize imageSize() const { return m_size; }
    // How many pictures this list has drawn from their files so far.
    int drawnCount() const;
    // The time every list of the process spent drawing pictures from files, in seconds.
    static double drawingSeconds();

private:
    struct Entry {
        QString path;  // empty once drawn, or for a picture added as one
        QPixmap picture;
    };
    QSize m_size;
    // Drawing on first use changes no picture the list gives, so it may happen in const calls.
    mutable std::vector<Entry> m_pictures;
    mutable int m_drawn = 0;
};

}  // namespace lrv
