#pragma once
// A drop-down list of pictures from an image list, with optional text. Items are numbered from 1;
// nothing can be typed into it.

#include <QComboBox>

#include "platform/toolkit/image_list.h"

namespace lrv {

class ImageCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ImageCombo(QWidget* parent = nullptr);

    // Also sets the size of the pictures shown.
    void setImageList(const ImageList* images);
    // Appends an item showing picture `image`; returns its index.
    int addImageItem(int image, const QString& text = QString());
    int itemImage(int index) const;

    int selectedIndex() const { return currentIndex() + 1; }  // 0 when nothing is selected
    // Selects item `index`; false (and nothing changes) when there is no such item.
    bool select(int index);

    // Rows the open list shows at once; it scrolls for the rest.
    static constexpr int kVisibleItems = 8;

private:
    const ImageList* m_images = nullptr;
};

}  // namespace lrv
