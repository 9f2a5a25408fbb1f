#include "platform/toolkit/picture_button.h"

#include "platform/services.h"

namespace lrv {

PictureButton::PictureButton(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    if (m_clickSound) {
        modMain::Play_Wave_Resource(QStringLiteral("click"), 1);
    }
    QPushButton::mousePressEvent(event);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    if (m_clickSound) {
        modMain::Play_Wave_Resource(QStringLiteral("click"), 1);
    }
    QPushButton::mouseReleaseEvent(event);
}

}  // namespace lrv
