/*
 * Helpers the login and profile windows share: caption lookup, a notice in the shared message
 * window, and placing a window at the centre of its owner or of the primary screen.
 */
#include "profiles/profile_common.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include "app/shared_state.h"
#include "platform/frm_msgbox.h"

namespace lrv::profiles {

QString cap(int n) {
    try {
        return Captions(n);
    } catch (const CaptionRangeError&) {
        return QString();
    }
}

void showNotice(const QString& text, qreal fontSize) {
    FrmMsgBox& box = FrmMsgBox::get();
    if (fontSize > 0) {
        box.setMessageFontSize(fontSize);
    }
    box.lblMsg->setText(text);
    box.Show(true);
}

void centreOnOwner(QWidget& window, const QWidget* owner) {
    QRect area;
    if (owner != nullptr && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // An invalid rect means there is neither a visible owner nor a primary screen; the window then
    // keeps its position.
    if (area.isValid()) {
        window.move(area.center() - window.rect().center());
    }
}

}  // namespace lrv::profiles
