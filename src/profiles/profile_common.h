#pragma once
// Small pieces the login and profile windows share.

#include <QString>
#include <QWidget>

namespace lrv::profiles {

// Caption n, or "" when the caption table does not have it (a broken template must not crash a
// window; the missing text shows as empty).
QString cap(int n);

// Shows `text` in the program's message window and waits for OK. A font size of 0 keeps the
// design's size.
void showNotice(const QString& text, qreal fontSize = 0);

// Moves a window that is about to be shown to the centre of its owner when that is visible, else
// of the screen.
void centreOnOwner(QWidget& window, const QWidget* owner);

}  // namespace lrv::profiles
