#pragma once
// Small calls the windows use: the message box, the event pump and the picture loader.

#include <QPixmap>
#include <QString>

#include "platform/system_port.h"

namespace lrv {

// A message box; title empty means the application's title.
MsgAnswer MsgBox(const QString& text, MsgButtons buttons = MsgButtons::OK,
                 MsgIcon icon = MsgIcon::None, const QString& title = QString());

// Lets pending window events run before code goes on.
void DoEvents();

// A picture from a file (bitmap, GIF, JPEG, icon, SVG); null when it cannot be read.
QPixmap LoadPicture(const QString& path);

// The Windows line break of the original texts, used where texts are joined.
inline const QString vbCrLf = QStringLiteral("\r\n");

}  // namespace lrv
