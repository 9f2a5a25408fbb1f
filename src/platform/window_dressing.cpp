/*
 * Supplies the shared window look: one tile picture loaded once and given to every dressed form, a
 * choice of how a form's tiling reports a picture it cannot draw, and helpers that turn design
 * fonts and colours into Qt values.
 */
#include "platform/window_dressing.h"

#include "platform/dialogs.h"
#include "platform/system_port.h"
#include "platform/toolkit/drawn_picture.h"
#include "platform/toolkit/toolkit.h"

namespace lrv {

QPixmap backgroundTile() {
    // A function-local static: the picture is drawn on the first call only, and later calls reuse
    // it.
    static const QPixmap tile = drawnPicture(QStringLiteral(":/drawn/pictures/tile.argb"));
    return tile;
}

void applyWindowDressing(Form& form, TileReport report) {
    form.setBackgroundTile(backgroundTile());
    const QString procedure = QStringLiteral("TileBackground");
    switch (report) {
        case TileReport::Silent:
            form.setTileErrorHandler(nullptr);
            break;
        case TileReport::CommonBox:
            // The procedure name is captured by value, so the handler still has it after this
            // function returns.
            form.setTileErrorHandler([procedure](Form&, const QString& description) {
                Show_Error_Report(procedure, description);
            });
            break;
        case TileReport::UnderCaptionAndEnd:
            form.setTileErrorHandler([procedure](Form& window, const QString& description) {
                MsgBox(errorReportText(procedure, description), MsgButtons::OK, MsgIcon::Critical,
                       window.Caption());
                EndProgram(1);
            });
            break;
    }
}

QFont designFont(const QString& family, qreal points, bool bold) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QColor designColor(unsigned bgr) {
    // Red is the low byte: 0x800000 gives red 0, green 0, blue 128.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}  // namespace lrv
