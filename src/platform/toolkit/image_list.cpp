#include "platform/toolkit/image_list.h"

#include <QIcon>

namespace lrv {

void ImageList::add(const QPixmap& picture, int position) {
    if (position <= 0 || position > count()) {
        m_pictures.push_back(picture);
    } else {
        m_pictures.insert(m_pictures.begin() + (position - 1), picture);
    }
}

void ImageList::addFile(const QString& path, int position) {
    // SVG pictures are drawn at twice the size, so that they stay sharp on high-dpi screens.
    QIcon icon(path);
    add(icon.pixmap(m_size * 2), position);
}

QPixmap ImageList::picture(int i) const {
    if (i < 1 || i > count()) {
        return QPixmap();
    }
    return m_pictures[static_cast<size_t>(i - 1)];
}

QIcon ImageList::icon(int i) const {
    const QPixmap p = picture(i);
    return p.isNull() ? QIcon() : QIcon(p);
}

}  // namespace lrv
