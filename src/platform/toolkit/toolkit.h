#pragma once
// Small calls the windows use: the message box, the event pump and the picture loader.

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <exception>

#include "platform/system_port.h"

namespace lrv {

// A message box; title empty means the application's title.
MsgAnswer MsgBox(const QString& text, MsgButtons buttons = MsgButtons::OK,
                 MsgIcon icon = MsgIcon::None, const QString& title = QString());

// Lets pending window events run before code goes on.
void DoEvents();

// A picture from a file (bitmap, GIF, JPEG, icon, SVG); null when it cannot be read. An image,
// which unlike a pixmap may be read on any thread.
QImage LoadPicture(const QString& path);

// Gives a control the name of the window design, also as its object name.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A window's or panel's plain background colour.
void setBackColor(QWidget& widget, const QColor& color);
// One colour of a widget's palette, in every state.
void setPaletteColor(QWidget& widget, QPalette::ColorRole role, const QColor& color);

// Makes a password box show its characters as stars, whatever the style would show.
void showPasswordsAsStars(QLineEdit& box);

// The text of a caught error: the description for a database error, what() for any other; a full
// disk is first said in the user's language.
QString errorText(const std::exception& error);

// The line break (CR LF) used where texts are joined, as stored texts and captions expect it.
inline const QString vbCrLf = QStringLiteral("\r\n");

}  // namespace lrv
