/*
 * Keeps the list's pictures in a vector addressed from position 1. A file picture is stored as a
 * path with a null picture and is replaced by the drawn picture on the first picture() call, which
 * also adds its drawing time to one counter shared by all lists.
 */
#include "platform/toolkit/image_list.h"

#include <QElapsedTimer>
#include <QIcon>

#include "platform/toolkit/drawn_picture.h"

namespace lrv {

namespace {
double g_drawingSeconds = 0;
}

void ImageList::add(const QPixmap& picture, int position) {
    Entry entry{QString(), picture};
    if (position <= 0 || position > count()) {
        m_pictures.push_back(std::move(entry));
    } else {
        m_pictures.insert(m_pictures.begin() + (position - 1), std::move(entry));
    }
}

void ImageList::addFile(const QString& path, int position) {
    // Uses the same rule as add, so the path lands on the entry just added: with 3 pictures and
    // position 0, at is 4 and entry 3 gets the path.
    const int at = position <= 0 || position > count() ? count() + 1 : position;
    add(QPixmap(), position);
    m_pictures[static_cast<size_t>(at - 1)].path = path;
}

QPixmap ImageList::picture(int i) const {
    if (i < 1 || i > count()) {
        return QPixmap();
    }
    Entry& entry = m_pictures[static_cast<size_t>(i - 1)];
    if (!entry.path.isEmpty()) {
        QElapsedTimer timer;
        timer.start();
        // SVG pictures are drawn at twice the size, so that they stay sharp on high-dpi screens;
        // pictures drawn at build time were drawn at that size.
        entry.picture = entry.path.startsWith(QLatin1String(":/drawn/"))
                            ? drawnPicture(entry.path)
                            : QIcon(entry.path).pixmap(m_size * 2);
        g_drawingSeconds += timer.nsecsElapsed() / 1e9;
        // Cleared even when drawing gave a null picture, so each file is drawn at most once.
        entry.path.clear();
        ++m_drawn;
    }
    return entry.picture;
}

QIcon ImageList::icon(int i) const {
    const QPixmap p = picture(i);
    return p.isNull() ? QIcon() : QIcon(p);
}

double ImageList::drawingSeconds() {
    return g_drawingSeconds;
}

int ImageList::drawnCount() const {
    return m_drawn;
}

}  // namespace lrv
