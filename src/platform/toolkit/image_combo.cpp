#include "platform/toolkit/image_combo.h"

namespace lrv {

namespace {
constexpr int kImageRole = Qt::UserRole + 1;
}

ImageCombo::ImageCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // Some styles open the list as a menu as tall as all its items (40 faces fill the screen);
    // this keeps it a scrolling list of a few rows.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(kVisibleItems);
}

void ImageCombo::setImageList(const ImageList* images) {
    m_images = images;
    if (images != nullptr) {
        setIconSize(images->imageSize());
    }
}

int ImageCombo::addImageItem(int image, const QString& text) {
    const QIcon picture = m_images != nullptr ? m_images->icon(image) : QIcon();
    addItem(picture, text);
    setItemData(count() - 1, image, kImageRole);
    return count();
}

int ImageCombo::itemImage(int index) const {
    if (index < 1 || index > count()) {
        return 0;
    }
    return itemData(index - 1, kImageRole).toInt();
}

bool ImageCombo::select(int index) {
    if (index < 1 || index > count()) {
        return false;
    }
    setCurrentIndex(index - 1);
    return true;
}

}  // namespace lrv
