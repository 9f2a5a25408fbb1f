#include "platform/dialogs.h"

#include "app/shared_state.h"
#include "platform/toolkit/toolkit.h"

namespace lrv {

void Show_Error_Report(const QString& procedureName, const QString& description) {
    QString text = procedureName + QStringLiteral(": ") + description;
    if (Captions.isSized() && Captions.upperBound() >= 149) {
        text = Captions(149) + vbCrLf + vbCrLf + text;
    }
    MsgBox(text, MsgButtons::OK, MsgIcon::Critical, QStringLiteral("ERROR"));
}

}  // namespace lrv

namespace lrv {
void Check_Resolution() {}
}  // namespace lrv
