/*
 * Builds and shows the common critical error box, and warns about a small screen. The caption line
 * is added only when the caption table reaches index 149. Check_Resolution reports its own
 * failures through the same box.
 */
#include "platform/dialogs.h"

#include <exception>

#include "app/shared_state.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv {

QString errorReportText(const QString& procedureName, const QString& description) {
    QString text = procedureName + QStringLiteral(": ") + description;
    // Errors can be raised before captions are loaded; the size check keeps Captions(149) from
    // being read past its end.
    if (Captions.isSized() && Captions.upperBound() >= 149) {
        text = Captions(149) + vbCrLf + vbCrLf + text;
    }
    return text;
}

void Show_Error_Report(const QString& procedureName, const QString& description) {
    MsgBox(errorReportText(procedureName, description), MsgButtons::OK, MsgIcon::Critical,
           QStringLiteral("ERROR"));
}

void Check_Resolution() {
    try {
        const QSize screen = sys().screenSizePixels();
        if (!screen.isValid()) {
            return;  // no screen to measure: nothing to warn about
        }
        const qint64 pixels = qint64(screen.width()) * qint64(screen.height());
        // For example, 800×600 is 480,000 pixels and passes silently, while 640×480 is 307,200
        // pixels and the user is asked.
        if (pixels >= 460000) {
            return;
        }
        const QString question = Captions(16) + vbCrLf + vbCrLf + Captions(1);
        if (MsgBox(question, MsgButtons::YesNo) == MsgAnswer::No) {
            EndProgram(0);
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Check_Resolution"), QString::fromUtf8(e.what()));
    }
}

}  // namespace lrv
