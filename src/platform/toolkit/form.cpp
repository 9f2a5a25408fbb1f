#include "platform/toolkit/form.h"

#include <QCloseEvent>
#include <QPainter>

#include "platform/system_port.h"
#include "platform/toolkit/twips.h"

namespace lrv {

Form::Form(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

Form::~Form() = default;

void Form::Show(bool modal) {
    if (modal) {
        m_modal = true;
        setWindowModality(Qt::ApplicationModal);
        show();
        sys().runModal(*this);
        return;
    }
    show();
    raise();
}

void Form::Hide() {
    hide();
}

void Form::Unload() {
    if (m_unloading) {
        return;
    }
    m_unloading = true;
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel) {
        m_unloading = false;
        return;
    }
    detachInstance();
    m_destroying = true;
    hide();
    emit unloaded();
    deleteLater();
}

int Form::heightTwips() const {
    return twips(height());
}

void Form::setHeightTwips(int height) {
    setFixedHeight(px(height));
}

void Form::setSizeTwips(int width, int height) {
    setFixedSize(px(width), px(height));
}

void Form::TileBackground(QPainter& painter) {
    if (m_tile.isNull()) {
        return;
    }
    // Each step is a little smaller than the picture, so copies overlap and leave no gap.
    const int stepX = std::max(1, m_tile.width() * 88 / 100);
    const int stepY = std::max(1, m_tile.height() * 88 / 100);
    for (int y = 0; y < height(); y += stepY) {
        for (int x = 0; x < width(); x += stepX) {
            painter.drawPixmap(x, y, m_tile);
        }
    }
}

void Form::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    TileBackground(painter);
    QWidget::paintEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
    if (m_destroying) {
        event->accept();
        return;
    }
    // The close box unloads the window; the unload handler may keep it.
    event->ignore();
    Unload();
}

}  // namespace lrv
