#include "platform/toolkit/toolkit.h"

#include <QCoreApplication>
#include <QImageReader>

namespace lrv {

MsgAnswer MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
    return sys().messageBox(MessageRequest{text, buttons, icon, title});
}

void DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QPixmap LoadPicture(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

}  // namespace lrv
