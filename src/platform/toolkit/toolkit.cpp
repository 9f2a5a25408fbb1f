#include "platform/toolkit/toolkit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImageReader>
#include <QPalette>

#include "app/shared_state.h"
#include "platform/folders.h"

namespace lrv {

MsgAnswer MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
    return sys().messageBox(MessageRequest{text, buttons, icon, title});
}

void setPaletteColor(QWidget& widget, QPalette::ColorRole role, const QColor& color) {
    QPalette pal = widget.palette();
    pal.setColor(role, color);  // in every state, disabled included
    widget.setPalette(pal);
}

namespace {
// Gives its box the password style sheet when the box first shows, then goes.
class StarsOnShow : public QObject {
public:
    explicit StarsOnShow(QLineEdit& box) : QObject(&box) { box.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Sent when the box is shown, with its window or on its own.
        if (event->type() == QEvent::ShowToParent) {
            watched->removeEventFilter(this);
            static_cast<QLineEdit*>(watched)->setStyleSheet(
                QStringLiteral("lineedit-password-character: 42;"));
            deleteLater();
        }
        return false;
    }
};
}  // namespace

void showPasswordsAsStars(QLineEdit& box) {
    // Given when the box first shows: a window's first style sheet is a good part of the cost of
    // its loading, and a password box is often hidden until a user needs it.
    if (box.isVisible()) {  // seen already: at once
        box.setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    } else {
        new StarsOnShow(box);
    }
}

void setBackColor(QWidget& widget, const QColor& color) {
    widget.setAutoFillBackground(true);
    setPaletteColor(widget, QPalette::Window, color);
}

// A database error's what() is its description.
QString errorText(const std::exception& error) {
    QString text = QString::fromUtf8(error.what());
    // A full disk is told in the user's language: it is the cause the user can mend at once.
    if (isDiskFull(error) && Captions.isSized() && Captions.upperBound() > kDiskFullCaption) {
        text = Captions(kDiskFullCaption) + vbCrLf + text;
    }
    return text;
}

void DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QImage LoadPicture(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

}  // namespace lrv
