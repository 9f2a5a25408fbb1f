/*
 * Implements the window: showing it, with modal windows going through the system port's loop;
 * unloading it through its handler before it is detached from its class's single instance and
 * deleted; twip sizes that stay exact across pixel rounding; and the tiled background. Unload sets
 * m_destroying before hiding, so closeEvent, which otherwise turns the close box into Unload(),
 * lets any later close through. The tile error is reported at most once per instance, and so once
 * per load.
 */
#include "platform/toolkit/form.h"

#include <QCloseEvent>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/system_port.h"
#include "platform/toolkit/twips.h"

namespace lrv {

Form::Form(QWidget* parent) : QWidget(parent) {
    // Closing never deletes the window; only Unload's deleteLater does.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCaption(QString());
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
}

void Form::paintUnseen() {
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    render(&image);
}

void Form::Hide() {
    hide();
}

void Form::Unload() {
    // A second call while the handler runs, or after a successful unload, does nothing; on success
    // m_unloading stays true.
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
    // Detached before deletion, so a get() made before events run builds a fresh window from the
    // design instead of returning this one.
    detachInstance();
    m_destroying = true;
    hide();
    emit unloaded();
    deleteLater();
}

int Form::heightTwips() const {
    // The height as set is kept while it still gives the current pixel height; after any other
    // resize, the pixel height is converted back to twips.
    if (m_heightTwips != 0 && px(m_heightTwips) == height()) {
        return m_heightTwips;
    }
    return twips(height());
}

void Form::setHeightTwips(int height) {
    setFixedHeight(px(height));
    m_heightTwips = height;
}

void Form::setSizeTwips(int width, int height) {
    setFixedSize(px(width), px(height));
    m_heightTwips = height;
}

std::vector<QPoint> tileOrigins(QSize tile, QSize area) {
    std::vector<QPoint> origins;
    if (tile.isEmpty() || area.isEmpty()) {
        return origins;
    }
    // Pixels at 96 dpi to hundredths of a millimetre, halved, used as twips.
    auto stepTwips = [](int pixels) {
        // A 32-pixel tile gives 32 × 2540 / 96 = 846.67, rounded to 847 and halved to a step of
        // 423 twips.
        const int himetric = static_cast<int>(std::lround(pixels * 2540.0 / 96.0));
        return std::max(kTwipsPerPixel, himetric / 2);
    };
    const int stepX = stepTwips(tile.width());
    const int stepY = stepTwips(tile.height());
    // Whole-number counters wide enough for any window (16-bit ones would overflow past
    // 32767 twips, about 2200 pixels).
    const int limitX = twips(area.width());
    const int limitY = twips(area.height());
    for (int y = 0; y < limitY; y += stepY) {
        for (int x = 0; x < limitX; x += stepX) {
            origins.emplace_back(px(x), px(y));
        }
    }
    return origins;
}

void Form::TileBackground(QPainter& painter) {
    if (!m_tiled) {
        return;
    }
    if (m_tile.isNull()) {
        reportTileError(QStringLiteral("Invalid picture"));
        return;
    }
    // The device-independent size is used, so a picture drawn at twice its size for high-dpi
    // screens steps by the size it is shown at.
    for (const QPoint& origin : tileOrigins(m_tile.deviceIndependentSize().toSize(), size())) {
        painter.drawPixmap(origin, m_tile);
    }
}

void Form::reportTileError(const QString& description) {
    if (m_tileErrorReported || !m_tileError) {
        return;
    }
    m_tileErrorReported = true;
    // Not from inside the paint handler: a message box there would paint over a live painter.
    QMetaObject::invokeMethod(
        this, [this, description] { m_tileError(*this, description); }, Qt::QueuedConnection);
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
